/*
 * Takes the place of four kernel32 calls that the storage code makes through import pointers. Each
 * replacement passes straight through to kernel32's own function unless its atomic flag is raised.
 * FlushFailing, ReadFileOf and NoRenameOverOpenFiles fill the shared state under `steering`, raise
 * the flag, and return a SteeredCalls whose callable lowers it again. Files are matched to a path
 * by file index, not by name. One-shot callbacks are taken out under the lock and run outside it,
 * so a callback can call the storage, and through it these same calls, without blocking on the
 * mutex.
 */
#include "Win32StorageCalls.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <utility>

namespace {

// The UTF-8 text goes through u8string because narrow text given to std::filesystem would be read
// in the ANSI code page.
std::wstring Wide(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
}

// Whether `file` is the file under `path` now: the same file index (a file renamed by path keeps
// on its handle the name it was opened by, and under Wine loses its volume's serial number).
bool IsUnder(HANDLE file, const std::wstring& path) {
    // The probe needs only attribute access and shares reading, writing and deleting, so it gets
    // in no other opener's way while it lasts.
    const HANDLE named =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A path that can't be opened counts as not under it, so with `underThePath` false every flush
    // then fails.
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION one{}, other{};
    const bool same = GetFileInformationByHandle(file, &one) && GetFileInformationByHandle(named, &other) &&
                      one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
    CloseHandle(named);
    return same;
}

// Looks up the system function by name at run time, because the import pointer names below belong
// to the steered versions.
template <typename Function>
Function* Kernel32(const char* name) {
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::mutex steering;
// Guarded by `steering`.
std::wstring flushFailurePath;
bool flushFailsUnderThePath = false;
std::wstring readPath;
std::function<void()> duringTheRead;
std::function<void()> beforeTheMove;

// The atomic flags let every call check for steering without taking the mutex.
std::atomic<bool> flushSteered{false}, readSteered{false}, renameSteered{false};

BOOL WINAPI SteeredFlushFileBuffers(HANDLE file) {
    if (flushSteered.load()) {
        std::wstring path;
        bool underThePath = false;
        {
            const std::lock_guard lock(steering);
            path = flushFailurePath;
            underThePath = flushFailsUnderThePath;
        }
        // With `underThePath` true, only the file now at the path fails. With it false, every
        // other file fails.
        if (IsUnder(file, path) == underThePath) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
    }
    // Looked up once, on the first call.
    static const auto flush = Kernel32<BOOL WINAPI(HANDLE)>("FlushFileBuffers");
    return flush(file);
}

BOOL WINAPI SteeredReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD count, LPOVERLAPPED overlapped) {
    if (readSteered.load()) {
        std::function<void()> during;
        {
            const std::lock_guard lock(steering);
            // std::exchange empties the slot, so only the first read of that file runs the
            // callback. Later reads, including the callback's own, go straight through.
            if (duringTheRead && IsUnder(file, readPath)) during = std::exchange(duringTheRead, nullptr);
        }
        if (during) during();
    }
    static const auto read = Kernel32<BOOL WINAPI(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED)>("ReadFile");
    return read(file, buffer, size, count, overlapped);
}

BOOL WINAPI SteeredSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size) {
    constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    // Only the extended rename class is refused; every other information class passes.
    if (renameSteered.load() && kind == kFileRenameInfoEx) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    static const auto set =
        Kernel32<BOOL WINAPI(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD)>("SetFileInformationByHandle");
    return set(file, kind, info, size);
}

BOOL WINAPI SteeredMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (renameSteered.load()) {
        std::function<void()> before;
        {
            const std::lock_guard lock(steering);
            // Taken on the first steered move of any file, so only that one move runs the
            // callback.
            before = std::exchange(beforeTheMove, nullptr);
        }
        if (before) before();
    }
    static const auto move = Kernel32<BOOL WINAPI(LPCWSTR, LPCWSTR, DWORD)>("MoveFileExW");
    return move(from, to, flags);
}

}  // namespace

// Defined here, these take the place of kernel32's import pointers.
extern "C" {
// The storage's calls go through these definitions instead of through kernel32's imports.
BOOL(WINAPI* __imp_FlushFileBuffers)(HANDLE) = SteeredFlushFileBuffers;
BOOL(WINAPI* __imp_ReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) = SteeredReadFile;
BOOL(WINAPI* __imp_SetFileInformationByHandle)
(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD) = SteeredSetFileInformationByHandle;
BOOL(WINAPI* __imp_MoveFileExW)(LPCWSTR, LPCWSTR, DWORD) = SteeredMoveFileExW;
}

// The path and mode are set before the flag goes up, so a steered flush never sees them half set.
SteeredCalls FlushFailing(const std::string& path, bool underThePath) {
    {
        const std::lock_guard lock(steering);
        flushFailurePath = Wide(path);
        flushFailsUnderThePath = underThePath;
    }
    flushSteered = true;
    // Ending the steering only lowers the flag. The path left behind is not read again until the
    // next FlushFailing sets it.
    return SteeredCalls([] { flushSteered = false; });
}

namespace {

// Hands `call` to the steered function through `slot`, and steers it until the steering ends.
SteeredCalls Steer(std::atomic<bool>& steered, std::function<void()>& slot, std::function<void()> call) {
    {
        const std::lock_guard lock(steering);
        slot = std::move(call);
    }
    steered = true;
    // `steered` and `slot` are namespace-scope objects, so the references outlive the returned
    // object. Clearing the slot drops a callback that never ran, along with what it captured.
    return SteeredCalls([&steered, &slot] {
        steered = false;
        const std::lock_guard lock(steering);
        slot = nullptr;
    });
}

}  // namespace

// The path goes in under its own lock before Steer raises the flag, so the read check never meets
// a stale path.
SteeredCalls ReadFileOf(const std::string& path, std::function<void()> during) {
    {
        const std::lock_guard lock(steering);
        readPath = Wide(path);
    }
    return Steer(readSteered, duringTheRead, std::move(during));
}

// No path is given here, so the next MoveFileExW of any file runs `before`.
SteeredCalls NoRenameOverOpenFiles(std::function<void()> before) {
    return Steer(renameSteered, beforeTheMove, std::move(before));
}
