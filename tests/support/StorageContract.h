#pragma once

// The contract of the journal's storage (platform/Storage.h), one suite for every platform: the
// POSIX and the Windows tests instantiate it with their own FolderStorage and a StoragePlatform
// that reaches what only the platform can (its files past the storage, moments inside its calls).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ListedPaths.h"
#include "TemporaryFolder.h"
#include "platform/FolderStorage.h"

inline std::span<const uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

inline void PrintTo(ReadOutcome outcome, std::ostream* out) {
    *out << (outcome == ReadOutcome::Read ? "Read" : outcome == ReadOutcome::InUse ? "InUse" : "Failed");
}

// A steering of the platform's system calls, in force while this lives.
class SteeredCalls {
public:
    explicit SteeredCalls(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~SteeredCalls() { undo_(); }
    SteeredCalls(const SteeredCalls&) = delete;
    SteeredCalls& operator=(const SteeredCalls&) = delete;

private:
    std::function<void()> undo_;
};

class StoragePlatform {
public:
    virtual ~StoragePlatform() = default;
    // The storage's folder inside `root`, not made yet.
    virtual std::string FolderIn(const TemporaryFolder& root) const = 0;
    // A file's content, and files and folders made, past the storage.
    virtual std::string Content(const std::string& path) const = 0;
    virtual void Put(const std::string& path, const std::string& content) const = 0;
    virtual void MakeFolder(const std::string& path) const = 0;
    // A symbolic link at `link` to `target`; false where this platform's tests cannot make one.
    virtual bool MakeLink(const std::string& target, const std::string& link) const = 0;
    // Whether a rewrite by a run holding the file goes through while another instance reads it
    // (false where the system replaces only a file nobody has open).
    virtual bool ReplacesFilesBeingRead() const = 0;
    // How many times two instances race for one name.
    virtual int Races() const = 0;

    // Runs `during` once, as the storage reads the content of the file under `path`.
    virtual SteeredCalls WhileReading(const std::string& path, std::function<void()> during) = 0;
    // The flush of a new file's content, before it goes under its name, fails.
    virtual SteeredCalls FailingContentFlush() = 0;
    // The flush that makes a rewrite of `path` durable once the new content is under the name fails.
    virtual SteeredCalls FailingFlushAfterTheRename(const std::string& path) = 0;
};

// Two objects on one folder stand for two instances of the program.
class StorageContract : public ::testing::TestWithParam<StoragePlatform*> {
protected:
    StoragePlatform& platform = *GetParam();
    TemporaryFolder root;
    std::string folder = platform.FolderIn(root);
    FolderStorage first{folder};
    FolderStorage second{folder};
    std::string reason;
    std::vector<uint8_t> read;

    std::unique_ptr<StorageLock> Create(FolderStorage& storage, const std::string& stem, const std::string& content,
                                        std::string& path) {
        auto lock = storage.CreateLocked(stem, ".journal", BytesOf(content), path, reason);
        EXPECT_TRUE(lock) << reason;
        return lock;
    }
    // The content as the storage reads it, or why it did not.
    std::string ReadBy(FolderStorage& storage, const std::string& path) {
        std::vector<uint8_t> bytes;
        std::string why;
        return storage.Read(path, 100, bytes, why) == ReadOutcome::Read ? Text(bytes) : "(not read: " + why + ")";
    }
    bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
};

TEST_P(StorageContract, AReplaceLeavesTheOldOrTheNewContentWholeAndNoTemporaryFile) {
    const std::string path = first.PathOf("a.journal");
    // Made with its folder when missing.
    ASSERT_TRUE(first.WriteAtomically(path, BytesOf("first"), reason)) << reason;
    // What an interrupted earlier write left behind does not stand in the way, and stays.
    platform.Put(path + ".tmp", "half");
    ASSERT_TRUE(first.WriteAtomically(path, BytesOf("second"), reason)) << reason;
    EXPECT_EQ(platform.Content(path), "second");

    // A content that could not be flushed never goes under the name: held or not, the old content
    // stays, and the lock with it.
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "with the lock" : "without a lock");
        std::unique_ptr<StorageLock> lock;
        if (holding) {
            ASSERT_EQ(first.Read(path, 100, read, reason, &lock), ReadOutcome::Read) << reason;
        }
        {
            const SteeredCalls failing = platform.FailingContentFlush();
            EXPECT_FALSE(first.WriteAtomically(path, BytesOf("third"), reason, lock.get()));
        }
        // The reason names the temporary file beside the journal, and the system's reason follows.
        EXPECT_TRUE(StartsWith(reason, path + ".tmp-")) << reason;
        EXPECT_NE(reason.find(": ", path.size()), std::string::npos) << reason;
        if (holding) {
            EXPECT_EQ(second.Read(path, 100, read, reason), ReadOutcome::InUse);
        }
        lock.reset();
        EXPECT_EQ(ReadBy(second, path), "second");
    }
    EXPECT_EQ(ListedPaths(first), (std::vector<std::string>{path, path + ".tmp"}));
}

// The run's marks count on a rewrite being on the disk when the call says so: when the flush that
// makes the new name durable fails, the call fails, and the new content is under the name, whole
// and held by the lock.
TEST_P(StorageContract, AReplaceSucceedsOnlyOnceItIsOnTheDisk) {
    std::string path;
    auto lock = Create(first, "run", "saved", path);
    ASSERT_TRUE(lock);
    {
        const SteeredCalls failing = platform.FailingFlushAfterTheRename(path);
        EXPECT_FALSE(first.WriteAtomically(path, BytesOf("programming"), reason, lock.get()));
    }
    EXPECT_TRUE(StartsWith(reason, folder)) << reason;
    EXPECT_EQ(second.Read(path, 100, read, reason), ReadOutcome::InUse);
    lock.reset();
    EXPECT_EQ(ReadBy(second, path), "programming");
    EXPECT_EQ(ListedPaths(first), std::vector<std::string>{path}) << "no temporary file left";
}

TEST_P(StorageContract, AHeldFileIsInUseForEveryOtherOpenUntilItsLockGoes) {
    std::string path;
    auto lock = Create(first, "run", "saved", path);
    ASSERT_EQ(path, first.PathOf("run.journal"));

    // The holder's own plain Read is one more open: it answers InUse like the other instance's.
    for (FolderStorage* storage : {&second, &first}) {
        read.clear();
        EXPECT_EQ(storage->Read(path, 100, read, reason), ReadOutcome::InUse);
        EXPECT_EQ(reason, path + ": in use by another run");
        EXPECT_TRUE(read.empty());
    }
    std::unique_ptr<StorageLock> taken;
    EXPECT_EQ(second.Read(path, 100, read, reason, &taken), ReadOutcome::InUse);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(second.WriteAtomically(path, BytesOf("theirs"), reason));
    EXPECT_EQ(reason, path + ": in use by another run");
    std::string moved;
    EXPECT_FALSE(second.MoveAside(path, ".unusable", moved, reason));
    EXPECT_EQ(reason, path + ": in use by another run");

    // The lock moves to each new content as it appears.
    for (const char* content : {"programming", "written back"}) {
        ASSERT_TRUE(first.WriteAtomically(path, BytesOf(content), reason, lock.get())) << reason;
        EXPECT_EQ(second.Read(path, 100, read, reason), ReadOutcome::InUse);
    }
    EXPECT_EQ(ListedPaths(first), std::vector<std::string>{path}) << "no temporary file left";

    lock.reset();
    ASSERT_EQ(second.Read(path, 100, read, reason, &taken), ReadOutcome::Read) << reason;
    EXPECT_EQ(Text(read), "written back");
    ASSERT_TRUE(taken);
    EXPECT_EQ(first.Read(path, 100, read, reason), ReadOutcome::InUse) << "taking it on a read holds it too";
    EXPECT_FALSE(first.WriteAtomically(path, BytesOf("mine"), reason));
    ASSERT_TRUE(second.WriteAtomically(path, BytesOf("superseded"), reason, taken.get())) << reason;
    taken.reset();
    EXPECT_EQ(ReadBy(first, path), "superseded");
}

TEST_P(StorageContract, ALockServesOnlyItsOwnFile) {
    std::string path, other;
    auto lock = Create(first, "run", "one", path);
    auto otherLock = Create(first, "run", "two", other);
    EXPECT_EQ(other, first.PathOf("run-2.journal"));
    EXPECT_FALSE(first.WriteAtomically(other, BytesOf("three"), reason, lock.get()));
    EXPECT_EQ(reason, other + ": the lock given is another file's");
    otherLock.reset();
    EXPECT_EQ(ReadBy(second, other), "two");
}

// A plain read only looks: while it reads, and after, a run takes the file and rewrites it, and
// another instance moves it aside.
TEST_P(StorageContract, APlainReadStandsInNobodysWay) {
    std::string path;
    Create(first, "run", "saved", path).reset();
    EXPECT_EQ(ReadBy(second, path), "saved");
    std::unique_ptr<StorageLock> taken;
    ASSERT_EQ(first.Read(path, 100, read, reason, &taken), ReadOutcome::Read) << reason;
    taken.reset();

    bool rewritten = false;
    {
        const SteeredCalls reading = platform.WhileReading(path, [&] {
            ASSERT_EQ(first.Read(path, 100, read, reason, &taken), ReadOutcome::Read) << reason;
            EXPECT_EQ(Text(read), "saved");
            rewritten = first.WriteAtomically(path, BytesOf("programming"), reason, taken.get());
        });
        EXPECT_EQ(ReadBy(second, path), "saved");
    }
    if (platform.ReplacesFilesBeingRead()) {
        EXPECT_TRUE(rewritten) << reason;
    }
    // Rewritten or not, the run still holds the file, whole.
    EXPECT_EQ(second.Read(path, 100, read, reason), ReadOutcome::InUse);
    taken.reset();
    const std::string now = rewritten ? "programming" : "saved";
    EXPECT_EQ(ReadBy(second, path), now);

    std::string moved;
    {
        const SteeredCalls reading = platform.WhileReading(
            path, [&] { EXPECT_TRUE(first.MoveAside(path, ".unusable", moved, reason)) << reason; });
        EXPECT_EQ(ReadBy(second, path), now);
    }
    EXPECT_EQ(ListedPaths(first), std::vector<std::string>{path + ".unusable"});
}

TEST_P(StorageContract, AReservationNeverTakesANameThatExists) {
    platform.MakeFolder(folder);
    platform.Put(first.PathOf("run.journal"), "someone's");
    platform.Put(first.PathOf("run-2.journal"), "someone else's");
    std::string path;
    auto lock = Create(first, "run", "mine", path);
    EXPECT_EQ(path, first.PathOf("run-3.journal"));
    EXPECT_EQ(second.Read(path, 100, read, reason), ReadOutcome::InUse) << "held from the moment the name exists";
    lock.reset();
    EXPECT_EQ(ReadBy(second, path), "mine");
    EXPECT_EQ(platform.Content(first.PathOf("run.journal")), "someone's");
    EXPECT_EQ(platform.Content(first.PathOf("run-2.journal")), "someone else's");

    // A content that could not be flushed is no reservation: nothing is left behind.
    {
        const SteeredCalls failing = platform.FailingContentFlush();
        EXPECT_FALSE(first.CreateLocked("lost", ".journal", BytesOf("lost"), path, reason));
    }
    EXPECT_TRUE(StartsWith(reason, first.PathOf("lost.journal.tmp-"))) << reason;
    EXPECT_EQ(ListedPaths(first).size(), 3u);
}

TEST_P(StorageContract, TwoInstancesReservingOneNameAtOnceGetAFileEach) {
    for (int round = 0; round < platform.Races(); ++round) {
        const std::string stem = "20261210-130603-unknown-vin-" + std::to_string(round);
        std::string paths[2], reasons[2];
        std::unique_ptr<StorageLock> locks[2];
        // Both threads wait for one start. (Not std::latch: the MinGW build's atomic wait under it
        // can miss its wake-up and hang.)
        std::promise<void> go;
        const std::shared_future<void> start = go.get_future().share();
        auto reserve = [&](int i, FolderStorage& storage) {
            start.wait();
            locks[i] = storage.CreateLocked(stem, ".journal", BytesOf(std::to_string(i)), paths[i], reasons[i]);
        };
        std::thread one(reserve, 0, std::ref(first));
        std::thread two(reserve, 1, std::ref(second));
        go.set_value();
        one.join();
        two.join();
        ASSERT_TRUE(locks[0] && locks[1]) << reasons[0] << reasons[1];
        ASSERT_NE(paths[0], paths[1]);
        for (int i : {0, 1}) {
            EXPECT_TRUE(paths[i] == first.PathOf(stem + ".journal") || paths[i] == first.PathOf(stem + "-2.journal"));
            locks[i].reset();
            EXPECT_EQ(ReadBy(first, paths[i]), std::to_string(i));
        }
    }
    EXPECT_EQ(ListedPaths(first).size(), 2u * platform.Races()) << "no temporary file left";
}

TEST_P(StorageContract, MovingAsideNumbersTheNameAndNeverReplaces) {
    const std::string path = first.PathOf("b.journal");
    std::string moved;
    for (const char* content : {"one", "two", "three"}) {
        ASSERT_TRUE(first.WriteAtomically(path, BytesOf(content), reason)) << reason;
        ASSERT_TRUE(first.MoveAside(path, ".unusable", moved, reason)) << reason;
    }
    EXPECT_EQ(moved, path + "-3.unusable");
    EXPECT_EQ(ListedPaths(first),
              (std::vector<std::string>{path + "-2.unusable", path + "-3.unusable", path + ".unusable"}));
    EXPECT_EQ(platform.Content(path + ".unusable"), "one");
    EXPECT_EQ(platform.Content(path + "-3.unusable"), "three");
    EXPECT_FALSE(first.MoveAside(path, ".unusable", moved, reason)) << "nothing under the name";
    EXPECT_TRUE(StartsWith(reason, path + ": ")) << reason;
}

TEST_P(StorageContract, ListsTheFolderRegularFilesOnly) {
    EXPECT_TRUE(ListedPaths(first).empty()) << "no folder yet";
    const std::string path = first.PathOf("a.journal");
    ASSERT_TRUE(first.WriteAtomically(path, BytesOf("saved"), reason)) << reason;
    platform.MakeFolder(first.PathOf("sub"));
    platform.Put(first.PathOf("notes"), "");
    const bool linked = platform.MakeLink(path, first.PathOf("link.journal"));
    EXPECT_EQ(ListedPaths(first), (std::vector<std::string>{path, first.PathOf("notes")})) << "linked: " << linked;
}

TEST_P(StorageContract, ReadRefusesWhatItCannotOrMayNotRead) {
    const std::string path = first.PathOf("a.journal");
    ASSERT_TRUE(first.WriteAtomically(path, BytesOf("second"), reason)) << reason;
    ASSERT_EQ(first.Read(path, 6, read, reason), ReadOutcome::Read) << reason;
    EXPECT_EQ(Text(read), "second");
    for (const bool keeping : {false, true}) {
        std::unique_ptr<StorageLock> taken;
        EXPECT_EQ(first.Read(path, 5, read, reason, keeping ? &taken : nullptr), ReadOutcome::Failed);
        EXPECT_EQ(reason, path + ": larger than a journal can be");
        EXPECT_FALSE(taken);
    }
    platform.MakeFolder(first.PathOf("sub"));
    for (const std::string& unreadable : {first.PathOf("sub"), first.PathOf("missing.journal")}) {
        EXPECT_EQ(first.Read(unreadable, 100, read, reason), ReadOutcome::Failed) << unreadable;
        EXPECT_TRUE(StartsWith(reason, unreadable + ": ")) << reason;
    }
}
