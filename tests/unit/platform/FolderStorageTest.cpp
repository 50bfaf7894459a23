/*
 * Tests FolderStorage on a real POSIX folder. First, the shared StorageContract suite runs through
 * PosixStorage, which makes real files and links and steers flock, fsync and read through the
 * interposed calls in StorageSystemCalls. Then POSIX-only cases follow: file and folder modes, a
 * folder that cannot be listed, two storage objects on one folder locking each other out as two
 * runs would, a process killed while holding a lock, planted symbolic links, the folder checks,
 * and which paths Holds accepts. Each SteeredCalls undoes its steering when it is destroyed, so
 * where it is declared in a test sets how long the steering lasts.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "StorageContract.h"
#include "StorageSystemCalls.h"
#include "TemporaryFolder.h"
#include "platform/FolderStorage.h"

namespace {

namespace fs = std::filesystem;

// Platform hooks for the contract suite. Each temporary root keeps the storage folder in its
// "state" entry, and the failure cases are built from the steered fsync and read.
class PosixStorage final : public StoragePlatform {
public:
    std::string FolderIn(const TemporaryFolder& root) const override { return root.File("state"); }
    std::string Content(const std::string& path) const override { return TemporaryFolder::ReadAll(path); }
    void Put(const std::string& path, const std::string& content) const override {
        TemporaryFolder::WriteAll(path, content);
    }
    void MakeFolder(const std::string& path) const override { fs::create_directories(path); }
    bool MakeLink(const std::string& target, const std::string& link) const override {
        fs::create_symlink(target, link);
        return true;
    }
    // A rename on POSIX can replace a file that another descriptor is still reading, so the
    // contract's cases for that apply here.
    bool ReplacesFilesBeingRead() const override { return true; }
    int Races() const override { return 50; }
    SteeredCalls WhileReading(const std::string& path, std::function<void()> during) override {
        return ReadOf(path, std::move(during));
    }
    // Only the fsync of a regular file fails (folders=false), and it fails with EIO.
    SteeredCalls FailingContentFlush() override { return FsyncOf(false, nullptr, EIO); }
    // The rename is on the disk once the folder is.
    SteeredCalls FailingFlushAfterTheRename(const std::string&) override { return FsyncOf(true, nullptr, EIO); }
};

// One static instance, handed by pointer as the contract suite's only parameter value.
PosixStorage posixStorage;
INSTANTIATE_TEST_SUITE_P(FolderStorage, StorageContract, ::testing::Values(&posixStorage));

// CreateLocked makes the missing folder, and WriteAtomically replaces the file. The mode checks
// show that the replacement is 0600 and the folder 0700.
TEST(FolderStorage, AFileWrittenIsTheUsersAlone) {
    TemporaryFolder root;
    FolderStorage storage(root.File("state"));
    std::string reason, path;
    ASSERT_TRUE(storage.CreateLocked("run", ".journal", BytesOf("saved"), path, reason)) << reason;
    ASSERT_TRUE(storage.WriteAtomically(path, BytesOf("programming"), reason)) << reason;
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(root.File("state")).permissions(), fs::perms::owner_all);
}

// A folder that cannot be read to its end is not taken for an empty one.
TEST(FolderStorage, AFolderThatCannotBeListedIsNoEmptyFolder) {
    TemporaryFolder root;
    const std::string loop = root.File("loop");
    // A link that points at itself cannot be resolved (ELOOP). List must report that and clear the
    // vector, so the "left over" entry has to disappear.
    fs::create_symlink(loop, loop);
    FolderStorage unreadable(loop);
    std::vector<std::string> none{"left over"};
    std::string reason;
    EXPECT_FALSE(unreadable.List(none, reason));
    EXPECT_EQ(reason, loop + ": Too many levels of symbolic links");
    EXPECT_TRUE(none.empty());
}

// Two objects on one folder stand for two instances of the program: flock(2) sets one open of a
// file against every other, also within one process.
class TwoInstances : public ::testing::Test {
protected:
    TemporaryFolder root;
    // Both objects name the same folder. Each one's opens are separate, so flock on one excludes
    // the other.
    FolderStorage first{root.File("state")};
    FolderStorage second{root.File("state")};
    std::string reason;
    std::vector<uint8_t> read;

    // Returns the lock so that the caller decides its lifetime: keep it to hold the file, or
    // reset() it at once to release it. A failure is recorded without stopping the test.
    std::unique_ptr<StorageLock> Create(FolderStorage& storage, const std::string& content, std::string& path) {
        auto lock = storage.CreateLocked("run", ".journal", BytesOf(content), path, reason);
        EXPECT_TRUE(lock) << reason;
        return lock;
    }
};

TEST_F(TwoInstances, ALockIsKeptOnAnNfsHomeToo) {
    // From here on, an exclusive flock on a read-only descriptor fails with EBADF. Reads that take
    // a lock therefore succeed only if the lock is taken on a descriptor open for writing.
    const SteeredCalls nfs = FlockAs(true, 0);
    std::string path;
    Create(first, "saved", path).reset();

    std::unique_ptr<StorageLock> taken;
    // Keeping the lock in `taken` makes first's plain Read see the file as InUse.
    ASSERT_EQ(second.Read(path, 100, read, reason, &taken), ReadOutcome::Read) << reason;
    EXPECT_EQ(Text(read), "saved");
    EXPECT_EQ(first.Read(path, 100, read, reason), ReadOutcome::InUse);
    // A rewrite made under the held lock leaves the file locked, as the next InUse shows, until
    // `taken` is reset.
    ASSERT_TRUE(second.WriteAtomically(path, BytesOf("programming"), reason, taken.get())) << reason;
    EXPECT_EQ(first.Read(path, 100, read, reason), ReadOutcome::InUse);
    taken.reset();
    ASSERT_EQ(first.Read(path, 100, read, reason, &taken), ReadOutcome::Read) << reason;
    EXPECT_EQ(Text(read), "programming");

    // Opened for writing, but never made.
    const std::string missing = first.PathOf("missing.journal");
    std::unique_ptr<StorageLock> none;
    // Read opens for writing in order to lock, yet it must not create the missing file. The reason
    // is the path followed by the system's error text.
    EXPECT_EQ(first.Read(missing, 100, read, reason, &none), ReadOutcome::Failed);
    EXPECT_EQ(reason, missing + ": No such file or directory");
    EXPECT_FALSE(fs::exists(missing));
}

// The caller treats InUse as another run's journal and leaves it be: a lock that fails for any
// other reason must not pass for that.
TEST_F(TwoInstances, OnlyALockSomeoneHoldsIsInUse) {
    std::string path;
    Create(first, "saved", path).reset();
    const struct {
        int error;
        ReadOutcome outcome;
        const char* said;  // after the path
    } cases[] = {
        {EWOULDBLOCK, ReadOutcome::InUse, ": in use by another run"},
        {ENOLCK, ReadOutcome::Failed, ": No locks available"},
        {EBADF, ReadOutcome::Failed, ": Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // Every flock now fails with this errno. Only EWOULDBLOCK may turn into InUse; anything
        // else is a plain failure with its own text.
        const SteeredCalls failing = FlockAs(false, c.error);
        // The same outcome is expected whether or not the caller asks to keep a lock, and no lock
        // is handed out either way.
        for (const bool keeping : {false, true}) {
            std::unique_ptr<StorageLock> taken;
            EXPECT_EQ(second.Read(path, 100, read, reason, keeping ? &taken : nullptr), c.outcome);
            EXPECT_EQ(reason, path + c.said);
            EXPECT_FALSE(taken);
        }
        EXPECT_FALSE(second.WriteAtomically(path, BytesOf("theirs"), reason));
        EXPECT_EQ(reason, path + c.said);
    }
    // None of the refused writes reached the file.
    EXPECT_EQ(TemporaryFolder::ReadAll(path), "saved");
}

// The child takes the lock through `second`, reports whether it got it over the pipe, and then
// sleeps until it is killed.
TEST_F(TwoInstances, TheSystemReleasesTheLocksOfAProcessThatWasKilled) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string path, why;
        auto held = second.CreateLocked("run", ".journal", BytesOf("saved"), path, why);
        const char done = held ? 'y' : 'n';
        (void)!::write(ready[1], &done, 1);
        for (;;) pause();
    }
    // With its own write end closed, the parent's read returns 0 instead of blocking forever if
    // the child dies before writing.
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    close(ready[0]);
    const std::string path = first.PathOf("run.journal");
    EXPECT_EQ(done, 'y');
    EXPECT_EQ(first.Read(path, 100, read, reason), ReadOutcome::InUse);
    // waitpid reaps the child, so its descriptors are closed and the kernel has dropped its flock
    // before the next Read.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(first.Read(path, 100, read, reason), ReadOutcome::Read) << reason;
    EXPECT_EQ(Text(read), "saved");
}

// A rewrite by someone not holding the file is over for everyone else once the new content is
// under the name: the fsync of the folder that follows holds up no reader and no run.
TEST_F(TwoInstances, ARewriteWithoutALockHoldsNobodyUpWhileTheFolderIsSynced) {
    std::string path;
    Create(first, "saved", path).reset();
    std::unique_ptr<StorageLock> taken;
    {
        // The first fsync of a folder runs this lambda before it syncs. By then the rename must
        // already be visible and `first` must hold no lock, or the read and the lock taken inside
        // would fail.
        const SteeredCalls syncing = FsyncOf(
            true,
            [&] {
                EXPECT_EQ(second.Read(path, 100, read, reason), ReadOutcome::Read) << reason;
                EXPECT_EQ(Text(read), "superseded");
                EXPECT_EQ(second.Read(path, 100, read, reason, &taken), ReadOutcome::Read) << reason;
            },
            0);
        // The write still succeeds, because the steering's error is 0.
        ASSERT_TRUE(first.WriteAtomically(path, BytesOf("superseded"), reason)) << reason;
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(first.Read(path, 100, read, reason), ReadOutcome::InUse);
}

// Whoever can plant a link in the folder must not get the program to write where it points.
TEST_F(TwoInstances, LinksPlantedUnderLikelyNamesAreNeverFollowed) {
    std::string path;
    // The returned lock is a temporary, so it is released at once. Its only use is to make the
    // folder before the links are planted.
    Create(first, "made the folder", path);
    const std::string victim = root.File("victim");
    TemporaryFolder::WriteAll(victim, "precious");
    const std::string target = first.PathOf("planted.journal");
    // Links to `victim` are planted under a journal name, under that name's ".tmp" companion, and
    // under the ".tmp" name of a journal that does not exist yet.
    fs::create_symlink(victim, target);
    fs::create_symlink(victim, first.PathOf("planted.journal.tmp"));
    fs::create_symlink(victim, first.PathOf("mine.journal.tmp"));

    std::string created;
    auto lock = first.CreateLocked("planted", ".journal", BytesOf("new"), created, reason);
    ASSERT_TRUE(lock) << reason;
    // CreateLocked passes over the name taken by the link and uses the next numbered name.
    EXPECT_EQ(created, first.PathOf("planted-2.journal"));
    EXPECT_FALSE(first.WriteAtomically(target, BytesOf("overwritten"), reason));
    // Writing mine.journal succeeds even though its ".tmp" name is a planted link, and the victim
    // stays untouched.
    ASSERT_TRUE(first.WriteAtomically(first.PathOf("mine.journal"), BytesOf("mine"), reason)) << reason;
    EXPECT_EQ(first.Read(target, 100, read, reason), ReadOutcome::Failed);
    std::string moved;
    EXPECT_FALSE(first.MoveAside(target, ".unusable", moved, reason));

    EXPECT_EQ(TemporaryFolder::ReadAll(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(TemporaryFolder::ReadAll(first.PathOf("mine.journal")), "mine");
}

// A null `wrong` means the folder is accepted. Otherwise it is the text the reason carries after
// the folder's path.
TEST(FolderStorageCheck, TheFolderMustBeTheUsersAlone) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> prepare;
        const char* wrong;  // what the reason says after the folder's path; none: accepted
    } cases[] = {
        {"missing with its parents", [](const std::string&) {}, nullptr},
        {"0700 already",
         [](const std::string& f) {
             fs::create_directories(f);
             fs::permissions(f, fs::perms::owner_all);
         },
         nullptr},
        {"0755",
         [](const std::string& f) {
             fs::create_directories(f);
             fs::permissions(f, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
         },
         ": open to other users (mode 0755)"},
        {"0710",
         [](const std::string& f) {
             fs::create_directories(f);
             fs::permissions(f, fs::perms::owner_all | fs::perms::group_exec);
         },
         ": open to other users (mode 0710)"},
        {"a file",
         [](const std::string& f) {
             fs::create_directories(fs::path(f).parent_path());
             TemporaryFolder::WriteAll(f, "");
         },
         ": not a folder"},
        {"a link that leads nowhere",
         [](const std::string& f) {
             fs::create_directories(fs::path(f).parent_path());
             fs::create_directory_symlink(f + "-gone", f);
         },
         ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder root;
        // The folder lies two levels below entries that do not exist yet, so "missing with its
        // parents" needs every level to be made.
        const std::string folder = root.File("state") + "/deeper/flash-updater";
        c.prepare(folder);
        FolderStorage storage(folder);
        std::string reason;
        // Checked for reading first, which judges the same but makes nothing (a missing folder is
        // nothing to read).
        const auto before = root.Names();
        const bool there = fs::exists(fs::symlink_status(folder));
        EXPECT_EQ(storage.CheckFolderForReading(reason), !c.wrong) << reason;
        if (c.wrong) {
            EXPECT_EQ(reason, folder + c.wrong);
        }
        EXPECT_EQ(root.Names(), before);
        EXPECT_EQ(fs::exists(fs::symlink_status(folder)), there);

        if (!c.wrong) {
            // CheckFolder makes a missing folder together with its parents, and leaves the folder
            // at mode 0700 in every accepted case.
            EXPECT_TRUE(storage.CheckFolder(reason)) << reason;
            EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
            continue;
        }
        EXPECT_FALSE(storage.CheckFolder(reason));
        EXPECT_EQ(reason, folder + c.wrong);
    }
    std::string reason;
    // An empty folder name is refused by both checks, with no path in the reason.
    EXPECT_FALSE(FolderStorage("").CheckFolder(reason));
    EXPECT_EQ(reason, "no folder named");
    EXPECT_FALSE(FolderStorage("").CheckFolderForReading(reason));
    EXPECT_EQ(reason, "no folder named");
}

TEST(FolderStorageCheck, AFolderOfAnotherUserIsRefused) {
    const passwd* nobody = getpwnam("nobody");
    // Giving the folder away needs chown, which works only for the superuser and only if a
    // "nobody" account exists.
    if (geteuid() != 0 || !nobody) GTEST_SKIP() << "only the superuser can give a folder to another user (\"nobody\")";
    TemporaryFolder root;
    const std::string folder = root.File("state");
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    FolderStorage storage(folder);
    std::string reason;
    EXPECT_FALSE(storage.CheckFolder(reason));
    EXPECT_EQ(reason, folder + ": belongs to another user");
    EXPECT_FALSE(storage.CheckFolderForReading(reason));
    EXPECT_EQ(reason, folder + ": belongs to another user");
}

// Holds accepts a path only if it resolves to an entry directly inside the folder. Resolution goes
// through ".." and through a linked alias of the folder. Subfolders, the parent, the folder
// itself, a trailing slash and a bare relative name are all refused.
TEST(FolderStorageHolds, OnlyFilesOfItsOwnFolder) {
    TemporaryFolder root;
    const std::string folder = root.File("state");
    fs::create_directories(folder + "/sub");
    fs::create_directory_symlink(folder, root.File("alias"));
    FolderStorage storage(folder);
    const struct {
        std::string path;
        bool held;
    } cases[] = {
        {storage.PathOf("x.journal"), true},
        {folder + "/sub/../x.journal", true},
        {root.File("alias") + "/x.journal", true},
        {folder + "/sub/x.journal", false},
        {root.File("x.journal"), false},
        {folder + "/", false},
        {folder + "/..", false},
        {folder, false},
        {"x.journal", false},
    };
    for (const auto& c : cases) EXPECT_EQ(storage.Holds(c.path), c.held) << c.path;
}

}  // namespace
