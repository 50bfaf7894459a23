#include "journal/StateFolder.h"

#include <string_view>

namespace {

std::string WithoutTrailing(std::string path, std::string_view separators) {
    while (!path.empty() && separators.find(path.back()) != std::string_view::npos) path.pop_back();
    return path;
}

// A fully qualified Windows path: a drive and its root (C:\Users), or a share (\\server\home).
// C:state and \state hang on a current folder, which may change under the program.
bool FullyQualified(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && separator(path[2]);
    return drive || (path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]));
}

}  // namespace

std::string PosixStateFolder(const char* xdgStateHome, const char* home) {
    if (xdgStateHome && xdgStateHome[0] == '/') return WithoutTrailing(xdgStateHome, "/") + "/flash-updater";
    if (home && home[0] == '/') return WithoutTrailing(home, "/") + "/.local/state/flash-updater";
    return {};
}

std::string WindowsStateFolder(const char* localAppData) {
    if (!localAppData || !FullyQualified(localAppData)) return {};
    return WithoutTrailing(localAppData, "\\/") + "\\FlashUpdater";
}
