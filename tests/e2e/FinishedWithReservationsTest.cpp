// Runs that end "Finished OK" with something the operator or a station must know: an area the ECU
// did not let the run verify, a journal mark that failed, records the ECU refused to take back.
// Each is told (the exit code, the closing words, the report), never passed off as plain success.
#include <gtest/gtest.h>

#include <algorithm>

#include "StationStorage.h"
#include "UpdateRun.h"
#include "Workshop.h"
#include "app/GuidanceTexts.h"
#include "app/RecoveryText.h"
#include "app/Texts.h"
#include "ui/console/RunReport.h"

namespace {

constexpr int kExitWithReservations = 4;

bool Says(const std::string& words, const std::string& part) { return words.find(part) != std::string::npos; }

uint32_t AddressOf(const SimulatedLine::WireFrame& frame) {
    return uint32_t{frame.bytes[2]} << 16 | uint32_t{frame.bytes[3]} << 8 | frame.bytes[4];
}

// Read as bytes: the program that wrote it holds it still.
JournalEntry EntryOnDisk(const std::string& path) {
    const std::string text = TemporaryFolder::ReadAll(path);
    JournalEntry entry;
    EXPECT_EQ(DecodeJournal({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, entry),
              JournalDecodeResult::Ok);
    return entry;
}

// Runs the program on the station's ECU to its end; a fatal failure unless it says "Finished OK".
void RunToFinishedOk(Workshop& station, JournalSettings settings) {
    station.StartProgram(std::move(settings));
    ASSERT_TRUE(station.run.RunToEnd()) << Listed(station.run.StatusTexts());
    ASSERT_EQ(station.run.StatusTexts().back(), Text::FinishedOk) << Listed(station.run.StatusTexts());
}

TEST(FinishedWithReservations, ChecksumsTheEcuWillNotReportLeaveBothAreasUnverified) {
    sim::SimOptions ecu = EcuOfModel(0, 0);
    AddFault(ecu, "unsupported=11@2183");
    Workshop station(ecu);
    ASSERT_NO_FATAL_FAILURE(RunToFinishedOk(station, Unattended()));
    EXPECT_EQ(station.ExitCode(), kExitWithReservations);
    const CFlashDlg& dlg = station.run.dlg();
    EXPECT_EQ(dlg.ClosingWords(false), std::string(Text::BaseNotVerified) + "\n" + Text::UpperNotVerified);

    // Passed over, the base check leads on as its reply does: no reset of its own, and the
    // restore and the upper area at the high speed the check was asked at.
    EXPECT_EQ(station.run.FramesStartingWith({0x11, 0x01}).size(), 2u) << "one reset after each area";
    std::size_t upperWrites = 0;
    for (const auto& frame : station.run.FramesStartingWith({0x3D})) {
        if (AddressOf(frame) < 0x20000) continue;
        ++upperWrites;
        EXPECT_EQ(frame.baud, 38400u) << "upper tag at " << std::hex << AddressOf(frame);
    }
    EXPECT_GT(upperWrites, 0u);

    const sim::EcuReport report = station.run.simulator.Report();
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();
    EXPECT_EQ(station.RecordProblems({report.version}), std::vector<std::string>{});
    EXPECT_EQ(station.Journals().at(0).header.progress, JournalProgress::Finished);

    const RunReport described = DescribeRun(dlg, Text::FinishedOk, kExitWithReservations);
    EXPECT_EQ(described.baseVerified, false);
    EXPECT_EQ(described.upperVerified, false);
    EXPECT_FALSE(described.baseChecksum);
    EXPECT_FALSE(described.resumeCommand);

    // A window's timer tells it once, in a box of its own.
    for (int tick = 0; tick < 2; ++tick) station.run.dlg().TellRunEnd();
    const auto boxes = station.run.host().MessageBoxes();
    const auto told = std::count_if(boxes.begin(), boxes.end(), [](const auto& box) {
        return box.caption == Text::ReservationsCaption && Says(box.text, Text::UpperNotVerified);
    });
    EXPECT_EQ(told, 1);
}

// The ECU holds its data and this update; only the journal lags: it is named, and it still says
// "programming started" on disk, so a later run asks before it writes that data back.
TEST(FinishedWithReservations, JournalMarksThatFailAfterTheProgrammingMarkAreTold) {
    TemporaryFolder station;
    StationStorage disk(station.File("state"));
    disk.writesLeft = 2;  // the journal, then its programming mark
    Workshop shop(EcuOfModel(0, 0), disk);
    ASSERT_NO_FATAL_FAILURE(RunToFinishedOk(shop, Unattended()));
    EXPECT_EQ(shop.ExitCode(), kExitWithReservations);

    const CFlashDlg& dlg = shop.run.dlg();
    const std::string path = dlg.JournalPath();
    ASSERT_TRUE(dlg.reservations.journalMark);
    EXPECT_EQ(dlg.reservations.journalMark->mark, JournalProgress::Finished);
    EXPECT_EQ(dlg.reservations.journalMark->onDisk, JournalProgress::ProgrammingStarted);
    EXPECT_EQ(dlg.reservations.journalMark->journalPath, path);
    EXPECT_EQ(dlg.ClosingWords(false), std::string(Text::JournalNotMarked) + "No space left on device): " + path +
                                           " still says 'programming started'.\n" + Text::EcuHoldsItsData);
    EXPECT_EQ(dlg.JournalToResume(), "") << "the ECU lacks nothing";

    const auto journals = shop.Journals();
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(journals[0].path, path);
    EXPECT_EQ(journals[0].header.progress, JournalProgress::ProgrammingStarted);
    const sim::EcuReport report = shop.run.simulator.Report();
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();
    EXPECT_EQ(shop.RecordProblems({report.version}), std::vector<std::string>{});

    const RunReport described = DescribeRun(dlg, Text::FinishedOk, kExitWithReservations);
    ASSERT_TRUE(described.journalMarkFailed);
    EXPECT_EQ(described.journalMarkFailed->mark, "finished");
    EXPECT_EQ(described.journalMarkFailed->reason, "No space left on device");
    EXPECT_EQ(described.baseVerified, true);
    EXPECT_EQ(described.upperVerified, true);
}

// The ECU refuses to take back record 21 1C: the rest is written, the journal keeps the record
// for --resume, and a run from it writes the record once the ECU takes it.
TEST(FinishedWithReservations, ARecordTheEcuRefusedStaysInTheJournalUntilARunWritesItBack) {
    sim::SimOptions ecu = EcuOfModel(0, 0);
    AddFault(ecu, "nrc=31@3B1C,always");
    Workshop station(ecu);
    ASSERT_NO_FATAL_FAILURE(RunToFinishedOk(station, Unattended()));
    EXPECT_EQ(station.ExitCode(), kExitWithReservations);

    const CFlashDlg& dlg = station.run.dlg();
    const std::string path = station.RunJournalPath();
    EXPECT_EQ(RecordNames(dlg.reservations.notWrittenBack), std::vector<std::string>{"21 1C"});
    EXPECT_EQ(dlg.JournalToResume(), path);
    const std::string words = dlg.ClosingWords(false);
    EXPECT_TRUE(Says(words, std::string(Text::RecordsRefused) + "21 1C.")) << words;
    EXPECT_TRUE(Says(words, std::string(Text::RecordsKeptIn) + path)) << words;
    EXPECT_TRUE(Says(words, ResumeCommandFor(path))) << words;

    const JournalEntry journal = EntryOnDisk(path);
    EXPECT_EQ(journal.header.progress, JournalProgress::WriteBackIncomplete);
    EXPECT_EQ(RecordNames(journal.notWrittenBack), std::vector<std::string>{"21 1C"});
    EXPECT_EQ(std::count(journal.notWrittenBack.begin(), journal.notWrittenBack.end(), 1), 1);

    sim::EcuReport report = station.run.simulator.Report();
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();
    // 21 1C holds what the base's erase left: the ECU refused every write of it.
    EXPECT_EQ(station.RecordProblems({report.version}, {"21 1C"}), std::vector<std::string>{});
    const auto refused = std::find_if(report.changedRecords.begin(), report.changedRecords.end(),
                                      [](const auto& r) { return r.record == "21 1C"; });
    EXPECT_NE(refused, report.changedRecords.end()) << "21 1C is not as the run found it";

    const RunReport described = DescribeRun(dlg, Text::FinishedOk, kExitWithReservations);
    EXPECT_EQ(described.recordsNotWrittenBack, std::vector<std::string>{"21 1C"});
    EXPECT_EQ(described.resumeCommand, ResumeCommandFor(path));

    station.run.simulator.ReplaceFaults({});
    ASSERT_NO_FATAL_FAILURE(RunToFinishedOk(station, Resuming(path)));
    EXPECT_EQ(station.ExitCode(), 0);
    EXPECT_EQ(station.run.dlg().ClosingWords(false), "");
    report = station.run.simulator.Report();
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();
    // The history goes back as the journal saved it, before the first run's entry, with this
    // run's entry added: one update of this version on record.
    EXPECT_EQ(station.RecordProblems({report.version}), std::vector<std::string>{});
    EXPECT_EQ(EntryOnDisk(path).header.progress, JournalProgress::Superseded);
}

}  // namespace
