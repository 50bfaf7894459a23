// What Windows reads from the programs' files: the project's version in the file properties and
// the icon in every size a display scale asks for, for the window and the console program alike;
// and the window's manifest, taken at the start of the process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FlashUpdaterVersion.h"

namespace {

struct ProgramFile {
    const char* name;  // what the file properties call it
    std::string path;
    friend void PrintTo(const ProgramFile& file, std::ostream* out) { *out << file.path; }
};

std::string OwnPath() {
    char path[MAX_PATH] = {};
    return GetModuleFileNameA(nullptr, path, sizeof path) > 0 ? path : "";
}

// The console program's Windows path: under Wine, the build's own path on drive Z:.
std::string ConsoleProgramPath() {
    std::string path = FLASH_UPDATER_CLI_PATH;
    if (path.starts_with('/')) path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// This test program carries the same resource script as flash-updater.exe.
std::vector<ProgramFile> Programs() {
    return {{"flash-updater", OwnPath()}, {"flash-updater-cli", ConsoleProgramPath()}};
}

class ProgramResources : public testing::TestWithParam<ProgramFile> {};

TEST_P(ProgramResources, CarryTheProjectsVersionAsNumbersAndAsText) {
    const std::string& path = GetParam().path;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    ASSERT_GT(size, 0u) << path;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    const DWORD high = MAKELONG(FLASH_UPDATER_VERSION_MINOR, FLASH_UPDATER_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, FLASH_UPDATER_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);

    const std::string ownName = GetParam().name;
    for (const auto& [name, expected] : {std::pair<std::string, std::string>{"FileVersion", FLASH_UPDATER_VERSION},
                                         {"ProductVersion", FLASH_UPDATER_VERSION},
                                         {"InternalName", ownName},
                                         {"OriginalFilename", ownName + ".exe"}}) {
        const std::string key = "\\StringFileInfo\\040904B0\\" + name;
        ASSERT_TRUE(VerQueryValueA(info.data(), key.c_str(), &value, &length)) << name;
        EXPECT_EQ(std::string(static_cast<const char*>(value)), expected) << name;
    }
}

// The icon group's directory as the resource holds it (GRPICONDIR and its entries).
#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width;  // 0 stands for 256
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitsPerPixel;
    DWORD bytes;
    WORD id;
};
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

TEST_P(ProgramResources, CarryTheIconInEverySizeADisplayScaleAsksFor) {
    HMODULE file =
        LoadLibraryExA(GetParam().path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(file, nullptr);
    HRSRC group = FindResourceA(file, MAKEINTRESOURCEA(128), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const DWORD size = SizeofResource(file, group);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(file, group)));
    ASSERT_GE(size, sizeof(IconGroupHeader));
    IconGroupHeader header;
    memcpy(&header, bytes, sizeof header);
    ASSERT_EQ(size, sizeof header + header.count * sizeof(IconGroupEntry));
    std::set<int> sizes;
    for (WORD i = 0; i < header.count; ++i) {
        IconGroupEntry entry;
        memcpy(&entry, bytes + sizeof header + i * sizeof entry, sizeof entry);
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(entry.bitsPerPixel, 32);
        sizes.insert(entry.width == 0 ? 256 : entry.width);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    // Windows picks and scales from these: the 256 px one, kept as PNG, must load too.
    HICON large = static_cast<HICON>(LoadImageA(file, MAKEINTRESOURCEA(128), IMAGE_ICON, 256, 256, 0));
    EXPECT_NE(large, nullptr);
    if (large) DestroyIcon(large);
    FreeLibrary(file);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramResources, testing::ValuesIn(Programs()),
                         [](const testing::TestParamInfo<ProgramFile>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(WindowManifest, GivesThemedControlsSharpScalingAndUtf8) {
    // Common Controls 6, the side-by-side assembly, is what draws the themed look. (Wine's copy of
    // it reports version 5.81, so its folder tells.)
    HMODULE controls = LoadLibraryA("comctl32.dll");
    ASSERT_NE(controls, nullptr);
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(controls, path, sizeof path), 0u);
    std::string folder = path;
    std::transform(folder.begin(), folder.end(), folder.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(folder.find("microsoft.windows.common-controls_6595b64144ccf1df_6."), std::string::npos) << path;
    FreeLibrary(controls);

    // Windows 10's calls, looked up as the program does (its headers are Windows 7's).
    HMODULE user = GetModuleHandleA("user32.dll");
    const auto threadContext = reinterpret_cast<HANDLE(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetThreadDpiAwarenessContext")));
    const auto awareness = reinterpret_cast<int(WINAPI*)(HANDLE)>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetAwarenessFromDpiAwarenessContext")));
    ASSERT_TRUE(threadContext && awareness);
    const int perMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
    EXPECT_EQ(awareness(threadContext()), perMonitorAware);
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

}  // namespace
