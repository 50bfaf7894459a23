// Which journal a run uses, by who the ECU is and who the journal says it was, for every way the
// program can be run: offered, used or refused, and when refused nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TemporaryFolder.h"
#include "UpdateRun.h"
#include "Workshop.h"
#include "journal/JournalTexts.h"

namespace {

// The VIN of another ECU, 17 characters; the journal's VIN is overwritten with exactly these 17
// bytes so that the journal names an ECU other than the one on the bench.
constexpr const char* kOtherVin = "VF1AB000123456789";

// Whose journal the first run leaves: the bench ECU's own identity, this other VIN, or a VIN of
// all 0xFF bytes, which these cases treat as an ECU not known.
enum class JournalOf { TheEcu, AnotherEcu, UnknownEcu };
// AskedYes and AskedNo run attended, with the scripted answer to any question; the other three are
// unattended, UnattendedResume naming the left journal with resumeFrom and NoResume setting
// noResume.
enum class Mode { AskedYes, AskedNo, Unattended, UnattendedResume, NoResume };
// Used: restoreSource is the left journal and the run goes on; NotUsed: no restore source and the
// run goes on; Refused: the run ends with exit code 1 and sends no frame after the stage 0 read.
enum class Outcome { Used, NotUsed, Refused };

// ecuKnown false gives the ECU an empty start VIN; asked is whether the second run shows any
// question box.
struct ChoiceCase {
    const char* name;
    bool ecuKnown;
    JournalOf journal;
    Mode mode;
    bool asked;
    Outcome outcome;
};

class JournalChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The image chosen ("Proceed ->" waits for the operator), or the run ended.
bool ReadyOrEnded(Workshop& station) { return station.run.dlg().RunEnded() || station.run.dlg().imageIndex != 0; }

// A run reads who the ECU is; an interrupted update's journal is left of the ECU named.
std::string LeaveJournalOf(Workshop& station, JournalOf journal) {
    // With Proceed not pressed the first run stops at the image choice, before programming, so its
    // snapshot gives both the identity and the data of the journal left.
    station.run.pressProceed = false;
    station.StartProgram();
    EXPECT_TRUE(station.run.RunUntil([&] { return ReadyOrEnded(station); }, 10 * 60 * 1000));
    JournalHeader interrupted;
    // The header takes identifier 90 as the VIN and identifier 92 as the hardware serial; only the
    // VIN is changed below, so the serial always stays this ECU's.
    interrupted.vin = station.run.dlg().ecuDataSnapshot.ident90;
    interrupted.hardwareSerial = station.run.dlg().ecuDataSnapshot.ident92;
    if (journal == JournalOf::AnotherEcu) std::memcpy(interrupted.vin.data(), kOtherVin, 17);
    if (journal == JournalOf::UnknownEcu) interrupted.vin.fill(0xFF);
    return LeaveInterruptedJournal(station.storage, interrupted, station.run.dlg().ecuDataSnapshot);
}

// The next run, as the mode runs it, up to the image chosen or its end.
void RunAgain(Workshop& station, Mode mode, const std::string& path) {
    JournalSettings settings;
    // NoResume is also unattended, so in three of the five modes the program gets no chance to
    // ask.
    settings.unattended = mode == Mode::Unattended || mode == Mode::UnattendedResume || mode == Mode::NoResume;
    if (mode == Mode::UnattendedResume) settings.resumeFrom = path;
    settings.noResume = mode == Mode::NoResume;
    // The answer is scripted in every mode; it matters only in a run that asks.
    station.run.host().ScriptYesNoAnswer(mode == Mode::AskedYes ? MessageResult::Yes : MessageResult::No);
    station.StartProgram(settings);
    EXPECT_TRUE(station.run.RunUntil([&] { return ReadyOrEnded(station); }, 10 * 60 * 1000));
}

TEST_P(JournalChoice, FollowsWhoTheEcuIs) {
    const ChoiceCase& c = GetParam();
    sim::SimOptions ecu = EcuOfModel(0, 0);
    // Every EcuUnknown case leaves an AnotherEcu journal, so the journal carries kOtherVin while
    // the ECU itself reports no VIN.
    if (!c.ecuKnown) SetStartVin(ecu, "");
    Workshop station(ecu);
    const std::string path = LeaveJournalOf(station, c.journal);
    // The first run's boxes are counted here and skipped below, so only the second run's questions
    // decide asked.
    const std::size_t boxesBefore = station.run.host().MessageBoxes().size();
    RunAgain(station, c.mode, path);

    const auto boxes = station.run.host().MessageBoxes();
    const bool asked = std::any_of(boxes.begin() + static_cast<long>(boxesBefore), boxes.end(),
                                   [](const auto& box) { return IsQuestion(box.buttons); });
    EXPECT_EQ(asked, c.asked);
    switch (c.outcome) {
    case Outcome::Used:
        // ASSERT rather than EXPECT, because the next line dereferences restoreSource.
        ASSERT_TRUE(station.run.dlg().restoreSource);
        EXPECT_EQ(station.run.dlg().restoreSource->path, path);
        EXPECT_FALSE(station.run.dlg().RunEnded());
        break;
    case Outcome::NotUsed:
        EXPECT_FALSE(station.run.dlg().restoreSource);
        // On failure the status text shows why the run ended.
        EXPECT_FALSE(station.run.dlg().RunEnded()) << station.run.host().StatusText();
        break;
    case Outcome::Refused:
        EXPECT_FALSE(station.run.dlg().restoreSource);
        EXPECT_EQ(station.ExitCode(), 1);
        EXPECT_TRUE(station.run.dlg().RunEnded());
        // Zero frames after the stage 0 read is the proof that a refused run wrote nothing to the
        // ECU.
        EXPECT_EQ(station.FramesAfterTheStage0Read(), 0u);
        break;
    }
}

// A journal named by this ECU that cannot be read (here one larger than any journal; a disk
// failing on it, or on the folder, is the same) may hold the ECU's data: the run stops before
// anything is written, asked or not, and leaves the file; the operator's --no-resume goes on.
TEST(JournalChoiceUnread, StopsTheRunUnlessTheOperatorSaysThereIsNoJournal) {
    // SCOPED_TRACE reports the mode as its enum value: 0 for AskedYes, 2 for Unattended, 4 for
    // NoResume.
    for (const Mode mode : {Mode::AskedYes, Mode::Unattended, Mode::NoResume}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Workshop station(EcuOfModel(0, 0));
        const std::string path = LeaveJournalOf(station, JournalOf::TheEcu);
        // One byte over the largest journal size, so the read fails; with a limit of N bytes the
        // file holds N+1 'x' characters.
        const std::string unreadable(kMaxJournalFileSize + 1, 'x');
        TemporaryFolder::WriteAll(path, unreadable);
        const std::size_t boxesBefore = station.run.host().MessageBoxes().size();
        RunAgain(station, mode, path);

        // The unread file must remain byte for byte in every mode, including NoResume.
        EXPECT_EQ(TemporaryFolder::ReadAll(path), unreadable);
        // The operator's --no-resume overrides the unread journal: the run goes on, and the stop
        // checks below do not apply.
        if (mode == Mode::NoResume) {
            EXPECT_FALSE(station.run.dlg().RunEnded()) << station.run.host().StatusText();
            continue;
        }
        // Otherwise the run stops with this status, exit code 1 and no frame after the stage 0
        // read, whether or not it was attended.
        EXPECT_EQ(station.run.host().StatusText(), Text::NotProgrammedJournalUnread);
        EXPECT_EQ(station.ExitCode(), 1);
        EXPECT_EQ(station.FramesAfterTheStage0Read(), 0u);
        const auto boxes = station.run.host().MessageBoxes();
        // One of the second run's boxes must start with the unread-journal text and contain the
        // path, so the operator knows which file holds the data.
        EXPECT_TRUE(std::any_of(boxes.begin() + static_cast<long>(boxesBefore), boxes.end(), [&](const auto& box) {
            return box.text.starts_with(Text::JournalOfThisEcuUnread) && box.text.find(path) != std::string::npos;
        }));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, JournalChoice, ::testing::Values(
    ChoiceCase{"Same_AskedYes",                true,  JournalOf::TheEcu,     Mode::AskedYes,         true,  Outcome::Used},
    ChoiceCase{"Same_AskedNo",                 true,  JournalOf::TheEcu,     Mode::AskedNo,          true,  Outcome::NotUsed},
    ChoiceCase{"Same_Unattended",              true,  JournalOf::TheEcu,     Mode::Unattended,       false, Outcome::Used},
    ChoiceCase{"Same_Resume",                  true,  JournalOf::TheEcu,     Mode::UnattendedResume, false, Outcome::Used},
    ChoiceCase{"Same_NoResume",                true,  JournalOf::TheEcu,     Mode::NoResume,         false, Outcome::NotUsed},
    ChoiceCase{"OtherEcu_AskedYes",            true,  JournalOf::AnotherEcu, Mode::AskedYes,         false, Outcome::NotUsed},
    ChoiceCase{"OtherEcu_AskedNo",             true,  JournalOf::AnotherEcu, Mode::AskedNo,          false, Outcome::NotUsed},
    ChoiceCase{"OtherEcu_Unattended",          true,  JournalOf::AnotherEcu, Mode::Unattended,       false, Outcome::NotUsed},
    ChoiceCase{"OtherEcu_Resume",              true,  JournalOf::AnotherEcu, Mode::UnattendedResume, false, Outcome::Refused},
    ChoiceCase{"OtherEcu_NoResume",            true,  JournalOf::AnotherEcu, Mode::NoResume,         false, Outcome::NotUsed},
    ChoiceCase{"EcuUnknown_AskedYes",          false, JournalOf::AnotherEcu,    Mode::AskedYes,         true,  Outcome::Used},
    ChoiceCase{"EcuUnknown_AskedNo",           false, JournalOf::AnotherEcu, Mode::AskedNo,          true,  Outcome::NotUsed},
    ChoiceCase{"EcuUnknown_Unattended",        false, JournalOf::AnotherEcu, Mode::Unattended,       false, Outcome::Refused},
    ChoiceCase{"EcuUnknown_Resume",            false, JournalOf::AnotherEcu, Mode::UnattendedResume, false, Outcome::Used},
    ChoiceCase{"EcuUnknown_NoResume",          false, JournalOf::AnotherEcu, Mode::NoResume,         false, Outcome::NotUsed},
    ChoiceCase{"JournalUnknown_AskedYes",      true,  JournalOf::UnknownEcu, Mode::AskedYes,         false, Outcome::NotUsed},
    ChoiceCase{"JournalUnknown_AskedNo",       true,  JournalOf::UnknownEcu, Mode::AskedNo,          false, Outcome::NotUsed},
    ChoiceCase{"JournalUnknown_Unattended",    true,  JournalOf::UnknownEcu, Mode::Unattended,       false, Outcome::NotUsed},
    ChoiceCase{"JournalUnknown_Resume",        true,  JournalOf::UnknownEcu, Mode::UnattendedResume, false, Outcome::Refused},
    ChoiceCase{"JournalUnknown_NoResume",      true,  JournalOf::UnknownEcu, Mode::NoResume,         false, Outcome::NotUsed},
    ChoiceCase{"BothUnknown_AskedYes",         false, JournalOf::UnknownEcu, Mode::AskedYes,         true,  Outcome::Used},
    ChoiceCase{"BothUnknown_AskedNo",          false, JournalOf::UnknownEcu, Mode::AskedNo,          true,  Outcome::NotUsed},
    ChoiceCase{"BothUnknown_Unattended",       false, JournalOf::UnknownEcu, Mode::Unattended,       false, Outcome::Refused},
    ChoiceCase{"BothUnknown_Resume",           false, JournalOf::UnknownEcu, Mode::UnattendedResume, false, Outcome::Used},
    ChoiceCase{"BothUnknown_NoResume",         false, JournalOf::UnknownEcu, Mode::NoResume,         false, Outcome::NotUsed}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
