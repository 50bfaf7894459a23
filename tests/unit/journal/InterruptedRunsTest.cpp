// The journals as the operator's recovery sees them: whether an update was cut off while
// programming, and the path of the run's own journal in the recovery text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "JournalSamples.h"
#include "ListedPaths.h"
#include "TemporaryFolder.h"
#include "TestBench.h"
#include "journal/InterruptedRuns.h"
#include "platform/FolderStorage.h"

namespace {

TEST(InterruptedRuns, OnlyAJournalWhoseProgrammingStartedAndNeverEndedCounts) {
    const std::pair<JournalProgress, bool> cases[] = {
        {JournalProgress::Saved, false},
        {JournalProgress::ProgrammingStarted, true},
        {JournalProgress::WriteBackFinished, false},
        {JournalProgress::Finished, false},
        {JournalProgress::Superseded, false},
    };
    // Each progress gets a new folder and journal, so no earlier case's file is seen.
    for (const auto& [progress, interrupted] : cases) {
        TemporaryFolder root;
        FolderStorage storage(root.File("state"));
        Journal journal(storage);
        EXPECT_FALSE(AnyRunInterruptedWhileProgramming(journal)) << "no folder yet";
        auto entry = SampleEntry();
        entry->header.progress = progress;
        std::string reason;
        ASSERT_TRUE(storage.WriteAtomically(storage.PathOf("run.journal"), EncodeJournal(*entry), reason)) << reason;
        // A file that does not decode sits beside the real journal; the scan must pass over it,
        // neither counting it nor failing.
        TemporaryFolder::WriteAll(root.File("state/damaged.journal"), "not a journal");
        EXPECT_EQ(AnyRunInterruptedWhileProgramming(journal), interrupted) << ProgressName(progress);
        // Both files are still listed afterwards, so the check only reads the folder.
        EXPECT_EQ(ListedPaths(storage).size(), 2u) << "nothing was touched";
    }
}

TEST(InterruptedRuns, TheRecoveryTextNamesTheRunsOwnJournal) {
    TestBench bench;
    TemporaryFolder root;
    FolderStorage storage(root.File("state"));
    Journal journal(storage);
    bench.dlg->journalSettings.journal = &journal;
    // The path stays empty until BeginJournal has written the run's journal.
    EXPECT_EQ(bench.dlg->JournalPath(), "") << "before the journal is written";
    ASSERT_TRUE(bench.dlg->BeginJournal());
    EXPECT_EQ(bench.dlg->JournalPath(), journal.CurrentPath());
    EXPECT_EQ(bench.dlg->JournalToResume(), "") << "before its programming mark it holds nothing the ECU lacks";
    // Setting the stage to base programming and asking for the session goes past the programming
    // mark. From then on, the recovery text carries the resume command with this journal's own
    // path.
    bench.dlg->sessionStage = Stage::BaseProgramming;
    bench.dlg->AskForProgrammingSession();
    EXPECT_THAT(bench.dlg->RecoveryText(), ::testing::HasSubstr("flash-updater-cli --resume " + journal.CurrentPath()));
}

}  // namespace
