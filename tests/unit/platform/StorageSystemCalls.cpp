/*
 * Stands in for flock, fsync and read throughout the test program, so the storage under test calls
 * these definitions. Unless a test has steered them, flock goes straight to the system call, while
 * fsync and read go to the next definition found through dlsym(RTLD_NEXT). FlockAs, FsyncOf and
 * ReadOf set the steering, and the callback of the SteeredCalls they return clears it. Atomic
 * flags let unsteered calls skip fstat and the mutex. The mutex guards the optional settings; a
 * callback is taken out under it and run after it is released, so the callback can itself call
 * read or fsync.
 */
#include "StorageSystemCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <utility>

namespace {

std::atomic<bool> flockAsOnNfs{false};
std::atomic<int> flockFailure{0};

struct FsyncSteering {
    bool folders;
    std::function<void()> before;
    int error;
};
struct ReadSteering {
    dev_t device;
    ino_t inode;
    std::function<void()> during;
};
std::mutex steering;
std::optional<FsyncSteering> fsyncSteering;  // guarded by `steering`
std::optional<ReadSteering> readSteering;    // guarded by `steering`
std::atomic<bool> fsyncSteered{false}, readSteered{false};

// The definition these stand in front of: the sanitizers' where they intercept it, else the C
// library's.
template <typename Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int flock(int fd, int operation) noexcept {
    if (const int error = flockFailure.load()) {
        errno = error;
        return -1;
    }
    // Emulates the NFS rule: only an exclusive lock on a read-only descriptor fails. Shared locks,
    // unlocks and writable descriptors go through.
    if (flockAsOnNfs.load() && (operation & LOCK_EX) != 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}

extern "C" int fsync(int fd) {
    // Resolved once, on the first call, and kept for every later one.
    static const auto next = Next<int(int)>("fsync");
    struct stat info {};
    // If fstat fails, the call simply passes through unsteered.
    if (fsyncSteered.load() && fstat(fd, &info) == 0) {
        std::function<void()> before;
        int error = 0;
        {
            const std::lock_guard lock(steering);
            // Only calls on the chosen kind of file match. `before` is swapped for nullptr, so it
            // runs once, while `error` fails every matching call for as long as the steering
            // lasts.
            if (fsyncSteering && S_ISDIR(info.st_mode) == fsyncSteering->folders) {
                before = std::exchange(fsyncSteering->before, nullptr);
                error = fsyncSteering->error;
            }
        }
        if (before) before();
        if (error != 0) {
            errno = error;
            return -1;
        }
    }
    return next(fd);
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    static const auto next = Next<ssize_t(int, void*, size_t)>("read");
    struct stat info {};
    if (readSteered.load() && fstat(fd, &info) == 0) {
        std::function<void()> during;
        {
            const std::lock_guard lock(steering);
            // The file is matched by device and inode rather than by path, so any descriptor open
            // on it counts. Resetting the setting limits the steering to the first such read.
            if (readSteering && readSteering->device == info.st_dev && readSteering->inode == info.st_ino) {
                during = std::move(readSteering->during);
                readSteering.reset();
            }
        }
        if (during) during();
    }
    return next(fd, buffer, size);
}

SteeredCalls FlockAs(bool onNfs, int error) {
    flockAsOnNfs = onNfs;
    flockFailure = error;
    return SteeredCalls([] {
        flockAsOnNfs = false;
        flockFailure = 0;
    });
}

SteeredCalls FsyncOf(bool folders, std::function<void()> before, int error) {
    {
        const std::lock_guard lock(steering);
        fsyncSteering = FsyncSteering{folders, std::move(before), error};
    }
    // The setting is stored before the flag is raised, so a concurrent fsync that sees the flag
    // also finds the setting. When undoing, the flag is lowered first.
    fsyncSteered = true;
    return SteeredCalls([] {
        fsyncSteered = false;
        const std::lock_guard lock(steering);
        fsyncSteering.reset();
    });
}

SteeredCalls ReadOf(const std::string& path, std::function<void()> during) {
    struct stat info {};
    // The file must exist when the steering is set up; if stat fails, the test fails.
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    {
        const std::lock_guard lock(steering);
        readSteering = ReadSteering{info.st_dev, info.st_ino, std::move(during)};
    }
    readSteered = true;
    return SteeredCalls([] {
        readSteered = false;
        const std::lock_guard lock(steering);
        readSteering.reset();
    });
}
