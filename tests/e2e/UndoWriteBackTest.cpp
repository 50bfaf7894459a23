// A wrong journal written back is undone: the run that wrote it back kept the records the ECU
// held before, and --undo-write-back saves them as a journal that the next run writes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ListedPaths.h"
#include "UpdateRun.h"
#include "Workshop.h"
#include "ui/console/UndoWriteBackCommand.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(UndoWriteBack, PutsBackTheRecordsTheEcuHeldBeforeAWrongWriteBack) {
    Workshop station(EcuOfModel(0, 0));
    // A stale journal of this ECU, with a record the ECU no longer holds, written back by --resume.
    station.run.pressProceed = false;
    station.StartProgram();
    ASSERT_TRUE(station.run.RunUntil([&] { return station.run.dlg().imageIndex != 0; }, 10 * 60 * 1000));
    JournalHeader header;
    header.vin = station.run.dlg().ecuDataSnapshot.ident90;
    header.hardwareSerial = station.run.dlg().ecuDataSnapshot.ident92;
    const std::string stale = LeaveInterruptedJournal(station.storage, header, station.run.dlg().ecuDataSnapshot);
    station.run.pressProceed = true;
    station.StartProgram(Resuming(stale));
    ASSERT_TRUE(station.run.RunToEnd()) << Listed(station.run.StatusTexts());
    ASSERT_EQ(station.ExitCode(), 0);
    const std::string version = station.run.simulator.Report().version;
    ASSERT_NE(station.RecordProblems({version}), std::vector<std::string>{}) << "the stale record went in";
    const std::string wroteBack = station.RunJournalPath();
    station.KillProgram();  // the program has ended, and its journal's lock with it

    Journal journal(station.storage);
    std::ostringstream out, err;
    EXPECT_EQ(UndoWriteBackCommand(journal, stale, out, err), 1) << "its run wrote nothing back";
    EXPECT_NE(err.str().find("there is no write-back to undo"), std::string::npos) << err.str();
    const std::vector<std::string> before = Sorted(ListedPaths(station.storage));
    ASSERT_EQ(UndoWriteBackCommand(journal, wroteBack, out, err), 0) << err.str();
    std::vector<std::string> added;
    const std::vector<std::string> after = Sorted(ListedPaths(station.storage));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(out.str().find("--resume " + added.front()), std::string::npos) << out.str();

    station.StartProgram(Resuming(added.front()));
    ASSERT_TRUE(station.run.RunToEnd()) << Listed(station.run.StatusTexts());
    ASSERT_EQ(station.ExitCode(), 0);
    // Every record as before the wrong write-back, the history too: the run that undid it adds
    // its own entry to the history the ECU held then.
    EXPECT_EQ(station.RecordProblems({version}), std::vector<std::string>{});
}

}  // namespace
