/*
 * Keeps the debug file opened at the start in globals guarded by a mutex, and installs
 * AppendToDebugFile as the debug file opener. A report for that same path gets a duplicated
 * descriptor on the open file instead of reopening the path. Any other path, or any report before
 * OpenDebugFileAtStart succeeds, is opened afresh with OpenPrivateFile.
 */
#include "ui/console/DebugFileAtStart.h"

#include <cstdio>
#include <mutex>

#include "log/SaveDebugReport.h"
#include "ui/console/PrivateFile.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

std::mutex openedMutex;
std::FILE* opened = nullptr;  // for the program's life
std::string openedPath;

// A stream of its own on the file opened at the start, which the report's writer closes.
std::FILE* AnotherStreamOn(std::FILE* file, std::string& reason) {
#ifdef _WIN32
    // A duplicated descriptor lets the report's writer fclose its stream while `opened` stays
    // open.
    const int fd = _dup(_fileno(file));
    std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "ab");
    // Closes the duplicate when fdopen fails, so no descriptor is left behind.
    if (fd >= 0 && !stream) _close(fd);
#else
    const int fd = dup(fileno(file));
    std::FILE* stream = fd < 0 ? nullptr : fdopen(fd, "ab");
    if (fd >= 0 && !stream) close(fd);
#endif
    if (!stream) reason = "cannot be written any more";
    return stream;
}

std::FILE* AppendToDebugFile(const std::string& path, std::string& reason) {
    {
        const std::lock_guard hold(openedMutex);
        // The paths are compared as strings: another spelling of the same file opens it anew.
        if (opened && path == openedPath) return AnotherStreamOn(opened, reason);
    }
    return OpenPrivateFile(path, PrivateFileMode::Append, reason);
}

}  // namespace

bool OpenDebugFileAtStart(const std::string& path, std::string& reason) {
    std::FILE* file = OpenPrivateFile(path, PrivateFileMode::Append, reason);
    if (!file) return false;
    {
        const std::lock_guard hold(openedMutex);
        // A second call closes the file opened earlier and serves the new one.
        if (opened) std::fclose(opened);
        opened = file;
        openedPath = path;
    }
    return true;
}

void AppendDebugReportsToPrivateFiles() { SetDebugFileOpener(AppendToDebugFile); }
