// The update's steps as the responses drive them: tags, keys, checksums, snapshot and restore.
#include <gmock/gmock.h>

#include <thread>

#include "SessionTest.h"
#include "app/ControlIds.h"
#include "app/Texts.h"
#include "ecu/ProgrammingHistory.h"
#include "link/RequestTable.h"
#include "session/SecurityKey.h"

namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;
using SessionFlow = SessionTest;

// Fills the first count slots of the container with six-byte tags whose bytes 2 to 4 hold a 24-bit
// address, high byte first, stepping 0xC0 per tag; for example, firstAddress 0x000100 and i = 2
// give 0x000280, stored as 00 02 80.
void PlaceTags(FlashContainer& container, int count, uint32_t firstAddress) {
    for (int i = 0; i < count; ++i) {
        const uint32_t address = firstAddress + uint32_t(i) * 0xC0;
        // Each uint8_t cast keeps one byte of the shifted address, so only its low 24 bits reach
        // the tag.
        container[size_t(i)] = {0xC6, 0x3D, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address), 0xC0};
    }
}

// The expected percentages are the tag index times 100 over the last tag index, for every tag but
// the last: with lastTag 4 that is 0, 25, 50 and 75, and with lastTag 0 no text is expected at
// all.
TEST_F(SessionFlow, BaseTagsShowTheirProgressThenTheSessionStops) {
    const struct {
        int lastTag;
        std::vector<std::string> texts;
    } cases[] = {{0, {}},
                 {4, {"Writing (Base) - 0%", "Writing (Base) - 25%", "Writing (Base) - 50%", "Writing (Base) - 75%"}}};
    for (const auto& c : cases) {
        // Each case starts from a reset session, so state left by the first case cannot carry into
        // the second.
        dlg.ResetSession();
        dlg.sessionStage = Stage::BaseProgramming;
        PlaceTags(dlg.BaseContainer, c.lastTag + 1, 0x000100);
        dlg.lastBaseTag = c.lastTag;
        host.SetItemText(ControlId::StatusLine, "");
        // This is the answer to the 10 85 session request, which leaves WriteMemory pending for
        // the first tag.
        Answer({0x50, 0x85});
        int written = 0;
        // Each reply echoes the address bytes of the tag at tagIndex, which is the echo the
        // session takes as right, so the loop runs once per tag until no write is pending.
        while (dlg.IsPending(Row::WriteMemory)) {
            const FlashTag& tag = dlg.BaseContainer[size_t(int(dlg.tagIndex))];
            Answer({0x7D, tag[2], tag[3], tag[4]});
            ++written;
        }
        // Tags 0 to lastTag inclusive are all written, so there are lastTag + 1 writes.
        EXPECT_EQ(written, c.lastTag + 1);
        std::vector<std::string> texts = host.StatusHistory();
        // Only the last texts.size() status entries are kept, so the comparison looks at the tail
        // of the history alone.
        texts.erase(texts.begin(), texts.end() - long(c.texts.size()));
        EXPECT_EQ(texts, c.texts);
        EXPECT_THAT(PendingRows(), ElementsAre(Row::StopSession));
    }
}

// With lastUpperTag 3, tags 0 to 2 are written and then the checksum is read before tag 3; the
// final echo 02 02 40 is tag 3's address, 0x020000 + 3 * 0xC0 = 0x020240.
TEST_F(SessionFlow, TheUpperEndTagWaitsForTheChecksum) {
    dlg.sessionStage = Stage::UpperProgramming;
    dlg.imageIndex = 1;
    PlaceTags(dlg.UpperContainer, 4, 0x020000);
    dlg.lastUpperTag = 3;
    // With resetByService set, the end of the upper area leads to the EcuReset request rather than
    // to the operator's reset box.
    dlg.resetByService = 1;
    Answer({0x50, 0x85});
    for (int i = 0; i < 3; ++i) {
        const FlashTag& tag = dlg.UpperContainer[size_t(int(dlg.tagIndex))];
        Answer({0x7D, tag[2], tag[3], tag[4]});
    }
    EXPECT_THAT(PendingRows(), ElementsAre(Row::UpperChecksum));
    const std::vector<std::string> texts = host.StatusHistory();
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"Writing (Upper) - 0%", "Writing (Upper) - 33%", "Writing (Upper) - 66%"}));
    // Writing resumes after this checksum answer, so for image 1 it counts as a match, and the end
    // tag is then written at index 3.
    Answer({0x61, 0x83, 0x40, 0x36});
    EXPECT_THAT(PendingRows(), ElementsAre(Row::WriteMemory));
    EXPECT_EQ(dlg.tagIndex, 3);
    Answer({0x7D, 0x02, 0x02, 0x40});
    EXPECT_EQ(host.StatusText(), Text::ResettingEcu);
    EXPECT_THAT(PendingRows(), ElementsAre(Row::EcuReset));
}

// The tag at address 0x000100 echoes as 00 01 00, so an echo of 00 00 00 is wrong for tag 0, and
// also for tag 1 at 0x0001C0.
TEST_F(SessionFlow, AWrongEchoSendsTheSameTagAgainTwiceAtMost) {
    dlg.sessionStage = Stage::BaseProgramming;
    PlaceTags(dlg.BaseContainer, 2, 0x000100);
    dlg.lastBaseTag = 1;
    Answer({0x50, 0x85});
    Answer({0x7D, 0x00, 0x00, 0x00});
    Answer({0x7D, 0x00, 0x00, 0x00});
    // After two wrong echoes the same tag is still current, so it has been sent again.
    EXPECT_EQ(dlg.tagIndex, 0);
    Answer({0x7D, 0x00, 0x01, 0x00});  // right: the count starts again
    EXPECT_EQ(dlg.tagIndex, 1);
    // Three wrong echoes in a row for tag 1 exceed the two resends allowed, which ends the session
    // with an address error and nothing pending.
    for (int i = 0; i < 3; ++i) Answer({0x7D, 0x00, 0x00, 0x00});
    EXPECT_EQ(host.StatusText(), Text::BaseAddressError);
    EXPECT_TRUE(PendingRows().empty());
}

// A level 5 seed leads toward session 84 and a level 7 seed toward session 85, and a seed of 0000
// skips the key request. Each Withdraw clears the row just added, so the next PendingRows shows
// only what the following answer schedules.
TEST_F(SessionFlow, KeysFollowSeedsAndASeedOf0NeedsNoKey) {
    Answer({0x67, 0x05, 0x12, 0x34});
    EXPECT_THAT(PendingRows(), ElementsAre(Row::KeyLevel5));
    EXPECT_EQ(dlg.securityKey, 0x1827);
    dlg.Withdraw(Row::KeyLevel5);
    Answer({0x67, 0x05, 0x00, 0x00});
    EXPECT_THAT(PendingRows(), ElementsAre(Row::StartSession84));
    dlg.Withdraw(Row::StartSession84);
    Answer({0x67, 0x07, 0xBE, 0xEF});
    EXPECT_EQ(dlg.securityKey, 0xE1CE);
    EXPECT_THAT(PendingRows(), ElementsAre(Row::KeyLevel7));
    dlg.Withdraw(Row::KeyLevel7);
    Answer({0x67, 0x07, 0x00, 0x00});
    EXPECT_THAT(PendingRows(), ElementsAre(Row::StartSession85));
    // The Level5Second variant turns seed 0x0001 into key 0x8CA1, and this fixes that variant's
    // output.
    EXPECT_EQ(ComputeSecurityKey(KeyVariant::Level5Second, 0x0001), 0x8CA1);
}

TEST_F(SessionFlow, BaseChecksumMatchesAndMismatches) {
    dlg.imageIndex = 1;
    dlg.sessionStage = Stage::BaseProgramming;
    // For image 1, E3 14 is the matching base checksum, and a match schedules Routine10.
    Answer({0x61, 0x83, 0xE3, 0x14});
    EXPECT_THAT(PendingRows(), ElementsAre(Row::Routine10));
    dlg.Withdraw(Row::Routine10);

    // tagIndex is set to 7 first, so the expectation below shows that a mismatch restarts the
    // writing at tag 0.
    dlg.tagIndex = 7;
    Answer({0x61, 0x83, 0x14, 0xE3});  // the bytes swapped
    EXPECT_THAT(PendingRows(), ElementsAre(Row::WriteMemory));
    EXPECT_EQ(dlg.tagIndex, 0);
    dlg.Withdraw(Row::WriteMemory);

    // A mismatch in BaseVerification sends the session back to BaseProgramming, starting with
    // Routine09.
    dlg.sessionStage = Stage::BaseVerification;
    Answer({0x61, 0x83, 0x00, 0x00});
    EXPECT_EQ(dlg.sessionStage, Stage::BaseProgramming);
    EXPECT_THAT(PendingRows(), ElementsAre(Row::Routine09));
    dlg.Withdraw(Row::Routine09);

    // The third mismatched checksum ends the session: the status shows FailedBaseCrc and no row
    // stays pending.
    Answer({0x61, 0x83, 0x00, 0x00});  // the third, with a match in between
    EXPECT_EQ(host.StatusText(), Text::FailedBaseCrc);
    EXPECT_TRUE(PendingRows().empty());

    // In RestoreAfterReset, even a matching checksum schedules nothing.
    dlg.sessionStage = Stage::RestoreAfterReset;
    Answer({0x61, 0x83, 0xE3, 0x14});
    EXPECT_TRUE(PendingRows().empty());
}

TEST_F(SessionFlow, AnImageWithoutExpectedValuesMatchesOnlyZero) {
    dlg.imageIndex = 6;
    dlg.sessionStage = Stage::BaseVerification;
    // For image 6, 00 00 is the value taken as a match, so verification passes to Restore and
    // Routine0D.
    Answer({0x61, 0x83, 0x00, 0x00});
    EXPECT_EQ(dlg.sessionStage, Stage::Restore);
    EXPECT_THAT(PendingRows(), ElementsAre(Row::Routine0D));
}

TEST_F(SessionFlow, RepliesShorterThanTheirLayoutAreNotReadPastTheirEnd) {
    // A long frame first, so that stale bytes stand behind the short ones.
    dlg.MakePending(Row::ReadDate);
    // The 14-byte date frame fills the receive buffer, so the shorter frames below sit over stale
    // bytes.
    Answer({0x61, 0x60, 'S', 'e', 'p', ' ', '2', '9', ' ', '2', '0', '1', '1', 0});
    EXPECT_EQ(std::string(dlg.ecuIdentification.softwareDate), "Sep 29 2011");

    dlg.MakePending(Row::ModelCode);
    // The full model answer is five bytes long (61 AC, then a byte, the code and the variant);
    // this three-byte answer is not accepted, so modelKnown stays 0 and the row stays pending.
    Answer({0x61, 0xAC, 0x00});  // no model code, no variant
    EXPECT_EQ(dlg.modelKnown, 0);
    EXPECT_TRUE(dlg.IsPending(Row::ModelCode));

    dlg.Withdraw(Row::ModelCode);
    // Option 4C answers with 17 data bytes; three bytes leave the row pending and savedMarks[12]
    // unwritten.
    dlg.MakePending(Row::ReadIdent4C);  // 1A 4C, 17 bytes
    Answer({0x5A, 0x4C, 1, 2, 3});
    EXPECT_TRUE(dlg.IsPending(Row::ReadIdent4C));
    EXPECT_EQ(dlg.savedMarks[12], 0);

    dlg.sessionStage = Stage::BaseProgramming;
    dlg.MakePending(Row::WriteMemory);
    // A write echo with no address bytes leaves WriteMemory pending, but the reply still ends the
    // wait for a response.
    Answer({0x7D});
    EXPECT_TRUE(dlg.IsPending(Row::WriteMemory));
    EXPECT_EQ(dlg.scheduler.awaitingResponse, 0);
}

TEST_F(SessionFlow, AnUnknownServicePurgesTheLine) {
    dlg.MakePending(Row::ReadDate);
    // 0xA5 is not a service the session knows, so the port is purged once and the pending read is
    // left as it was.
    Answer({0xA5, 0x01});
    EXPECT_EQ(bench.port.PurgeCount(), 1);
    EXPECT_THAT(PendingRows(), ElementsAre(Row::ReadDate));
}

// Each block reply is 0x61 0x39, the block number and 16 data bytes whose last byte repeats the
// block number. The snapshot holds block n at offset n * 16, so byte 200 * 16 + 15 must hold 200.
// The 192 replies are the 256 blocks minus the 64 blocks from 64 to 127 that are skipped. The cap
// of 300 stops the loop if the row never clears.
TEST_F(SessionFlow, Record39IsReadIn192BlocksAndRecordBDOnlyWithItsZero) {
    dlg.MakePending(Row::ReadLocal39);
    int replies = 0;
    while (dlg.IsPending(Row::ReadLocal39) && replies < 300) {
        const uint8_t block = dlg.blockIndex;
        Answer({0x61, 0x39, block, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, block});
        ++replies;
    }
    EXPECT_EQ(replies, 192);
    EXPECT_THAT(PendingRows(), ElementsAre(Row::ReadLocal3A));
    EXPECT_EQ(dlg.ecuDataSnapshot.local39[200 * 16 + 15], 200);
    EXPECT_EQ(dlg.ecuDataSnapshot.local39[100 * 16 + 15], 0) << "blocks 64 to 127 are never asked for";

    dlg.Withdraw(Row::ReadLocal3A);
    dlg.MakePending(Row::ReadLocalBD00);
    // A status byte of 01 after BD leaves the BD00 read pending; only status 00 moves on to
    // ReadLocalBE.
    Answer({0x61, 0xBD, 0x01, 9, 9, 9, 9});
    EXPECT_THAT(PendingRows(), ElementsAre(Row::ReadLocalBD00));
    Answer({0x61, 0xBD, 0x00, 9, 9, 9, 9});
    EXPECT_THAT(PendingRows(), ElementsAre(Row::ReadLocalBE));
}

TEST_F(SessionFlow, ARestoreWithNothingReadGoesStraightToTheUpperArea) {
    dlg.sessionStage = Stage::Restore;
    // The status line is set first, so the last expectation can show that an empty restore writes
    // no status text.
    host.SetItemText(ControlId::StatusLine, "before");
    dlg.ScheduleNextRestoreWrite();
    EXPECT_THAT(PendingRows(), ElementsAre(Row::Routine09));
    EXPECT_EQ(dlg.sessionStage, Stage::UpperProgramming);
    EXPECT_EQ(host.StatusText(), "before");
}

// Without the date a new entry would be an unused slot: the history is written back as read, and
// stage 6 has no entry of this run to change.
TEST_F(SessionFlow, WithoutTheLocalDateTheHistoryIsWrittenBackAsItWasRead) {
    // Every history byte is set to 0x11, so any entry the session added or changed would make the
    // snapshot differ from its copy.
    std::fill(dlg.ecuDataSnapshot.local69.begin(), dlg.ecuDataSnapshot.local69.end(), uint8_t{0x11});
    dlg.historyBlocksRead = kHistoryEntries;
    const auto history = dlg.ecuDataSnapshot.local69;
    // The false argument gives the session no local date, which is the condition this test names.
    bench.clock.SetLocalTime(std::tm{}, false);
    for (int32_t stage : {3, 6}) {
        dlg.sessionStage = Stage(stage);
        // This is the four-character software version reply (477E, ending in 0), which leads to
        // WriteHistory in both stages.
        Answer({0x61, 0x64, '4', '7', '7', 'E', 0x00});
        EXPECT_THAT(PendingRows(), ElementsAre(Row::WriteHistory));
        EXPECT_EQ(dlg.ecuDataSnapshot.local69, history) << "stage " << stage;
        dlg.Withdraw(Row::WriteHistory);
    }
}

// The operator's reset box is open on the receive thread when the window closes: the close
// steps end the thread, and nothing starts the timers or the link again.
TEST_F(SessionFlow, ClosingDuringTheOperatorsResetLeavesEverythingStopped) {
    host.BecomeUiThread();
    // One port is listed, so that OpenPort(1) finds it.
    bench.ports.ports = {1};
    ASSERT_TRUE(dlg.OnInitDialog());
    ASSERT_TRUE(dlg.OpenPort(1));
    dlg.StartCommThread();
    dlg.sessionStage = Stage::BaseProgramming;
    // resetByService 0 makes the end of a session go through the operator's reset box instead of
    // the EcuReset request.
    dlg.resetByService = 0;
    dlg.MakePending(Row::StopSession);
    dlg.lastSentRow = Row::StopSession;
    // With StopSession marked as sent and a response awaited, the delivered frame below is taken
    // as its answer; 60 is the answer to the stop request.
    dlg.scheduler.awaitingResponse = 1;
    bench.port.Deliver({0x02, 0x60, 0x62});
    // This returns once the receive thread is blocked in the box waiting for the window; the
    // 10-second bound keeps a failing run from hanging.
    ASSERT_TRUE(host.AwaitWaitingCall(10s));  // the box waits for the window

    dlg.OnClose();

    EXPECT_TRUE(host.ActiveTimers().empty());
    EXPECT_FALSE(bench.port.IsOpen());
    EXPECT_FALSE(dlg.commThread.Exists());
    // The close does not move the session on, so the stage stays where it was.
    EXPECT_EQ(dlg.sessionStage, Stage::BaseProgramming);
}

// The answer to a reset is lost after the ECU reset: the adapter is back at 9600 baud, so the
// unanswered reset is tried at the other speed each time.
TEST_F(SessionFlow, AnUnansweredResetIsTriedAtBothSpeeds) {
    bench.port.Open(1);
    // The line starts at the high speed, so the first unanswered wait switches it to 9600.
    dlg.SetLineSpeed(LineSpeed::High);
    dlg.MakePending(Row::EcuReset);
    dlg.SchedulerTick();
    // Every 21 ticks without an answer flip the speed, which gives 9600, then 38400, then 9600
    // again.
    for (uint32_t expected : {9600u, 38400u, 9600u}) {
        for (int tick = 0; tick < 21; ++tick) dlg.SchedulerTick();
        EXPECT_EQ(bench.port.Baud(), expected);
    }
    dlg.Withdraw(Row::EcuReset);
    dlg.MakePending(Row::ReadDate);
    for (int tick = 0; tick < 25; ++tick) dlg.SchedulerTick();
    // 25 ticks with only ReadDate pending leave the speed at 9600, so the switching belongs to the
    // reset request alone.
    EXPECT_EQ(bench.port.Baud(), 9600u) << "other requests keep the speed";
}

}  // namespace
