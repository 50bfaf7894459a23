/*
 * Drives one simulated ECU through a series of program runs for end-to-end tests. After the first
 * start, each StartProgram tears the previous dialog down as if it were killed, power-cycles the
 * simulator and builds a fresh dialog with a new Journal over the shared journal storage. The free
 * helpers build console-like journal settings and plant the journal of an interrupted run. The
 * frame count taken at each start lets wire checks look only at the current program's writes.
 */
#include "Workshop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/console/ConsoleRun.h"

JournalSettings Unattended() {
    JournalSettings settings;
    settings.unattended = true;
    return settings;
}

JournalSettings Resuming(const std::string& journalPath) {
    JournalSettings settings = Unattended();
    settings.resumeFrom = journalPath;
    return settings;
}

JournalSettings NotResuming() {
    JournalSettings settings = Unattended();
    settings.noResume = true;
    return settings;
}

std::string LeaveInterruptedJournal(Storage& storage, const JournalHeader& header, const EcuDataSnapshot& read) {
    auto entry = std::make_unique<JournalEntry>();
    entry->header = header;
    // The model code, image index, software date and start time are overwritten whatever the
    // caller's header held, so the planted journal always names image 1 and this fixed date.
    entry->header.modelCode = 0;
    entry->header.imageIndex = 1;
    entry->header.softwareDate = "Mar 14 2010";
    entry->header.startedAt = {2026, 12, 9, 8, 0, 0};
    // The ECU's history as read, and records saved whole that the ECU does not hold now: data it lacks.
    entry->snapshot = read;
    // Every record is marked as saved, and XOR with a nonzero constant changes each byte of
    // local12, so the journal holds that record in a form the ECU no longer has.
    entry->savedMarks.fill(1);
    for (uint8_t& b : entry->snapshot.local12) b = static_cast<uint8_t>(b ^ 0x5A);
    Journal earlier(storage);  // gone, like the program that wrote it
    std::string reason;
    EXPECT_TRUE(earlier.Begin(*entry, reason)) << reason;
    EXPECT_TRUE(earlier.MarkProgrammingStarted(reason)) << reason;
    // Only the path outlives earlier; its file stays behind marked as programming started, for a
    // later run to find.
    return earlier.CurrentPath();
}

Workshop::Workshop(sim::SimOptions ecu) : storage(root.File("state")), run(std::move(ecu)), journals_(storage) {}

Workshop::Workshop(sim::SimOptions ecu, Storage& stationJournals)
    : storage(root.File("state")), run(std::move(ecu)), journals_(stationJournals) {}

void Workshop::KillProgram() {
    // The dialog closes first while it still points at the journal; the pointer is cleared before
    // the Journal it points at is destroyed by the reset.
    run.dlg().OnClose();
    run.dlg().journalSettings.journal = nullptr;
    run.dlg().restoreSource.reset();
    journal.reset();
}

void Workshop::StartProgram(JournalSettings settings) {
    TestBench& b = run.bench;
    if (started_) {
        KillProgram();
        run.simulator.PowerCycle(b.clock.NowMs() * 1000);
        b.dlg = std::make_unique<CFlashDlg>(PlatformServices{b.host, b.clock, b.link, b.ports, b.system});
    }
    // Each program a few minutes after the one before, on the same day.
    b.clock.SetLocalTime(VirtualClock::CalendarTime(2026, 12, 10, 9 + programs_ / 6, 10 * (programs_ % 6), 0));
    ++programs_;
    started_ = true;
    journal.reset();  // the old program's journal goes with it
    journal = std::make_unique<Journal>(journals_);
    // A dry run must not press Proceed, so the operator's setting is kept aside and handed back by
    // the next ordinary start.
    if (dryRun_) {
        journal->WriteNothing();
        proceedAfterDryRun_ = run.pressProceed;
        run.pressProceed = false;
    } else if (proceedAfterDryRun_) {
        run.pressProceed = *proceedAfterDryRun_;
        proceedAfterDryRun_.reset();
    }
    settings.journal = journal.get();
    b.dlg->journalSettings = settings;
    // Taken before Start, so FramesAfterTheStage0Read skips every write of earlier programs on the
    // same line.
    firstFrameOfProgram_ = run.line.Writes().size();
    run.Start();
}

void Workshop::StartDryRun(JournalSettings settings) {
    dryRun_ = true;
    StartProgram(std::move(settings));
    dryRun_ = false;
}

int Workshop::ExitCode() {
    CFlashDlg& dlg = run.dlg();
    return dlg.RunEnded() ? RunExitCode(dlg.EcuStateNow(), dlg.reservations.Any()) : 1;
}

std::vector<std::string> Workshop::RecordProblems(std::vector<std::string> historyVersions,
                                                  std::vector<std::string> leftOut) {
    return ::RecordProblems(run.simulator.Report(),
                            ExpectedRecords{run.LocalTime(), std::move(historyVersions), "tester", std::move(leftOut)});
}

std::size_t Workshop::FramesAfterTheStage0Read() const {
    const std::vector<SimulatedLine::WireFrame> frames = run.line.Writes();
    std::size_t after = 0;
    bool routine09 = false;
    // The matching frame is not counted, because the count is bumped before the flag is set:
    // writes A, [x,31,09], B, C give 2. Once set, the flag stays set for the rest of the scan.
    for (std::size_t i = firstFrameOfProgram_; i < frames.size(); ++i) {
        const std::vector<uint8_t>& bytes = frames[i].bytes;
        if (routine09) ++after;
        if (bytes.size() > 2 && bytes[1] == 0x31 && bytes[2] == 0x09) routine09 = true;
    }
    return after;
}
