/*
 * Tests Journal against a FolderStorage whose "state" folder lies in a fresh temporary folder.
 * Each test leaves journals of earlier runs through the fixture's Leave, which drives a second
 * Journal through Begin and the Mark steps and lets it go out of scope. The test then checks what
 * the fixture's journal finds, lists, loads, holds or supersedes. Files are checked through
 * JournalOnDisk, which decodes the bytes without taking any lock, so progress can be read even
 * while another Journal holds the file. The remaining tests feed in damaged, foreign-format and
 * wrongly permitted files and folders.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "FlashUpdaterVersion.h"
#include "JournalSamples.h"
#include "TemporaryFolder.h"
#include "journal/Journal.h"
#include "journal/JournalDescription.h"
#include "platform/FolderStorage.h"

namespace {

// Differs from kSerial only in its last byte, so a journal left with it has the same VIN but
// counts as another ECU: Supersede skips it, while FindInterrupted still offers it.
constexpr std::array<uint8_t, 4> kOtherSerial{0x03, 0x12, 0xAB, 0x06};

// Zero-pads the text into the 17-byte VIN field and cuts longer text at 17 bytes; "\xff" gives one
// 0xFF byte and sixteen zeros, the unreadable identity used against the blank journal.
std::array<uint8_t, 17> Vin(std::string_view text) {
    std::array<uint8_t, 17> vin{};
    std::memcpy(vin.data(), text.data(), std::min<std::size_t>(text.size(), 17));
    return vin;
}

// The sample entry's encoded bytes as a string, ready for WriteAll and for comparing what a
// refused Load left on disk.
std::string EncodeJournalText() {
    const std::vector<uint8_t> bytes = EncodeJournal(*SampleEntry());
    return {bytes.begin(), bytes.end()};
}

// Members are built in declaration order: folder needs root, storage needs folder, and journal
// keeps a reference to storage. The fixture never creates the state folder itself; Begin creates
// it, owner-only, as the first test checks.
class JournalTest : public ::testing::Test {
protected:
    TemporaryFolder root;
    std::string folder = root.File("state");
    FolderStorage storage{folder};
    Journal journal{storage};
    // Collects the reports of FindInterrupted and Supersede; tests that count reports clear it
    // between calls.
    std::vector<JournalProblem> problems;

    // A finished step of an earlier run, as it was left on the disk.
    std::string Leave(std::string_view vin, JournalTime at, JournalProgress progress,
                      std::array<uint8_t, 4> serial = kSerial) {
        // The earlier Journal lives only inside the braces, so by the time the path is used it no
        // longer holds the file, just as after a run that ended.
        std::string path, reason;
        {
            Journal earlier(storage);
            EXPECT_TRUE(earlier.Begin(*SampleEntry(vin, at, serial), reason)) << reason;
            // Each mark is made when the wanted progress is at or past it, so the marks come in
            // the order a real run makes them; for Saved, none is made.
            if (progress >= JournalProgress::ProgrammingStarted) earlier.MarkProgrammingStarted(reason);
            if (progress >= JournalProgress::WriteBackFinished) earlier.MarkWriteBackFinished(reason);
            if (progress >= JournalProgress::Finished) earlier.MarkFinished(reason);
            path = earlier.CurrentPath();
        }
        // No run marks itself superseded, so the fixture's journal loads the released file and
        // marks it, as a later run would.
        if (progress == JournalProgress::Superseded) {
            JournalProblem problem;
            auto file = journal.Load(path, problem);
            EXPECT_TRUE(file && journal.MarkSuperseded(*file, reason)) << problem.text << reason;
        }
        return path;
    }

    // A file that does not decode fails the test and yields Superseded, which then fails any
    // comparison expecting another progress.
    static JournalProgress ProgressOf(const std::string& path) {
        const auto entry = JournalOnDisk(path);
        EXPECT_TRUE(entry) << path;
        return entry ? entry->header.progress : JournalProgress::Superseded;
    }
};

TEST_F(JournalTest, RunIsSavedAndMarkedAsItGetsOn) {
    std::string reason;
    auto entry = SampleEntry();
    // Begin disregards the progress in the entry it is given and writes Saved.
    entry->header.progress = JournalProgress::Finished;  // whatever the caller left there
    ASSERT_TRUE(journal.Begin(*entry, reason)) << reason;
    // Name from startedAt {2026,12,10,13,6,3} as 20261210-130603, a Z, then the VIN.
    EXPECT_EQ(journal.CurrentPath(), folder + "/20261210-130603Z-WVWZZZ1KZAW000123.journal");
    EXPECT_EQ(ProgressOf(journal.CurrentPath()), JournalProgress::Saved);
    // Only the permission bits are compared: the folder must be 0700.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // Member-function pointers let each mark be made and then read back from disk before the next
    // one.
    const struct {
        bool (Journal::*mark)(std::string&);
        JournalProgress expected;
    } steps[] = {
        {&Journal::MarkProgrammingStarted, JournalProgress::ProgrammingStarted},
        {&Journal::MarkWriteBackFinished, JournalProgress::WriteBackFinished},
        {&Journal::MarkFinished, JournalProgress::Finished},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE((journal.*step.mark)(reason)) << reason;
        EXPECT_EQ(ProgressOf(journal.CurrentPath()), step.expected);
    }

    const auto kept = JournalOnDisk(journal.CurrentPath());
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::memcmp(&kept->snapshot, &entry->snapshot, sizeof entry->snapshot), 0);
    EXPECT_EQ(kept->savedMarks, entry->savedMarks);
    // Only the state folder in the root, and one file in it: the atomic writes left no temporary
    // file behind.
    EXPECT_EQ(root.Names(), std::vector<std::string>{"state"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
}

TEST_F(JournalTest, RunsInTheSameSecondGetFilesOfTheirOwn) {
    const std::string first = Leave("WVWZZZ1KZAW000123", {2026, 12, 10, 13, 6, 3}, JournalProgress::Finished);
    const std::string second = Leave("WVWZZZ1KZAW000123", {2026, 12, 10, 13, 6, 3}, JournalProgress::Saved);
    // Same VIN and same second must still give two paths, or the second run would overwrite the
    // first.
    EXPECT_NE(first, second);
    EXPECT_EQ(ProgressOf(first), JournalProgress::Finished);
    // A VIN that is not readable text gives "unknown-vin" in the name.
    EXPECT_EQ(Leave("\xff\xff", {2026, 12, 10, 13, 6, 4}, JournalProgress::Saved),
              folder + "/20261210-130604Z-unknown-vin.journal");
}

// Only a run whose programming started can have left an ECU without its records.
TEST_F(JournalTest, FindsTheRunsThatMayHaveLostDataNewestFirst) {
    const std::string vin = "WVWZZZ1KZAW000123";
    const std::string oldest = Leave(vin, {2026, 12, 1, 9, 0, 0}, JournalProgress::ProgrammingStarted);
    Leave(vin, {2026, 12, 9, 9, 0, 0}, JournalProgress::Saved);
    Leave(vin, {2026, 12, 10, 9, 0, 0}, JournalProgress::WriteBackFinished);
    Leave(vin, {2026, 12, 10, 9, 5, 0}, JournalProgress::Finished);
    Leave(vin, {2026, 12, 10, 9, 6, 0}, JournalProgress::Superseded);
    const std::string otherSerial =
        Leave(vin, {2026, 12, 11, 9, 0, 0}, JournalProgress::ProgrammingStarted, kOtherSerial);
    const std::string blank = Leave("\xff", {2026, 12, 12, 9, 0, 0}, JournalProgress::ProgrammingStarted);

    // Only journals at ProgrammingStarted are returned, newest startedAt first: blank (Dec 12),
    // otherSerial (Dec 11), oldest (Dec 1). Identity does not filter here, so another serial and a
    // blank VIN are both offered.
    const auto found = journal.FindInterrupted(problems);
    std::vector<std::string> paths;
    for (const auto& file : found) paths.push_back(file->path);
    EXPECT_EQ(paths, (std::vector<std::string>{blank, otherSerial, oldest}));
    EXPECT_TRUE(problems.empty());
}

// Journals of this ECU at the progress named are superseded; an unknown identity (no valid VIN)
// is never this ECU, blank against blank included.
TEST_F(JournalTest, OnlyJournalsOfTheSameKnownEcuAreSuperseded) {
    const std::string vin = "WVWZZZ1KZAW000123";
    const std::string writtenBack = Leave(vin, {2026, 12, 1, 9, 0, 0}, JournalProgress::WriteBackFinished);
    const std::string otherEcu = Leave(vin, {2026, 12, 2, 9, 0, 0}, JournalProgress::WriteBackFinished, kOtherSerial);
    const std::string unfinished = Leave(vin, {2026, 12, 3, 9, 0, 0}, JournalProgress::ProgrammingStarted);
    const std::string blank = Leave("\xff", {2026, 12, 4, 9, 0, 0}, JournalProgress::WriteBackFinished);

    // The identity is VIN plus hardware serial, and only journals at a listed progress count. The
    // result is 1: otherEcu fails on its serial, unfinished on its progress, blank on its VIN.
    EXPECT_EQ(journal.Supersede({Vin(vin), kSerial}, {JournalProgress::WriteBackFinished}, problems), 1);
    EXPECT_EQ(ProgressOf(writtenBack), JournalProgress::Superseded);
    EXPECT_EQ(ProgressOf(otherEcu), JournalProgress::WriteBackFinished);
    EXPECT_EQ(ProgressOf(unfinished), JournalProgress::ProgrammingStarted);

    // A blank VIN matches nothing, even a blank journal with the same serial.
    EXPECT_EQ(journal.Supersede({Vin("\xff"), kSerial}, {JournalProgress::WriteBackFinished}, problems), 0);
    EXPECT_EQ(ProgressOf(blank), JournalProgress::WriteBackFinished);
}

// Another instance of the program, on another adapter, is still at it.
TEST_F(JournalTest, JournalOfARunStillGoingOnIsNeitherOfferedNorTouched) {
    // A second FolderStorage on the same folder stands for another instance of the program.
    FolderStorage otherInstance(folder);
    auto running = std::make_unique<Journal>(otherInstance);
    std::string reason;
    ASSERT_TRUE(running->Begin(*SampleEntry(), reason)) << reason;
    ASSERT_TRUE(running->MarkProgrammingStarted(reason)) << reason;
    const std::string path = running->CurrentPath();

    // The held journal is neither offered nor reported as a problem.
    EXPECT_TRUE(journal.FindInterrupted(problems).empty());
    EXPECT_TRUE(problems.empty());
    const auto listing = journal.List();
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(JournalListingLine(listing[0]), path + "  in use by a running update");
    JournalProblem problem;
    // Load refuses it and sets inUse; nothing is moved aside.
    EXPECT_FALSE(journal.Load(path, problem));
    EXPECT_TRUE(problem.inUse);
    EXPECT_TRUE(problem.keptAs.empty());
    EXPECT_EQ(ProgressOf(path), JournalProgress::ProgrammingStarted);
    EXPECT_TRUE(running->List()[0].usable) << "its own run lists it as it is";

    // Destroying the running Journal releases the file, so it is offered from then on.
    running.reset();
    auto found = journal.FindInterrupted(problems);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->path, path);
    // Taken by a run that writes its data back, it is in use again for every other run.
    ASSERT_EQ(journal.Hold(*found[0], reason), Journal::HoldOutcome::Held) << reason;
    Journal other(otherInstance);
    EXPECT_TRUE(other.FindInterrupted(problems).empty());
    EXPECT_TRUE(journal.MarkSuperseded(*found[0], reason)) << reason;
    // Dropping the found entry releases the hold, after which the file reads as Superseded.
    found[0].reset();
    EXPECT_EQ(ProgressOf(path), JournalProgress::Superseded);
}

// Two runs found the same journal: the first to lock it takes it; the other is told so, and once
// the first has written the data back, that the journal is no longer the one it chose.
TEST_F(JournalTest, AJournalIsHeldOnlyByOneRunAndOnlyAsItWasChosen) {
    const std::string path = Leave("WVWZZZ1KZAW000123", {2026, 12, 9, 9, 0, 0}, JournalProgress::ProgrammingStarted);
    FolderStorage secondInstance{folder};
    Journal second(secondInstance);
    // Both runs find the file before either holds it, so both lists carry the same path.
    auto first = journal.FindInterrupted(problems);
    auto late = second.FindInterrupted(problems);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(late.size(), 1u);
    std::string reason;
    ASSERT_EQ(journal.Hold(*first[0], reason), Journal::HoldOutcome::Held) << reason;
    // The lock is taken, so the late run is refused, and reason is the path followed by
    // kStorageInUse.
    EXPECT_EQ(second.Hold(*late[0], reason), Journal::HoldOutcome::InUse);
    EXPECT_EQ(reason, path + ": " + kStorageInUse);
    ASSERT_TRUE(journal.MarkSuperseded(*first[0], reason)) << reason;
    first.clear();
    // Once the file is free again, its progress is no longer ProgrammingStarted, as it was when
    // chosen, so Hold answers Changed and keeps no lock.
    EXPECT_EQ(second.Hold(*late[0], reason), Journal::HoldOutcome::Changed);
    EXPECT_FALSE(late[0]->lock) << "nothing of it is kept";
}

TEST_F(JournalTest, DamagedJournalIsKeptAsideAndNeverUsed) {
    const std::string damaged = Leave("WVWZZZ1KZAW000123", {2026, 12, 9, 9, 0, 0}, JournalProgress::Saved);
    std::string bytes = TemporaryFolder::ReadAll(damaged);
    // One flipped bit in the middle breaks the checksum.
    bytes[bytes.size() / 2] ^= 0x01;
    TemporaryFolder::WriteAll(damaged, bytes);

    const auto listing = journal.List();
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_FALSE(listing[0].usable);
    EXPECT_EQ(listing[0].problem, "its checksum does not match: the file is damaged");
    EXPECT_TRUE(std::filesystem::exists(damaged)) << "listing moves nothing";

    // FindInterrupted, unlike List, moves the file to path + ".unusable" and reports both names;
    // the kept bytes are the damaged bytes unchanged.
    EXPECT_TRUE(journal.FindInterrupted(problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, damaged);
    EXPECT_EQ(problems[0].keptAs, damaged + ".unusable");
    EXPECT_EQ(TemporaryFolder::ReadAll(problems[0].keptAs), bytes);
    EXPECT_FALSE(std::filesystem::exists(damaged));

    // A second damaged file of the same name does not overwrite the first one kept aside.
    TemporaryFolder::WriteAll(damaged, std::string("FLASH UPDATER JOURNAL\n\x00\x00", 24));
    problems.clear();
    EXPECT_TRUE(journal.FindInterrupted(problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text, "a journal format this program does not know");
    EXPECT_EQ(problems[0].keptAs, damaged + "-2.unusable");
    EXPECT_EQ(TemporaryFolder::ReadAll(damaged + ".unusable"), bytes);

    // A journal a newer version of the program wrote is not ours to move.
    TemporaryFolder::WriteAll(damaged, std::string("FLASH UPDATER JOURNAL\n\x09\x00", 24));
    problems.clear();
    EXPECT_TRUE(journal.FindInterrupted(problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text, "a journal of a newer version of this program");
    EXPECT_TRUE(problems[0].keptAs.empty());
    EXPECT_TRUE(std::filesystem::exists(damaged));
}

// A journal moved aside stays as it was moved: listed with why, never renamed again, even when
// named; a dry run moves nothing; a journal of another record layout is another version's and stays.
TEST_F(JournalTest, KeptAsideOnceListedAndLeftByADryRun) {
    const std::string damaged = Leave("WVWZZZ1KZAW000123", {2026, 12, 9, 9, 0, 0}, JournalProgress::Saved);
    std::string bytes = TemporaryFolder::ReadAll(damaged);
    bytes[bytes.size() / 2] ^= 0x01;
    TemporaryFolder::WriteAll(damaged, bytes);

    Journal dryRun(storage);
    // With WriteNothing the problem is still reported, but keptAs stays empty and the file stays
    // where it was.
    dryRun.WriteNothing();
    EXPECT_TRUE(dryRun.FindInterrupted(problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].keptAs.empty());
    EXPECT_TRUE(std::filesystem::exists(damaged)) << "a dry run moves nothing";

    problems.clear();
    journal.FindInterrupted(problems);
    ASSERT_EQ(problems.size(), 1u);
    const std::string aside = problems[0].keptAs;
    JournalProblem problem;
    // A path that already ends as a moved-aside name is refused without being renamed again.
    EXPECT_FALSE(journal.Load(aside, problem));
    EXPECT_TRUE(problem.keptAs.empty());
    EXPECT_TRUE(std::filesystem::exists(aside)) << "named, it is not moved again";

    const auto listing = journal.List();
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].path, aside);
    EXPECT_FALSE(listing[0].usable);
    // The listing prefixes the problem with "moved aside as unusable: ".
    EXPECT_EQ(listing[0].problem, "moved aside as unusable: its checksum does not match: the file is damaged");

    // The same journal as a version with another record layout wrote it.
    std::vector<uint8_t> other = EncodeJournal(*SampleEntry());
    // The offset mirrors layoutAt in FirstFormatBytes, shifted by the third format's tail, so it
    // hits the record layout id. Reseal then makes the checksum match, leaving the layout id as
    // the only difference.
    other[other.size() - 4 - kThirdFormatTail - 1 - kSavedMarkCount - 2 - sizeof(EcuDataSnapshot) - 4 - 4] ^= 0x5A;
    Reseal(other);
    const std::string otherPath = storage.PathOf("20261209-090000Z-WVWZZZ1KZAW000124.journal");
    TemporaryFolder::WriteAll(otherPath, std::string(other.begin(), other.end()));
    problems.clear();
    journal.FindInterrupted(problems);
    ASSERT_EQ(problems.size(), 1u);
    // The text names this program's own version, so the operator can tell which version cannot
    // read the file.
    EXPECT_EQ(problems[0].text, std::string("a journal of another version of this program, whose ECU records are laid "
                                            "out otherwise (version ") +
                                    FLASH_UPDATER_VERSION + ")");
    EXPECT_TRUE(problems[0].keptAs.empty());
    EXPECT_TRUE(std::filesystem::exists(otherPath));
}

// Named by the operator outside the state folder: reported, never renamed.
TEST_F(JournalTest, DamagedJournalNamedElsewhereStaysWhereItIs) {
    const std::string copy = root.File("copy.journal");
    std::string bytes = EncodeJournalText();
    bytes[bytes.size() / 2] ^= 0x01;
    TemporaryFolder::WriteAll(copy, bytes);
    JournalProblem problem;
    // Outside the state folder a damaged file is reported but never renamed, and its bytes stay as
    // written.
    EXPECT_FALSE(journal.Load(copy, problem));
    EXPECT_EQ(problem.text, "its checksum does not match: the file is damaged");
    EXPECT_TRUE(problem.keptAs.empty());
    EXPECT_EQ(TemporaryFolder::ReadAll(copy), bytes);
}

// A journal named outside the state folder that is not the user's alone may have been planted or
// changed by someone else: its data is never written into an ECU; the operator is told the way on.
TEST_F(JournalTest, NamedJournalElsewhereMustBeTheUsersAlone) {
    const std::string copy = root.File("copy.journal");
    const std::string bytes = EncodeJournalText();
    TemporaryFolder::WriteAll(copy, bytes);
    JournalProblem problem;
    // Mode 0644 lets others read but not write, and is accepted.
    ASSERT_EQ(chmod(copy.c_str(), 0644), 0);
    EXPECT_TRUE(journal.Load(copy, problem)) << problem.text;

    // May be null where no such user exists; the owner case then skips.
    const passwd* nobody = getpwnam("nobody");
    struct Case {
        mode_t mode;
        bool anotherOwner;
        std::string why;
    };
    const Case cases[] = {
        {0664, false, "other users may write it (mode 0664)"},
        {0606, false, "other users may write it (mode 0606)"},
        {0600, true, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(chmod(copy.c_str(), c.mode), 0);
        // Only root can chown a file to another user, so that case alone is skipped otherwise.
        if (c.anotherOwner && (geteuid() != 0 || !nobody)) {
            std::cout << "[ SKIPPED  ] another owner: only root can give the file away\n";
            continue;
        }
        if (c.anotherOwner) {
            ASSERT_EQ(chown(copy.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        EXPECT_FALSE(journal.Load(copy, problem));
        // Each refusal names the file, the reason and the state folder to copy it into.
        EXPECT_EQ(problem.text,
                  copy + ": " + c.why + "; to write it back, copy it into " + folder + " and resume from the copy");
        EXPECT_EQ(TemporaryFolder::ReadAll(copy), bytes);
    }
}

TEST_F(JournalTest, NamedFileThatIsNoJournalStaysWhereItIs) {
    const std::string notes = root.File("notes.txt");
    TemporaryFolder::WriteAll(notes, "not a journal");
    JournalProblem problem;
    EXPECT_FALSE(journal.Load(notes, problem));
    EXPECT_EQ(problem.text, "not a journal of this program");
    EXPECT_TRUE(problem.keptAs.empty());
    EXPECT_EQ(TemporaryFolder::ReadAll(notes), "not a journal");

    // For a missing file the problem text names the file.
    EXPECT_FALSE(journal.Load(root.File("missing.journal"), problem));
    EXPECT_NE(problem.text.find("missing.journal"), std::string::npos);
}

TEST_F(JournalTest, UnwritableFolderIsReportedAndTheRunHasNoJournal) {
    // A regular file where a parent folder should be makes the state folder impossible to create.
    TemporaryFolder::WriteAll(root.File("file"), "");
    const std::string blocked = root.File("file") + "/state";
    FolderStorage unwritable(blocked);
    Journal cannot(unwritable);
    std::string reason;
    EXPECT_FALSE(cannot.Begin(*SampleEntry(), reason));
    EXPECT_NE(reason.find(root.File("file")), std::string::npos) << reason;
    EXPECT_FALSE(cannot.Active());
    // With no journal begun, marking succeeds: there is nothing to mark.
    EXPECT_TRUE(cannot.MarkFinished(reason));
    EXPECT_TRUE(cannot.List().empty());

    FolderStorage nowhere("");
    // An empty folder name means the environment gave none.
    EXPECT_FALSE(Journal(nowhere).Begin(*SampleEntry(), reason));
    EXPECT_EQ(reason, "the environment names no folder for the program's state");

    std::filesystem::create_directory(folder);
    // Folder 0704 is refused before anything is written into it, leaving the folder empty.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::others_read);
    EXPECT_FALSE(journal.Begin(*SampleEntry(), reason));
    EXPECT_EQ(reason, folder + ": open to other users (mode 0704)");
    EXPECT_FALSE(journal.Active());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A folder others may write to may hold anything under a journal's name: no journal in it is
// read, superseded or held, and the folder is named once with what is wrong.
TEST_F(JournalTest, NoJournalIsReadFromAFolderOthersMayWrite) {
    const std::string path = Leave("WVWZZZ1KZAW000123", {2026, 12, 9, 9, 0, 0}, JournalProgress::ProgrammingStarted);
    auto found = journal.FindInterrupted(problems);
    ASSERT_EQ(found.size(), 1u);
    // The journal was found while the folder was owner-only; group write is added only afterwards.
    std::filesystem::permissions(folder, std::filesystem::perms::group_write, std::filesystem::perm_options::add);

    EXPECT_TRUE(journal.FindInterrupted(problems).empty());
    // Supersede touches nothing and reports the folder itself once, so problems ends with one
    // entry in all.
    EXPECT_EQ(journal.Supersede(found[0]->entry.header.Identity(), {JournalProgress::ProgrammingStarted}, problems), 0);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, folder);
    EXPECT_FALSE(problems[0].text.empty());
    JournalProblem problem;
    EXPECT_FALSE(journal.Load(path, problem));
    EXPECT_FALSE(problem.text.empty());
    std::string reason;
    // Hold also fails and keeps no lock; the file's progress is unchanged.
    EXPECT_EQ(journal.Hold(*found[0], reason), Journal::HoldOutcome::Failed);
    EXPECT_FALSE(found[0]->lock);
    EXPECT_EQ(ProgressOf(path), JournalProgress::ProgrammingStarted);
}

TEST_F(JournalTest, ReadOnlyFolderIsReported) {
    // The superuser writes regardless of permissions, so the refusal cannot be seen.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string reason;
    EXPECT_FALSE(journal.Begin(*SampleEntry(), reason));
    EXPECT_NE(reason.find(folder), std::string::npos) << reason;
    // A failed Begin leaves nothing beside the state folder.
    EXPECT_TRUE(root.Names() == std::vector<std::string>{"state"});
}

}  // namespace
