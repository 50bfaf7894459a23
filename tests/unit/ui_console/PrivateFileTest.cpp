// The trace and the debug file: the user's alone when new, and never written through a symbolic
// link or into anything that could hold the program (a FIFO).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TemporaryFolder.h"
#include "ui/console/PrivateFile.h"

namespace {

// Masks with 07777 so the file-type bits drop out and only the permission, setuid, setgid and
// sticky bits are compared; a new private file reads 0600. It uses EXPECT, not ASSERT, because an
// ASSERT cannot return from a function that has a value.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Returns false both when OpenPrivateFile refuses, with reason then saying why, and when fclose
// fails, since a failed final flush leaves the text unwritten.
bool Write(const std::string& path, PrivateFileMode mode, const char* text, std::string& reason) {
    std::FILE* file = OpenPrivateFile(path, mode, reason);
    if (!file) return false;
    std::fputs(text, file);
    return std::fclose(file) == 0;
}

TEST(PrivateFile, ANewFileIsTheUsersAloneAndAnEarlierOneKeepsItsModeWithItsContentReplacedOrAppendedTo) {
    TemporaryFolder folder;
    const std::string fresh = folder.File("fresh.txt"), earlier = folder.File("earlier.txt");
    std::string reason;
    ASSERT_TRUE(Write(fresh, PrivateFileMode::Replace, "new\n", reason)) << reason;
    EXPECT_EQ(ModeOf(fresh), 0600u);

    for (const PrivateFileMode mode : {PrivateFileMode::Replace, PrivateFileMode::Append}) {
        const bool append = mode == PrivateFileMode::Append;
        // Rewritten on each pass so Append starts from the same content as Replace did.
        TemporaryFolder::WriteAll(earlier, "earlier\n");
        // Set explicitly so the umask does not decide the mode that the test then expects to be
        // kept.
        std::filesystem::permissions(earlier, std::filesystem::perms(0664));
        ASSERT_TRUE(Write(earlier, mode, "more\n", reason)) << reason;
        EXPECT_EQ(ModeOf(earlier), 0664u) << append;
        EXPECT_EQ(TemporaryFolder::ReadAll(earlier), append ? "earlier\nmore\n" : "more\n");
    }

    // A device is written, never made private: the trace may go to /dev/null.
    const unsigned nullMode = ModeOf("/dev/null");
    // The device's mode is read before and after, so the check holds whatever mode the system
    // gives it.
    ASSERT_TRUE(Write("/dev/null", PrivateFileMode::Replace, "gone\n", reason)) << reason;
    EXPECT_EQ(ModeOf("/dev/null"), nullMode);
}

// A FIFO would hold the open, or a write, until someone reads it: refused at once, read or not.
TEST(PrivateFile, AFifoIsRefusedWithoutWaiting) {
    TemporaryFolder folder;
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const bool read : {false, true}) {
        // O_NONBLOCK lets the reader open without waiting for a writer. When read is false no
        // reader exists, and -1 marks that there is none to close.
        const int reader = read ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        for (const PrivateFileMode mode : {PrivateFileMode::Replace, PrivateFileMode::Append}) {
            std::string reason;
            EXPECT_EQ(OpenPrivateFile(fifo, mode, reason), nullptr) << read;
            EXPECT_EQ(reason, "not a regular file") << read;
        }
        if (reader >= 0) close(reader);
    }
}

TEST(PrivateFile, ALinkIsRefusedAndWhatItPointsToLeftAlone) {
    TemporaryFolder folder;
    const std::string target = folder.File("target.txt"), link = folder.File("link.txt");
    TemporaryFolder::WriteAll(target, "someone's\n");
    std::filesystem::permissions(target, std::filesystem::perms(0644));
    std::filesystem::create_symlink(target, link);
    // The link's target does not exist, so opening through it with creation would make the target;
    // the check after the loop shows it never appears.
    std::filesystem::create_symlink(folder.File("nothing-yet.txt"), folder.File("dangling.txt"));
    for (const std::string& path : {link, folder.File("dangling.txt")})
        for (const PrivateFileMode mode : {PrivateFileMode::Replace, PrivateFileMode::Append}) {
            std::string reason;
            EXPECT_EQ(OpenPrivateFile(path, mode, reason), nullptr) << path;
            EXPECT_EQ(reason, "a symbolic link, which is not followed");
        }
    EXPECT_EQ(TemporaryFolder::ReadAll(target), "someone's\n");
    EXPECT_EQ(ModeOf(target), 0644u);
    EXPECT_FALSE(std::filesystem::exists(folder.File("nothing-yet.txt")));

    PrivateOutputFile trace;
    std::string reason;
    EXPECT_FALSE(trace.Open(link, reason));
    EXPECT_EQ(reason, "a symbolic link, which is not followed");
    ASSERT_TRUE(trace.Open(folder.File("trace.txt"), reason)) << reason;
    // Flushed so the text has reached the file before it is read back.
    trace.Stream() << "port 1 opened\n" << std::flush;
    EXPECT_EQ(TemporaryFolder::ReadAll(folder.File("trace.txt")), "port 1 opened\n");
}

}  // namespace
