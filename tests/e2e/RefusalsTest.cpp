// Refusals from the ECU, injected by the simulator, and how the run goes on or ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordCheck.h"
#include "UpdateRun.h"
#include "VirtualUpdateBench.h"
#include "app/Texts.h"

namespace {

struct RefusalCase {
    const char* what;
    std::vector<std::string> faults;
    int keyVariant;
    std::vector<std::string> texts;  // in this order, the last one final
    // Records the run could not read or write back: the ECU refused them.
    std::vector<std::string> notRestored = {};
    bool historyWritten = true;
    bool noHistory = false;  // an ECU without identifier 0x69
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, SteerTheRunToItsEnd) {
    const RefusalCase& c = GetParam();
    sim::SimOptions ecu = EcuOfModel(0, 0);
    ecu.keyVariant = c.keyVariant;
    ecu.noHistory = c.noHistory;
    for (const std::string& rule : c.faults) AddFault(ecu, rule);
    VirtualUpdateBench run(ecu);
    run.Start();
    ASSERT_TRUE(run.RunToEnd()) << Listed(run.StatusTexts());
    const std::vector<std::string> texts = run.StatusTexts();
    EXPECT_EQ(texts.back(), c.texts.back()) << Listed(texts);
    EXPECT_TRUE(InOrder(texts, c.texts)) << Listed(texts);

    const sim::EcuReport report = run.simulator.Report();
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();
    if (c.texts.back() == Text::FinishedOk) {
        ExpectedRecords expected{run.LocalTime(), {}, "tester", c.notRestored};
        if (c.historyWritten) expected.historyVersions = {report.version};
        EXPECT_EQ(RecordProblems(report, expected), std::vector<std::string>{});
    }
    // Only an ECU said to want its resets by hand gets the operator asked for one, and then every
    // reset of the run is the operator's: no reset request goes out.
    const bool manualResets = std::find(c.texts.begin(), c.texts.end(), Text::ManualReset) != c.texts.end();
    const auto& boxes = run.host().MessageBoxes();
    const auto resetBoxes =
        std::count_if(boxes.begin(), boxes.end(), [](const auto& box) { return box.text == Text::ResetEcuFirst; });
    if (manualResets) {
        EXPECT_EQ(run.FramesStartingWith({0x11, 0x01}).size(), 0u) << Listed(texts);
        if (texts.back() == Text::FinishedOk) {
            EXPECT_EQ(resetBoxes, 2) << Listed(texts);  // after each area
        }
    } else {
        EXPECT_EQ(resetBoxes, 0) << Listed(texts);
    }
    // The history goes out twice at most (stage 3 and stage 6), ten blocks each: never for ever.
    EXPECT_LE(run.FramesStartingWith({0x3B, 0x69}).size(), 20u);
    // Ended means ended: nothing more goes on the wire.
    const size_t frames = run.line.Writes().size();
    run.RunFor(10000);
    EXPECT_EQ(run.line.Writes().size(), frames) << Listed(run.StatusTexts());
}

const std::string kPreloaded = "Pre-loaded with K410";

INSTANTIATE_TEST_SUITE_P(
    , Refusals,
    ::testing::Values(
        RefusalCase{"OptionalIdentificationReadsSkipped",
                    {"unsupported=12@1A4F", "unsupported=11@1A99"},
                    1,
                    {kPreloaded, Text::FinishedOk},
                    {"1A 4F", "1A 99"}},
        RefusalCase{
            "Read3ASkippedTo61ThenOnWith65", {"unsupported=11@213A"}, 1, {kPreloaded, Text::FinishedOk}, {"21 3A"}},
        RefusalCase{"ReadBESkippedToRoutine09", {"unsupported=12@21BE"}, 1, {kPreloaded, Text::FinishedOk}, {"21 BE"}},
        RefusalCase{"BusyRepeatsAndWaits",
                    {"nrc=21@2160,count=2", "nrc=23@3104,count=2", "nrc=37@2705,count=1"},
                    1,
                    {"Waiting...", kPreloaded, Text::FinishedOk}},
        RefusalCase{"B810OutOfRangeSkipped", {"nrc=31@21B810,always"}, 1, {kPreloaded, Text::FinishedOk}, {"21 B8 10"}},
        RefusalCase{"AReadOutOfRangeMeansManualResets",
                    {"nrc=31@2115,always"},
                    1,
                    {Text::ManualReset, kPreloaded, Text::ResettingEcu, Text::FinishedOk},
                    {"21 15"}},
        RefusalCase{"HistoryWriteOutOfRange",
                    {"nrc=31@3B69,always"},
                    1,
                    {Text::WritingEcuData, Text::FinishedOk},
                    {"21 69"},
                    false},
        RefusalCase{"AnEcuWithoutTheHistory", {}, 1, {Text::WritingEcuData, Text::FinishedOk}, {}, false, true},
        RefusalCase{"ARestoreWriteOutOfRangeIsLeftOut",
                    {"nrc=31@3B1C,always"},
                    1,
                    {Text::WritingEcuData, Text::FinishedOk},
                    {"21 1C"}},
        RefusalCase{"SecondKeyVariantAccepted", {}, 2, {kPreloaded, Text::FinishedOk}},
        RefusalCase{"BothKeyVariantsRejected", {"nrc=35@2706,count=2"}, 1, {Text::InvalidKey}},
        RefusalCase{"Level7KeyRejected", {"nrc=35@2708"}, 1, {kPreloaded, Text::InvalidKey}},
        RefusalCase{"ConditionsNotCorrectForTheWrite", {"nrc=22@3D"}, 1, {kPreloaded, Text::ConditionsNotCorrect}},
        RefusalCase{"StopSessionRefusedBaseCheckedBeforeTheReset",
                    {"nrc=80@20,count=1"},
                    1,
                    {"Writing (Base) - 0%", Text::ResettingEcu, Text::FinishedOk}},
        RefusalCase{"BaseChecksumNeverAnswered", {"nrc=80@218300,always"}, 1, {Text::ResettingEcu, Text::FinishedOk}},
        RefusalCase{
            "UpperChecksumNeverAnswered", {"nrc=80@218301,always"}, 1, {"Writing (Upper) - 0%", Text::FinishedOk}},
        RefusalCase{"IdentificationReadOutOfRangeSkipped",
                    {"nrc=31@1A4F,always"},
                    1,
                    {kPreloaded, Text::FinishedOk},
                    {"1A 4F"}},
        // The version read after the base only feeds the history entry: without it the history is
        // written back as it was, without an entry for this update.
        RefusalCase{"HistoryVersionOutOfRangeAfterTheBase",
                    {"nrc=31@2164,nth=2"},
                    1,
                    {Text::WritingEcuData, Text::FinishedOk},
                    {},
                    false},
        RefusalCase{
            "HistoryVersionOutOfRangeAtTheEnd", {"nrc=31@2164,nth=3"}, 1, {Text::WritingEcuData, Text::FinishedOk}},
        RefusalCase{"HistoryVersionNeverGiven",
                    {"unsupported=11@2164,nth=2"},
                    1,
                    {Text::WritingEcuData, Text::FinishedOk},
                    {},
                    false},
        RefusalCase{"ChecksumsUnsupported", {"unsupported=12@2183"}, 1, {Text::ResettingEcu, Text::FinishedOk}},
        RefusalCase{"ClearingDiagnosticsUnsupported", {"unsupported=11@140000"}, 1, {kPreloaded, Text::FinishedOk}},
        // The final answer after "response pending" says busy: the write goes out again.
        RefusalCase{"BusyAfterPendingWrite",
                    {"nrc=78@3D,nth=5", "nrc=21@3D,nth=5"},
                    1,
                    {"Writing (Base) - 0%", Text::FinishedOk}},
        RefusalCase{"NotCompleteAfterPendingWrite",
                    {"nrc=78@3D,nth=8", "nrc=23@3D,nth=8"},
                    1,
                    {"Writing (Base) - 0%", Text::FinishedOk}},
        RefusalCase{"WaitAfterPendingWrite",
                    {"nrc=78@3D,nth=9", "nrc=37@3D,nth=9"},
                    1,
                    {"Writing (Base) - 0%", Text::Waiting, Text::FinishedOk}},
        // Nobody may be there to reset the ECU by hand: the run ends rather than asking.
        RefusalCase{"ResetByServiceUnsupported", {"unsupported=11@1101"}, 1, {kPreloaded, Text::CanNowExit}},
        RefusalCase{"DateUnsupported", {"unsupported=11@2160"}, 1, {Text::CanNowExit}},
        RefusalCase{"RoutineOutOfRange", {"nrc=31@310D,always"}, 1, {kPreloaded, Text::CanNowExit}},
        RefusalCase{"UnexpectedCodeInStage0", {"nrc=10@2161"}, 1, {Text::CanNowExit}},
        RefusalCase{"UnexpectedCodeInStage1", {"nrc=81@3D,nth=5"}, 1, {"Writing (Base) - 0%", Text::CanNowExit}}),
    [](const auto& info) { return std::string(info.param.what); });

// While the ECU erases, a frame that answers nothing (of a service of no answer, or a refusal
// naming another service) must not end the wait for the erase's own answer.
class StrayFrameDuringTheErase : public ::testing::TestWithParam<const char*> {};

TEST_P(StrayFrameDuringTheErase, IsDroppedAndTheUpdateFinishes) {
    sim::SimOptions ecu = EcuOfModel(0, 0);
    AddFault(ecu, GetParam());
    VirtualUpdateBench run(ecu);
    run.Start();
    ASSERT_TRUE(run.RunToEnd()) << Listed(run.StatusTexts());
    EXPECT_EQ(run.host().StatusText(), Text::FinishedOk) << Listed(run.StatusTexts());
    const sim::EcuReport report = run.simulator.Report();
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();
    uint32_t dropped = 0;
    for (const auto& count : run.dlg().droppedResponses) dropped += count;
    EXPECT_EQ(dropped, 2u) << "one stray frame in each erase, each dropped by the gate";
    EXPECT_EQ(RecordProblems(report, {run.LocalTime(), {report.version}, "tester", {}}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(, StrayFrameDuringTheErase,
                         ::testing::Values("stray@3D,always", "stray=A500@3D,always", "stray=7F3112@3D,always"),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A history read refused part-way: the blocks after the refusal were never read, and the zeros
// standing for them are not the ECU's. The blocks read go back with this run's entry (in the first
// free slot, block 2) and the emptied entry after it; no later block is ever written.
TEST(PartlyReadHistory, GoesBackOnlyWhereItWasRead) {
    sim::SimOptions ecu = EcuOfModel(0, 0);
    AddFault(ecu, "unsupported=12@216902");
    VirtualUpdateBench run(ecu);
    run.Start();
    ASSERT_TRUE(run.RunToEnd()) << Listed(run.StatusTexts());
    EXPECT_EQ(run.StatusTexts().back(), Text::FinishedOk) << Listed(run.StatusTexts());

    std::vector<int> blocksWritten;
    for (const auto& frame : run.FramesStartingWith({0x3B, 0x69})) blocksWritten.push_back(frame.bytes[3]);
    EXPECT_EQ(blocksWritten, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));  // stage 3, then stage 6

    const sim::EcuReport report = run.simulator.Report();
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();
    // Every other record as the run found it (21 17 and 21 33 repaired); the history's four
    // written blocks are compared below, and its blocks 4 to 9 hold what the base's erase left:
    // they were never read, so no run could give them back.
    ExpectedRecords expected{run.LocalTime(), {}, "tester", {"21 69"}};
    EXPECT_EQ(RecordProblems(report, expected), std::vector<std::string>{});
    const auto history = std::find_if(report.changedRecords.begin(), report.changedRecords.end(),
                                      [](const auto& r) { return r.record == "21 69"; });
    ASSERT_NE(history, report.changedRecords.end());
    const std::vector<uint8_t>& before = history->atStart;
    const std::vector<uint8_t>& now = history->now;
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 32, now.begin())) << "entries 0 and 1 as they were";
    EXPECT_TRUE(now[32] >= 0x01 && now[32] <= 0x31) << "entry 2 is this run's, dated";
    EXPECT_EQ(std::string(now.begin() + 35, now.begin() + 39), report.version) << "with the version now running";
    EXPECT_TRUE(std::all_of(now.begin() + 48, now.begin() + 64, [](uint8_t b) { return b == 0; }))
        << "entry 3 emptied after it";
}

}  // namespace
