// Support files on POSIX: opened without following a link and without waiting on anything, and
// only when they are regular files (or the null device).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "ui/console/PrivateFile.h"

namespace {

std::string Message(int error) { return std::generic_category().message(error); }

constexpr const char* kNotARegularFile = "not a regular file";

bool IsNullDevice(const struct stat& info) {
    struct stat null {};
    return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev;
}

}  // namespace

std::FILE* OpenPrivateFile(const std::string& path, PrivateFileMode mode, std::string& reason) {
    const bool append = mode == PrivateFileMode::Append;
    // Without blocking: a FIFO with no reader would hold the open (and a run) for ever. Only a
    // regular file is truncated: O_TRUNC waits for the type check.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        const int error = errno;
        // A link as the last part of the name is refused with ELOOP (EMLINK on some systems); a
        // FIFO nobody reads with ENXIO.
        struct stat named {};
        const bool there = ::lstat(path.c_str(), &named) == 0;
        if ((error == ELOOP || error == EMLINK) && there && S_ISLNK(named.st_mode))
            reason = "a symbolic link, which is not followed";
        else if (error == ENXIO && there && !S_ISREG(named.st_mode))
            reason = kNotARegularFile;
        else
            reason = Message(error);
        return nullptr;
    }
    // A file made earlier keeps its mode: it is the user's to choose. The null device is written
    // too; anything else that is not a regular file (a FIFO, a terminal, a socket) could hold a
    // write for ever, and is refused.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = Message(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode) && !IsNullDevice(info)) {
        reason = kNotARegularFile;
        ::close(fd);
        return nullptr;
    }
    if (S_ISREG(info.st_mode) &&
        (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || (!append && ::ftruncate(fd, 0) != 0))) {
        reason = Message(errno);
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, append ? "ab" : "wb");
    if (!file) {
        reason = Message(errno);
        ::close(fd);
    }
    return file;
}
