#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "StorageContract.h"
#include "TemporaryFolder.h"
#include "Win32StorageCalls.h"
#include "platform/FolderStorage.h"

namespace {

namespace fs = std::filesystem;

// The program holds paths as UTF-8; std::filesystem on Windows takes narrow text as the ANSI
// code page.
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}
fs::path FromUtf8(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }
std::string ReadAll(const std::string& path) { return TemporaryFolder::ReadAll(FromUtf8(path)); }

// The folder's name is not ASCII, so every call goes through the wide-character calls with it.
fs::path StateFolderIn(const TemporaryFolder& root) { return root.Path() / L"Zo\u00EB" / L"FlashUpdater"; }

class Win32Storage final : public StoragePlatform {
public:
    std::string FolderIn(const TemporaryFolder& root) const override { return Utf8(StateFolderIn(root)); }
    std::string Content(const std::string& path) const override { return ReadAll(path); }
    void Put(const std::string& path, const std::string& content) const override {
        TemporaryFolder::WriteAll(FromUtf8(path), content);
    }
    void MakeFolder(const std::string& path) const override { fs::create_directories(FromUtf8(path)); }
    // Without administrator rights only in developer mode (the flag asks for that).
    bool MakeLink(const std::string& target, const std::string& link) const override {
        constexpr DWORD kAllowUnprivilegedCreate = 0x2;
        return CreateSymbolicLinkW(FromUtf8(link).c_str(), FromUtf8(target).c_str(), kAllowUnprivilegedCreate) != 0;
    }
    // Where the system cannot rename over an open file (Wine among them), MoveFileExW refuses to
    // replace a file that a reader has open.
    bool ReplacesFilesBeingRead() const override { return false; }
    int Races() const override { return 10; }
    SteeredCalls WhileReading(const std::string& path, std::function<void()> during) override {
        return ReadFileOf(path, std::move(during));
    }
    SteeredCalls FailingContentFlush() override { return FlushFailing(std::string(), false); }
    SteeredCalls FailingFlushAfterTheRename(const std::string& path) override { return FlushFailing(path, true); }
};

Win32Storage win32Storage;
INSTANTIATE_TEST_SUITE_P(Win32FolderStorage, StorageContract, ::testing::Values(&win32Storage));

// Two objects on one folder stand for two instances of the program.
class Win32FolderStorage : public ::testing::Test {
protected:
    TemporaryFolder root;
    std::string folder = Utf8(StateFolderIn(root));
    FolderStorage first{folder};
    FolderStorage second{folder};
    std::string reason;
    std::vector<uint8_t> read;
};

// The caller treats InUse as another run's journal and leaves it be: a file that fails to open
// for any other reason must not pass for that.
TEST_F(Win32FolderStorage, OnlyASharingViolationIsInUse) {
    std::string held;
    auto lock = first.CreateLocked("held", ".journal", BytesOf("saved"), held, reason);
    ASSERT_TRUE(lock) << reason;
    const std::string folderInside = first.PathOf("sub");
    ASSERT_TRUE(fs::create_directory(FromUtf8(folderInside)));
    const struct {
        std::string path;
        ReadOutcome outcome;
    } cases[] = {
        {held, ReadOutcome::InUse},
        {folderInside, ReadOutcome::Failed},
        {first.PathOf("missing.journal"), ReadOutcome::Failed},
    };
    for (const auto& c : cases) {
        for (const bool keeping : {false, true}) {
            SCOPED_TRACE(c.path + (keeping ? ", kept" : ""));
            std::unique_ptr<StorageLock> taken;
            EXPECT_EQ(second.Read(c.path, 100, read, reason, keeping ? &taken : nullptr), c.outcome);
            EXPECT_FALSE(taken);
            if (c.outcome == ReadOutcome::InUse) {
                EXPECT_EQ(reason, c.path + ": in use by another run");
            } else {
                EXPECT_EQ(reason.rfind(c.path + ": ", 0), 0u) << reason;
                EXPECT_NE(reason, c.path + ": in use by another run");
            }
        }
    }
}

// Where the system cannot rename over an open file, the holder's rewrite lets its lock go for the
// instant of a MoveFileExW, which replaces only a file nobody has open. Steered so on any Windows.
TEST_F(Win32FolderStorage, ARewriteThatMustMoveTheFileInPlaceKeepsItsLockOrFailsWhole) {
    std::string path;
    auto lock = first.CreateLocked("run", ".journal", BytesOf("saved"), path, reason);
    ASSERT_TRUE(lock) << reason;
    FolderStorage third{folder};
    std::unique_ptr<StorageLock> taken;

    // Nobody in the way: the new content appears under the name locked.
    {
        const SteeredCalls moving = NoRenameOverOpenFiles(nullptr);
        ASSERT_TRUE(first.WriteAtomically(path, BytesOf("programming"), reason, lock.get())) << reason;
    }
    EXPECT_EQ(third.Read(path, 100, read, reason, &taken), ReadOutcome::InUse);

    // A reader has the file open: the move is refused, and the lock is back on the old content at
    // once, while the reader still reads.
    lock.reset();
    {
        const SteeredCalls moving = NoRenameOverOpenFiles(nullptr);
        const SteeredCalls reading = ReadFileOf(path, [&] {
            std::vector<uint8_t> held;
            ASSERT_EQ(first.Read(path, 100, held, reason, &lock), ReadOutcome::Read) << reason;
            EXPECT_FALSE(first.WriteAtomically(path, BytesOf("written back"), reason, lock.get()));
            EXPECT_EQ(reason.rfind(path + ": ", 0), 0u) << reason;
            EXPECT_EQ(third.Read(path, 100, held, reason, &taken), ReadOutcome::InUse);
        });
        EXPECT_EQ(second.Read(path, 100, read, reason), ReadOutcome::Read) << reason;
        EXPECT_EQ(Text(read), "programming");
    }
    EXPECT_EQ(third.Read(path, 100, read, reason, &taken), ReadOutcome::InUse);

    // Another run takes the file in the instant: the rewrite fails, and the file stays whole, theirs.
    {
        const SteeredCalls moving = NoRenameOverOpenFiles(
            [&] { EXPECT_EQ(third.Read(path, 100, read, reason, &taken), ReadOutcome::Read) << reason; });
        EXPECT_FALSE(first.WriteAtomically(path, BytesOf("written back"), reason, lock.get()));
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(second.Read(path, 100, read, reason), ReadOutcome::InUse);
    taken.reset();
    EXPECT_EQ(second.Read(path, 100, read, reason), ReadOutcome::Read) << reason;
    EXPECT_EQ(Text(read), "programming");
    EXPECT_EQ(ListedPaths(first), std::vector<std::string>{path}) << "no temporary file left";
}

TEST_F(Win32FolderStorage, TheFolderIsCheckedForReadingWithoutBeingMade) {
    // Missing, its parent too: nothing to read.
    EXPECT_TRUE(first.CheckFolderForReading(reason)) << reason;
    EXPECT_FALSE(fs::exists(root.Path() / L"Zo\u00EB"));
    ASSERT_TRUE(first.CheckFolder(reason)) << reason;
    EXPECT_TRUE(first.CheckFolderForReading(reason)) << reason;

    // Judged as CheckFolder judges it.
    const std::string file = Utf8(root.Path() / L"Zo\u00EB" / L"a-file");
    TemporaryFolder::WriteAll(FromUtf8(file), "");
    FolderStorage onAFile(file);
    EXPECT_FALSE(onAFile.CheckFolderForReading(reason));
    EXPECT_EQ(reason, file + ": not a folder");
    EXPECT_FALSE(onAFile.CheckFolder(reason));
    EXPECT_EQ(reason, file + ": not a folder");
    EXPECT_FALSE(FolderStorage("").CheckFolderForReading(reason));
    EXPECT_EQ(reason, "no folder named");
}

TEST_F(Win32FolderStorage, NamesThatAreNotAsciiRoundTrip) {
    ASSERT_TRUE(first.CheckFolder(reason)) << reason;
    EXPECT_TRUE(fs::is_directory(root.Path() / L"Zo\u00EB" / L"FlashUpdater"));
    std::string path;
    auto lock = first.CreateLocked("Zo\u00EB", ".journal", BytesOf("one"), path, reason);
    ASSERT_TRUE(lock) << reason;
    EXPECT_EQ(path, folder + "\\Zo\u00EB.journal");
    EXPECT_TRUE(fs::exists(root.Path() / L"Zo\u00EB" / L"FlashUpdater" / L"Zo\u00EB.journal"));
    ASSERT_TRUE(first.WriteAtomically(path, BytesOf("two"), reason, lock.get())) << reason;
    EXPECT_EQ(ListedPaths(first), std::vector<std::string>{path});
    EXPECT_TRUE(first.Holds(path));
    lock.reset();
    ASSERT_EQ(second.Read(path, 100, read, reason), ReadOutcome::Read) << reason;
    EXPECT_EQ(Text(read), "two");
    std::string moved;
    ASSERT_TRUE(second.MoveAside(path, ".unusable", moved, reason)) << reason;
    EXPECT_EQ(ReadAll(folder + "\\Zo\u00EB.journal.unusable"), "two");

    const wchar_t* kept = _wgetenv(L"LOCALAPPDATA");
    const std::wstring before = kept ? kept : L"";
    ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", L"C:\\Users\\Zo\u00EB\\AppData\\Local"), 0);
    EXPECT_EQ(FolderStorage::DefaultFolder(), "C:\\Users\\Zo\u00EB\\AppData\\Local\\FlashUpdater");
    _wputenv_s(L"LOCALAPPDATA", before.c_str());
}

TEST_F(Win32FolderStorage, HoldsOnlyFilesOfItsOwnFolder) {
    ASSERT_TRUE(first.CheckFolder(reason)) << reason;
    std::string upper = folder;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const struct {
        std::string path;
        bool held;
    } cases[] = {
        {first.PathOf("x.journal"), true},
        {folder + "/x.journal", true},
        {upper + "\\x.journal", true},
        {folder + "\\sub\\..\\x.journal", true},
        {folder + "\\sub\\x.journal", false},
        {Utf8(root.Path() / "x.journal"), false},
        {folder + "\\", false},
        {folder, false},
    };
    for (const auto& c : cases) EXPECT_EQ(first.Holds(c.path), c.held) << c.path;
}

}  // namespace
