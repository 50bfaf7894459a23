// A run stopped while the ECU is being changed: when that is, what the operator is told to do
// afterwards, and the windows' two ends of a run (closing, a lost line).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestBench.h"
#include "app/RecoveryText.h"

namespace {

using ::testing::HasSubstr;

// With a journal path, the text names that journal and ends in a resume command built from it;
// with an empty path it says no journal was kept and asks for a fresh run, so the empty argument
// alone picks the second text.
TEST(RecoveryText, SaysTheEcuIsNotProgrammedAndGivesTheExactCommand) {
    EXPECT_EQ(EcuRecoveryText("/home/ann/.local/state/flash-updater/20261210-140209-WVW.journal"),
              "The ECU is not programmed: the update stopped while the ECU was being changed.\n"
              "This run's journal: /home/ann/.local/state/flash-updater/20261210-140209-WVW.journal\n"
              "Switch the ECU off and on, then finish the update with:\n"
              "  flash-updater-cli --resume /home/ann/.local/state/flash-updater/20261210-140209-WVW.journal");
    EXPECT_EQ(EcuRecoveryText(""),
              "The ECU is not programmed: the update stopped while the ECU was being changed.\n"
              "This run kept no journal: the ECU's configuration was not saved and cannot be written back.\n"
              "Switch the ECU off and on, then run the update again.");
}

// A window's words: its own next start first, then the journal, then the console program by the
// name it is found by (on Windows its full path, which the shell must take as one word).
TEST(RecoveryText, AWindowSaysFirstThatItsNextStartOffersTheSavedData) {
    const std::string journal = "/home/ann/.local/state/flash-updater/20261210-140209-WVW.journal";
    // The third argument is the program's name exactly as it goes into the resume command; the
    // window's words put its own restart first, then the journal, then that command.
    EXPECT_EQ(WindowRecoverySteps(journal, true, "flash-updater-cli"),
              "Switch the ECU off and on, then start Flash Updater again: it offers the data saved in the journal "
              "and finishes the update.\n"
              "This run's journal: " +
                  journal +
                  "\nThe console program can finish the update from it as well:\n"
                  "  flash-updater-cli --resume " +
                  journal);
    // When nothing was saved the window has nothing to offer at its next start, so its text must
    // come out identical to the console's no-journal steps.
    EXPECT_EQ(WindowRecoverySteps("", true, "flash-updater-cli"), RecoverySteps("")) << "no journal, nothing offered";
#ifdef _WIN32
    // The program's path holds spaces and is wrapped in double quotes, while the journal path,
    // having none, stays bare.
    EXPECT_EQ(ResumeCommandFor("C:\\Users\\ann\\r.journal", "C:\\Program Files\\Flash Updater\\flash-updater-cli.exe"),
              "\"C:\\Program Files\\Flash Updater\\flash-updater-cli.exe\" --resume C:\\Users\\ann\\r.journal");
#endif
}

// Each case gives the word expected on POSIX and on Windows; on POSIX the word is also handed to a
// real shell, which must give the exact path back.
TEST(RecoveryText, APathIsQuotedWhenAShellWouldSplitOrExpandIt) {
    // A POSIX shell expands '$', '`' and '!' and a backslash escapes between double quotes, but
    // nothing is special between single quotes; a Windows path holds no '"'.
    struct Case {
        std::string path, posix, windows;  // windows: empty when no Windows path can be like it
    };
    // A path of only these punctuation marks stays bare everywhere; backslashes alone need single
    // quotes on POSIX but nothing on Windows; spaces and non-ASCII bytes need quotes on both. A
    // single quote is written as close, escaped quote, reopen: "''" becomes ' + '\'' + '\'' + ',
    // ten characters. The empty path still becomes one empty argument on both.
    const Case cases[] = {
        {"/tmp/a-b_c.d/x+y,z=1@2%3.journal", "/tmp/a-b_c.d/x+y,z=1@2%3.journal", "/tmp/a-b_c.d/x+y,z=1@2%3.journal"},
        {"C:\\Users\\ann\\AppData\\Local\\FlashUpdater\\r.journal",
         "'C:\\Users\\ann\\AppData\\Local\\FlashUpdater\\r.journal'",
         "C:\\Users\\ann\\AppData\\Local\\FlashUpdater\\r.journal"},
        {"C:\\Users\\Ann Lee\\r.journal", "'C:\\Users\\Ann Lee\\r.journal'", "\"C:\\Users\\Ann Lee\\r.journal\""},
        {"C:\\Users\\Pawe\xC5\x82\\r.journal", "'C:\\Users\\Pawe\xC5\x82\\r.journal'",
         "\"C:\\Users\\Pawe\xC5\x82\\r.journal\""},
        {"/tmp/it's.journal", R"('/tmp/it'\''s.journal')", "\"/tmp/it's.journal\""},
        {"/tmp/*.journal", "'/tmp/*.journal'", "\"/tmp/*.journal\""},
        {R"(/home/$HOME/`id`/!!/"x"/\n.journal)", R"('/home/$HOME/`id`/!!/"x"/\n.journal')", ""},
        {"''", R"(''\'''\''')", "\"''\""},
        {"", "''", "\"\""},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        // These paths hold a '"', which no Windows path can, so there is nothing to compare.
        if (c.windows.empty()) continue;
        EXPECT_EQ(CommandLineWord(c.path), c.windows) << c.path;
#else
        const std::string word = CommandLineWord(c.path);
        EXPECT_EQ(word, c.posix) << c.path;
        // The shell makes the path of the word again.
        FILE* shell = ::popen(("printf '%s' " + word).c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string echoed;
        // Read every byte up to EOF, so a path containing bytes of any value is compared whole.
        for (int ch = std::fgetc(shell); ch != EOF; ch = std::fgetc(shell)) echoed += static_cast<char>(ch);
        // pclose gives the shell's exit status: a quote left open in the word would make the shell
        // fail and the status non-zero.
        EXPECT_EQ(::pclose(shell), 0) << word;
        EXPECT_EQ(echoed, c.path) << word;
#endif
    }
}

// The dialog and host references bind to members of bench, so bench must stay declared before them
// to be built first.
class OperatorStopsTest : public ::testing::Test {
protected:
    TestBench bench;
    CFlashDlg& dlg = *bench.dlg;
    ScriptedDialogHost& host = bench.host;
};

// Being changed from the programming mark to the final text; the words after the final text follow
// what the run did to the ECU.
TEST_F(OperatorStopsTest, TheEcuIsBeingChangedFromTheProgrammingMarkToTheFinalText) {
    // marked, ended and finishedOk are written straight into the dialog's fields; changing, state
    // and words are what the dialog must report from them.
    struct Case {
        Stage stage;
        int32_t marked, ended, finishedOk;
        bool changing;
        EcuState state;
        const char* words;  // the start of the closing words
    };
    using enum Stage;
    // These runs keep no journal, so every unprogrammed case must close with exactly the
    // no-journal recovery text.
    const std::string recovery = EcuRecoveryText("");
    // Identification changes nothing; in BaseProgramming before the mark (the key exchange)
    // nothing was changed yet; from the mark until the final text the ECU is being changed; a
    // final text without Finished OK leaves it unprogrammed but no longer being changed; Finished
    // OK makes it programmed.
    const Case cases[] = {
        {Identification, 0, 0, 0, false, EcuState::Untouched, ""},
        {Identification, 0, 1, 0, false, EcuState::Untouched, ""},
        {BaseProgramming, 0, 0, 0, false, EcuState::Untouched, "Nothing on the ECU was changed"},  // key exchange
        {BaseProgramming, 0, 1, 0, false, EcuState::Untouched, "Nothing on the ECU was changed"},
        {BaseProgramming, 1, 0, 0, true, EcuState::Unprogrammed, "The ECU is not programmed"},
        {Completion, 1, 0, 0, true, EcuState::Unprogrammed, "The ECU is not programmed"},
        {Completion, 1, 1, 0, false, EcuState::Unprogrammed, "The ECU is not programmed"},  // a failure of its own
        {Completion, 1, 1, 1, false, EcuState::Programmed, ""},
    };
    for (const Case& c : cases) {
        // The fields are set by hand instead of driving a real run, so each combination is reached
        // at once.
        dlg.sessionStage = c.stage;
        dlg.programmingStarted = c.marked;
        dlg.runEnded = c.ended;
        dlg.finishedOk = c.finishedOk;
        SCOPED_TRACE(std::string(StageName(c.stage)) + " marked " + std::to_string(c.marked) + " ended " +
                     std::to_string(c.ended) + " ok " + std::to_string(c.finishedOk));
        EXPECT_EQ(dlg.EcuBeingChanged(), c.changing);
        EXPECT_EQ(dlg.EcuStateNow(), c.state);
        const std::string words = dlg.ClosingWords(false);
        // Only the start of the words is compared; an empty expected start always matches, so the
        // Identification and programmed cases put no demand on the words here.
        EXPECT_EQ(words.substr(0, std::string_view(c.words).size()), c.words) << words;
        if (c.state == EcuState::Unprogrammed) {
            // An unprogrammed ECU must get the recovery text and nothing more.
            EXPECT_EQ(words, recovery);
        }
    }
}

TEST_F(OperatorStopsTest, ClosingWhileTheEcuIsBeingChangedAsksFirstAndNoKeepsTheRun) {
    // Before Proceed nothing marks programming, so closing needs no question and shows no box.
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.ConfirmClose()) << "before Proceed: closes at once";
    EXPECT_TRUE(host.MessageBoxes().empty());

    dlg.sessionStage = Stage::BaseVerification;
    dlg.programmingStarted = 1;
    // The scripted answer is used by the next Yes/No box the dialog shows.
    host.ScriptYesNoAnswer(MessageResult::No);
    EXPECT_FALSE(dlg.ConfirmClose());
    // The host keeps every box shown in this test, so the counts that follow are running totals.
    ASSERT_EQ(host.MessageBoxes().size(), 1u);
    const auto box = host.MessageBoxes()[0];
    EXPECT_EQ(box.buttons, MessageButtons::YesNo);
    EXPECT_EQ(box.caption, "Stop programming?");
    EXPECT_THAT(box.text, HasSubstr("leaves the ECU without a working program"));
    EXPECT_THAT(box.text, HasSubstr("This run kept no journal"));
    EXPECT_THAT(box.text, HasSubstr("Close anyway?"));
    // Answering No leaves the run's two timers running as they were.
    EXPECT_EQ(host.ActiveTimers().size(), 2u) << "No goes on as if nothing happened";

    host.ScriptYesNoAnswer(MessageResult::Yes);
    EXPECT_TRUE(dlg.ConfirmClose());
    // CloseRun stops every timer and adds the recovery box, so box 0 is the first question, box 1
    // the second and box 2 the recovery text.
    dlg.CloseRun();
    EXPECT_TRUE(host.ActiveTimers().empty());
    ASSERT_EQ(host.MessageBoxes().size(), 3u);
    const auto closed = host.MessageBoxes()[2];
    EXPECT_EQ(closed.caption, "ECU not programmed");
    EXPECT_EQ(closed.text, EcuRecoveryText(""));

    // A final text that left the ECU without a program still asks, and the recovery box is not
    // shown twice; after "Finished OK" the window closes at once.
    dlg.runEnded = 1;
    host.ScriptYesNoAnswer(MessageResult::Yes);
    EXPECT_TRUE(dlg.ConfirmClose());
    ASSERT_EQ(host.MessageBoxes().size(), 4u);
    EXPECT_THAT(host.MessageBoxes()[3].text, HasSubstr("left the ECU without a working program"));
    dlg.CloseRun();
    // The count stays at four: CloseRun adds no second recovery box after this final text.
    EXPECT_EQ(host.MessageBoxes().size(), 4u);
    dlg.finishedOk = 1;
    // With finishedOk set the ECU is programmed, so no question is asked and no box is added.
    EXPECT_TRUE(dlg.ConfirmClose()) << "after Finished OK: closes at once";
    EXPECT_EQ(host.MessageBoxes().size(), 4u);
}

// Each case builds its own TestBench so its box list and timers start empty; the fixture's dialog
// is used only after the loop.
TEST_F(OperatorStopsTest, ALostLineEndsTheRunThroughTheCloseStepsAndABox) {
    struct Case {
        const char* name;
        Stage stage;
        LineLoss loss;
        int32_t marked;
        const char* reason;
        const char* words;
    };
    // A silent adapter and a vanished device give different reasons; only the marked case adds the
    // not-programmed words, and the Identification case has no closing words at all.
    const Case cases[] = {
        {"reading the ECU", Stage::Identification, LineLoss::Silent, 0,
         "The run has ended: no answer from the adapter for 30 s.", nullptr},
        {"exchanging keys", Stage::BaseProgramming, LineLoss::Silent, 0,
         "The run has ended: no answer from the adapter for 30 s.", "Nothing on the ECU was changed"},
        {"programming", Stage::BaseProgramming, LineLoss::DeviceGone, 1,
         "The run has ended: the line to the adapter was lost.", "The ECU is not programmed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBench bench;
        bench.ports.ports = {1};
        bench.dlg->OnInitDialog();
        bench.dlg->sessionStage = c.stage;
        bench.dlg->programmingStarted = c.marked;
        // LineLoss::None reports no loss, so the run must not end and nothing is shown.
        EXPECT_FALSE(bench.dlg->EndRunOnLostLine(LineLoss::None));
        // A real loss ends the run: it returns true, stops every timer and shows one Ok box.
        ASSERT_TRUE(bench.dlg->EndRunOnLostLine(c.loss));
        EXPECT_TRUE(bench.host.ActiveTimers().empty());
        ASSERT_EQ(bench.host.MessageBoxes().size(), 1u);
        const auto box = bench.host.MessageBoxes()[0];
        EXPECT_EQ(box.caption, "Adapter lost");
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
        EXPECT_THAT(box.text, HasSubstr(c.reason));
        EXPECT_THAT(box.text, HasSubstr("Check the adapter's cable and power"));
        // The not-programmed words appear exactly when programming was marked.
        EXPECT_EQ(box.text.find("The ECU is not programmed") != std::string::npos, c.marked == 1) << box.text;
        if (c.words) {
            EXPECT_THAT(box.text, HasSubstr(c.words));
        } else {
            // Closing words follow the reason after a blank line; with none, the box must hold no
            // blank line at all.
            EXPECT_EQ(box.text.find("\n\n"), std::string::npos) << box.text;
        }
    }
    dlg.runEnded = 1;
    // With the final text already given there is no run left, so even a vanished device returns
    // false.
    EXPECT_FALSE(dlg.EndRunOnLostLine(LineLoss::DeviceGone)) << "after the final text nothing is left to end";
}

}  // namespace
