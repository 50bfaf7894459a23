// The dialog's use of the journal: what is saved before stage 1, and what the stage-0 read is
// offered afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "JournalSamples.h"
#include "ListedPaths.h"
#include "TemporaryFolder.h"
#include "TestBench.h"
#include "journal/JournalDescription.h"
#include "journal/JournalTexts.h"
#include "link/RequestTable.h"
#include "platform/FolderStorage.h"

namespace {

// The dialog writes through the fixture's journal. The clock's local time, 2026-12-10 14:02:09,
// becomes startedAt. ident90 holds the VIN and ident92 the hardware serial, as the first test
// reads back.
class RunJournalTest : public ::testing::Test {
protected:
    TestBench bench;
    CFlashDlg& dlg = *bench.dlg;
    ScriptedDialogHost& host = bench.host;
    TemporaryFolder root;
    FolderStorage storage{root.File("state")};
    Journal journal{storage};

    // Sets every field BeginJournal copies into the header, so each one can be checked against the
    // file.
    RunJournalTest() {
        dlg.journalSettings.journal = &journal;
        bench.clock.SetLocalTime(VirtualClock::CalendarTime(2026, 12, 10, 14, 2, 9));
        std::memcpy(dlg.ecuDataSnapshot.ident90.data(), kVin, 17);
        dlg.ecuDataSnapshot.ident92 = {0x03, 0x12, 0xAB, 0x05};
        dlg.ecuDataSnapshot.local12 = {1, 2, 3, 4, 5};
        // Marks at 0 and 77 give SnapshotIs marks that differ from all zeros.
        dlg.savedMarks[0] = 1;
        dlg.savedMarks[77] = 1;
        dlg.modelCode = 17;
        dlg.variant = 1;
        dlg.imageIndex = 5;
        std::strcpy(dlg.ecuIdentification.softwareDate, "Mar 14 2010");
        std::strcpy(dlg.ecuIdentification.softwareTime, "09:30:00");
        std::memcpy(dlg.ecuIdentification.currentVersion, "304E", 5);
    }

    // An earlier run of an ECU, left at the given progress.
    std::string Leave(std::string_view vin, JournalTime at, JournalProgress progress) {
        // SampleEntry fills the snapshot with a pattern from the VIN's first byte, so a left
        // journal's data differs from the dialog's until it is restored.
        auto entry = SampleEntry(vin, at);
        entry->header.progress = progress;
        const std::string path = storage.PathOf(std::string(vin.substr(0, 3)) + std::to_string(at.day) + ".journal");
        std::string reason;
        EXPECT_TRUE(storage.WriteAtomically(path, EncodeJournal(*entry), reason)) << reason;
        return path;
    }

    // Unlike JournalTest's helper, a file that does not decode does not fail the test here; it
    // just yields Superseded.
    static JournalProgress ProgressOf(const std::string& path) {
        const auto entry = JournalOnDisk(path);
        return entry ? entry->header.progress : JournalProgress::Superseded;
    }

    // True only when the dialog's snapshot bytes and saved marks both equal the entry's.
    bool SnapshotIs(const JournalEntry& entry) const {
        return std::memcmp(&dlg.ecuDataSnapshot, &entry.snapshot, sizeof entry.snapshot) == 0 &&
               dlg.savedMarks == entry.savedMarks;
    }

    // Keeps only boxes that ask a question, leaving out information and error boxes.
    std::vector<ScriptedDialogHost::MessageBoxCall> YesNoBoxes() const {
        std::vector<ScriptedDialogHost::MessageBoxCall> boxes;
        for (const auto& box : host.MessageBoxes())
            if (IsQuestion(box.buttons)) boxes.push_back(box);
        return boxes;
    }
};

TEST_F(RunJournalTest, BeginSavesTheSnapshotAndWhoTheEcuIs) {
    ASSERT_TRUE(dlg.BeginJournal());
    const auto saved = JournalOnDisk(journal.CurrentPath());
    ASSERT_TRUE(saved);
    const JournalHeader& h = saved->header;
    EXPECT_EQ(h.progress, JournalProgress::Saved);
    EXPECT_EQ(std::string(h.vin.begin(), h.vin.end()), kVin);
    EXPECT_EQ(h.hardwareSerial, (std::array<uint8_t, 4>{0x03, 0x12, 0xAB, 0x05}));
    EXPECT_EQ(h.modelCode, 17);
    EXPECT_EQ(h.variant, 1);
    EXPECT_EQ(h.imageIndex, 5);
    EXPECT_EQ(h.softwareDate, "Mar 14 2010");
    EXPECT_EQ(h.softwareTime, "09:30:00");
    EXPECT_EQ(h.softwareVersion, "304E");
    // The time text is the clock's local time set in the constructor.
    EXPECT_EQ(JournalTimeText(h.startedAt), "2026-12-10 14:02:09");
    EXPECT_TRUE(SnapshotIs(*saved));
    EXPECT_TRUE(host.MessageBoxes().empty());

    // True once the programming mark is on disk.
    EXPECT_TRUE(dlg.RecordProgrammingStart());
    EXPECT_EQ(ProgressOf(journal.CurrentPath()), JournalProgress::ProgrammingStarted);
    dlg.RecordJournalProgress(JournalProgress::WriteBackFinished);
    EXPECT_EQ(ProgressOf(journal.CurrentPath()), JournalProgress::WriteBackFinished);
    dlg.RecordJournalProgress(JournalProgress::Finished);
    EXPECT_EQ(ProgressOf(journal.CurrentPath()), JournalProgress::Finished);
}

// The operator decides whether to program without a saved copy; nobody decides it for an
// unattended run.
TEST_F(RunJournalTest, JournalThatCannotBeSavedStopsTheRunUnlessTheOperatorAccepts) {
    // A file where the state folder should be makes BeginJournal fail in each case.
    TemporaryFolder::WriteAll(root.File("state"), "a file where the folder should be");
    const struct {
        bool unattended;
        MessageResult answer;
        bool proceeds;
        std::size_t questions;
    } cases[] = {
        {false, MessageResult::Yes, true, 1},
        {false, MessageResult::No, false, 1},
        {true, MessageResult::Yes, false, 0},
    };
    for (const auto& c : cases) {
        // A fresh bench per case, so the boxes and runEnded of one case are not counted in the
        // next.
        TestBench other;
        other.dlg->journalSettings.journal = &journal;
        other.dlg->journalSettings.unattended = c.unattended;
        other.host.ScriptYesNoAnswer(c.answer);
        EXPECT_EQ(other.dlg->BeginJournal(), c.proceeds) << c.unattended;
        std::size_t questions = 0;
        for (const auto& box : other.host.MessageBoxes()) {
            if (box.buttons != MessageButtons::YesNo) continue;
            ++questions;
            // The question names the folder after Text::JournalFolder.
            EXPECT_NE(box.text.find(std::string(Text::JournalFolder) + root.File("state")), std::string::npos);
        }
        EXPECT_EQ(questions, c.questions);
        if (!c.proceeds) {
            // The status must start with NotProgrammedNoJournal: rfind from position 0 tests a
            // prefix.
            EXPECT_EQ(other.host.StatusText().rfind(Text::NotProgrammedNoJournal, 0), 0u) << other.host.StatusText();
            EXPECT_NE(other.host.StatusText().find(root.File("state")), std::string::npos);
            EXPECT_EQ(other.dlg->runEnded, 1);
        }
    }
}

TEST_F(RunJournalTest, OperatorIsAskedAboutAnInterruptedRunAndItsDataIsWrittenBack) {
    const std::string interrupted = Leave(kVin, {2026, 12, 9, 8, 15, 0}, JournalProgress::ProgrammingStarted);
    JournalProblem problem;
    const auto saved = journal.Load(interrupted, problem);
    ASSERT_TRUE(saved);

    // Answered No: nothing is restored and the dialog's snapshot stays as read.
    host.ScriptYesNoAnswer(MessageResult::No);
    dlg.OfferJournalRestore();
    ASSERT_EQ(YesNoBoxes().size(), 1u);
    // The journal's VIN matches the one read, so Yes is the default.
    EXPECT_EQ(YesNoBoxes()[0].buttons, MessageButtons::YesNoDefaultYes) << "this ECU's own journal";
    EXPECT_NE(YesNoBoxes()[0].text.find("VIN: WVWZZZ1KZAW000123\nHW serial: C12ab_05\nRun of: 2026-12-09 08:15:00"),
              std::string::npos)
        << YesNoBoxes()[0].text;
    EXPECT_FALSE(SnapshotIs(saved->entry));
    EXPECT_FALSE(dlg.restoreSource);

    host.ScriptYesNoAnswer(MessageResult::Yes);
    dlg.OfferJournalRestore();
    // Answered Yes: the saved snapshot and marks are copied into the dialog and the journal
    // becomes restoreSource.
    EXPECT_TRUE(SnapshotIs(saved->entry));
    ASSERT_TRUE(dlg.restoreSource);
    EXPECT_EQ(ProgressOf(interrupted), JournalProgress::ProgrammingStarted) << "kept until this run has its own";

    ASSERT_TRUE(dlg.BeginJournal());
    EXPECT_EQ(ProgressOf(interrupted), JournalProgress::ProgrammingStarted)
        << "needed until the new journal carries its programming mark";
    const auto own = JournalOnDisk(journal.CurrentPath());
    ASSERT_TRUE(own);
    EXPECT_TRUE(SnapshotIs(*own));
    // The programming mark is written when the programming session is asked for in this stage;
    // only then is the interrupted journal superseded.
    dlg.sessionStage = Stage::BaseProgramming;
    dlg.AskForProgrammingSession();
    EXPECT_EQ(ProgressOf(journal.CurrentPath()), JournalProgress::ProgrammingStarted);
    EXPECT_EQ(ProgressOf(interrupted), JournalProgress::Superseded);
}

TEST_F(RunJournalTest, UnattendedRunUsesOnlyThisEcusJournalOrTheOneNamed) {
    dlg.journalSettings.unattended = true;
    const std::string other = Leave("VF1AB000123456789", {2026, 12, 9, 8, 0, 0}, JournalProgress::ProgrammingStarted);
    // Unattended, a journal of another VIN is not used; one box names its path after
    // JournalLeftUnused.
    dlg.OfferJournalRestore();
    EXPECT_FALSE(dlg.restoreSource);
    ASSERT_EQ(host.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.MessageBoxes()[0].text, Text::JournalLeftUnused + other);

    const std::string own = Leave(kVin, {2026, 12, 8, 8, 0, 0}, JournalProgress::ProgrammingStarted);
    // This ECU's own journal is taken unattended without any question.
    dlg.OfferJournalRestore();
    ASSERT_TRUE(dlg.restoreSource);
    EXPECT_EQ(dlg.restoreSource->path, own);

    // Another ECU's journal named: refused before anything is written, both identities shown.
    std::memcpy(dlg.ecuDataSnapshot.ident90.data(), kVin, 17);  // as read, not as the restore left it
    // A journal named through resumeFrom is checked against the ECU as read; here it belongs to
    // the other VIN.
    dlg.journalSettings.resumeFrom = other;
    EXPECT_FALSE(dlg.OfferJournalRestore());
    EXPECT_FALSE(dlg.restoreSource);
    EXPECT_EQ(host.StatusText(), Text::NamedJournalOfAnotherEcu);
    EXPECT_NE(host.MessageBoxes().back().text.find("VF1AB000123456789"), std::string::npos);
    EXPECT_NE(host.MessageBoxes().back().text.find(kVin), std::string::npos);
    EXPECT_TRUE(YesNoBoxes().empty());

    // A named journal that cannot be used ends the run: no restore, no programming.
    dlg.journalSettings.resumeFrom = root.File("missing.journal");
    // A named journal that does not exist ends the run: runEnded counts 1.
    EXPECT_FALSE(dlg.OfferJournalRestore());
    EXPECT_FALSE(dlg.restoreSource);
    EXPECT_EQ(host.StatusText(), Text::NamedJournalUnusable);
    EXPECT_EQ(dlg.runEnded, 1);
}

// Named, but holding nothing the ECU lacks: refused, saying why.
TEST_F(RunJournalTest, ANamedJournalThatErasedNothingOrFinishedIsNotUsed) {
    dlg.journalSettings.unattended = true;
    const struct {
        JournalProgress progress;
        const char* why;
    } cases[] = {
        {JournalProgress::Saved, Text::JournalErasedNothing},
        {JournalProgress::WriteBackFinished, Text::JournalSuperseded},  // this ECU holds its data again
        {JournalProgress::Finished, Text::JournalFinished},
        {JournalProgress::Superseded, Text::JournalSuperseded},
    };
    // Each case gets its own day, and so its own file name.
    int day = 1;
    for (const auto& c : cases) {
        // The named journal is refused at every progress except ProgrammingStarted, and the last
        // box gives the reason.
        dlg.journalSettings.resumeFrom = Leave(kVin, {2026, 12, uint8_t(day++), 8, 0, 0}, c.progress);
        EXPECT_FALSE(dlg.OfferJournalRestore());
        EXPECT_FALSE(dlg.restoreSource);
        EXPECT_EQ(host.StatusText(), Text::NamedJournalUnusable);
        EXPECT_NE(host.MessageBoxes().back().text.find(c.why), std::string::npos) << c.why;
    }
}

// The new run's journal names the ECU as the interrupted run knew it (its VIN may read blank now)
// and keeps what this run read too; earlier runs of this ECU that erased nothing are superseded,
// the one written back once the new journal has its programming mark, and after "Finished OK"
// every earlier unfinished one. Two interrupted runs may both be this blank ECU's: the operator
// sees both and picks.
TEST_F(RunJournalTest, ARunThatWritesBackKeepsBothAndSupersedesTheOlderJournals) {
    const std::string interrupted = Leave(kVin, {2026, 12, 9, 8, 0, 0}, JournalProgress::ProgrammingStarted);
    const std::string erasedNothing = Leave(kVin, {2026, 12, 8, 8, 0, 0}, JournalProgress::Saved);
    const std::string olderInterrupted = Leave(kVin, {2026, 12, 7, 8, 0, 0}, JournalProgress::ProgrammingStarted);
    const std::string otherEcu = Leave("VF1AB000123456789", {2026, 12, 8, 9, 0, 0}, JournalProgress::Saved);
    // The ECU now reads an all-0xFF VIN, so no journal matches it by VIN.
    std::fill(dlg.ecuDataSnapshot.ident90.begin(), dlg.ecuDataSnapshot.ident90.end(), uint8_t{0xFF});
    // What this run read, kept before any restore overwrites the dialog's snapshot.
    const auto readNow = dlg.ecuDataSnapshot;

    host.ScriptYesNoAnswer(MessageResult::No);  // to the first journal offered, Yes to the next
    // After a question is shown, the next answer is set to Yes. The newer interrupted journal,
    // offered first, gets the No; olderInterrupted is taken.
    host.OnMessageBox([&](const auto& box) {
        if (IsQuestion(box.buttons)) host.ScriptYesNoAnswer(MessageResult::Yes);
    });
    ASSERT_TRUE(dlg.OfferJournalRestore());
    ASSERT_TRUE(dlg.restoreSource);
    EXPECT_EQ(dlg.restoreSource->path, olderInterrupted) << "the second one offered, as the operator picked";
    ASSERT_EQ(YesNoBoxes().size(), 2u);
    // For an ECU that reads blank, No is the default.
    EXPECT_EQ(YesNoBoxes()[0].buttons, MessageButtons::YesNo) << "No is the default for an ECU that reads blank";
    const std::string listing = host.MessageBoxes().front().text;
    for (const std::string& path : {interrupted, olderInterrupted, std::string("VIN: none readable")})
        EXPECT_NE(listing.find(path), std::string::npos) << listing;
    // A Saved journal erased nothing, so it is not among those offered.
    EXPECT_EQ(listing.find(erasedNothing), std::string::npos) << "erased nothing: not offered";

    ASSERT_TRUE(dlg.BeginJournal());
    // Begin alone supersedes nothing; the programming mark must come first.
    EXPECT_EQ(ProgressOf(olderInterrupted), JournalProgress::ProgrammingStarted);
    dlg.sessionStage = Stage::BaseProgramming;
    dlg.AskForProgrammingSession();
    const auto own = JournalOnDisk(journal.CurrentPath());
    ASSERT_TRUE(own);
    // The new header carries the chosen journal's VIN, not the blank one read.
    EXPECT_EQ(std::string(own->header.vin.begin(), own->header.vin.end()), kVin);
    ASSERT_TRUE(own->hasRecordsReadAtStart);
    EXPECT_EQ(std::memcmp(&own->recordsReadAtStart, &readNow, sizeof readNow), 0);
    // At the programming mark, this ECU's chosen journal and its Saved journal are superseded. The
    // unchosen interrupted journal stays until Finished, and the other VIN's is never touched.
    EXPECT_EQ(ProgressOf(olderInterrupted), JournalProgress::Superseded);
    EXPECT_EQ(ProgressOf(erasedNothing), JournalProgress::Superseded);
    EXPECT_EQ(ProgressOf(interrupted), JournalProgress::ProgrammingStarted);
    EXPECT_EQ(ProgressOf(otherEcu), JournalProgress::Saved);

    dlg.RecordJournalProgress(JournalProgress::Finished);
    EXPECT_EQ(ProgressOf(interrupted), JournalProgress::Superseded);
    EXPECT_EQ(ProgressOf(otherEcu), JournalProgress::Saved);
    EXPECT_EQ(ProgressOf(journal.CurrentPath()), JournalProgress::Finished);
}

// The mark that programming starts must be on the disk before the ECU is asked to erase.
TEST_F(RunJournalTest, WithoutTheProgrammingMarkTheEcuIsNotProgrammed) {
    ASSERT_TRUE(dlg.BeginJournal());
    // Swapping the folder for a file after Begin makes the programming mark impossible to write.
    std::filesystem::remove_all(root.File("state"));
    TemporaryFolder::WriteAll(root.File("state"), "a file where the folder should be");
    dlg.sessionStage = Stage::BaseProgramming;
    dlg.AskForProgrammingSession();
    // StartSession85 is not requested, so the ECU is never asked to erase.
    EXPECT_FALSE(dlg.IsPending(Row::StartSession85));
    EXPECT_EQ(host.StatusText().rfind(Text::NotProgrammedNoJournal, 0), 0u) << host.StatusText();
    EXPECT_TRUE(dlg.RunEnded());
}

TEST_F(RunJournalTest, RunCutOffAfterItsWriteBackIsSupersededAndDamageIsReported) {
    const std::string writtenBack = Leave(kVin, {2026, 12, 9, 8, 0, 0}, JournalProgress::WriteBackFinished);
    const std::string damaged = Leave(kVin, {2026, 12, 8, 8, 0, 0}, JournalProgress::Saved);
    std::string bytes = TemporaryFolder::ReadAll(damaged);
    // Flipping a bit at byte 100 breaks the checksum.
    bytes[100] ^= 0x40;
    TemporaryFolder::WriteAll(damaged, bytes);

    dlg.OfferJournalRestore();
    EXPECT_FALSE(dlg.restoreSource);
    // A WriteBackFinished journal of this ECU is superseded without a question, since the ECU
    // holds its data again.
    EXPECT_EQ(ProgressOf(writtenBack), JournalProgress::Superseded);
    EXPECT_TRUE(YesNoBoxes().empty());
    const auto boxes = host.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The only box reports the damaged file, why, and where it was kept.
    EXPECT_EQ(boxes[0].text, std::string(Text::JournalUnusable) + damaged +
                                 "\nits checksum does not match: the file is damaged\n" + Text::JournalKeptAs +
                                 damaged + ".unusable");
}

// The previous version wrote "programming started" only on the ECU's answer: its "saved" may be an
// erased ECU's data. Never superseded by a run that erased nothing; gone once the ECU is back.
TEST_F(RunJournalTest, AFirstFormatSavedJournalStaysUntilTheEcuHasItsDataBack) {
    auto earlier = SampleEntry(kVin, {2026, 12, 8, 8, 0, 0});
    earlier->header.progress = JournalProgress::Saved;
    const std::string firstFormat = root.File("state/earlier.journal");
    std::string reason;
    // Makes sure the state folder exists before the file is written into it.
    ASSERT_TRUE(storage.CheckFolder(reason)) << reason;
    const std::vector<uint8_t> bytes = FirstFormatBytes(*earlier);
    TemporaryFolder::WriteAll(firstFormat, std::string(bytes.begin(), bytes.end()));

    // noResume: no journal is restored, and the run programs with what reads now.
    dlg.journalSettings.noResume = true;  // programmed with what reads now, as the operator said
    ASSERT_TRUE(dlg.OfferJournalRestore());
    ASSERT_TRUE(dlg.BeginJournal());
    EXPECT_EQ(ProgressOf(firstFormat), JournalProgress::Saved);
    dlg.sessionStage = Stage::BaseProgramming;
    dlg.AskForProgrammingSession();
    // A first-format Saved journal survives the programming mark and is superseded only at
    // Finished.
    EXPECT_EQ(ProgressOf(firstFormat), JournalProgress::Saved);
    dlg.RecordJournalProgress(JournalProgress::Finished);
    EXPECT_EQ(ProgressOf(firstFormat), JournalProgress::Superseded);
}

// With no journal of its own (its disk full, the operator said to program anyway), a run that
// wrote an interrupted run's data back supersedes that journal once the ECU holds it again, and
// until then names it as the one to finish from.
TEST_F(RunJournalTest, ARunWithoutItsOwnJournalSupersedesTheOneItWroteBackOnlyWhenFinished) {
    const std::string interrupted = Leave(kVin, {2026, 12, 9, 8, 0, 0}, JournalProgress::ProgrammingStarted);
    dlg.journalSettings.unattended = true;
    ASSERT_TRUE(dlg.OfferJournalRestore());
    ASSERT_TRUE(dlg.restoreSource);
    dlg.sessionStage = Stage::BaseProgramming;
    // BeginJournal was never called, so the run has no journal of its own.
    dlg.AskForProgrammingSession();  // no journal of its own was begun
    // Until Finished, the restored journal is the one to resume from, and the recovery text names
    // it.
    EXPECT_EQ(dlg.JournalToResume(), interrupted);
    EXPECT_THAT(dlg.RecoveryText(), ::testing::HasSubstr("The journal that holds the ECU's data: " + interrupted));
    EXPECT_EQ(ProgressOf(interrupted), JournalProgress::ProgrammingStarted);
    dlg.RecordJournalProgress(JournalProgress::Finished);
    EXPECT_EQ(ProgressOf(interrupted), JournalProgress::Superseded);
}

TEST_F(RunJournalTest, WithoutJournalNothingIsAskedOrWritten) {
    // With no journal, the dialog asks nothing and writes nothing; the one left file stays.
    dlg.journalSettings.journal = nullptr;
    Leave(kVin, {2026, 12, 9, 8, 0, 0}, JournalProgress::Saved);
    dlg.OfferJournalRestore();
    EXPECT_TRUE(dlg.BeginJournal());
    dlg.RecordJournalProgress(JournalProgress::Finished);
    EXPECT_TRUE(host.MessageBoxes().empty());
    EXPECT_EQ(ListedPaths(storage).size(), 1u);
}

}  // namespace
