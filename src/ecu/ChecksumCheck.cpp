#include "app/CFlashDlg.h"
#include "app/Texts.h"
#include "ecu/ExpectedChecksums.h"
#include "link/RequestTable.h"
#include "session/Response.h"

// The ECU's checksum of the area just written, against the value expected for the image.
void CFlashDlg::OnChecksumReply(const Response& response) {
    const Stage stage = sessionStage;
    const int32_t reported = response.Byte(3) << 8 | response.Byte(4);
    if (stage == Stage::BaseProgramming || stage == Stage::BaseVerification) reportedBaseChecksum = reported;
    if (stage == Stage::UpperProgramming) reportedUpperChecksum = reported;
    const ExpectedChecksums expected = ExpectedChecksumsFor(imageIndex);
    const auto matches = [&](uint16_t value) {
        return response.Byte(3) == (value >> 8) && response.Byte(4) == (value & 0xFF);
    };

    if (stage == Stage::BaseProgramming || stage == Stage::BaseVerification) {
        Withdraw(Row::BaseChecksum);
        if (matches(expected.base)) {
            reservations.base = RunReservations::Check::Verified;
            GoOnAfterBaseChecksum("the base checksum matched");
            return;
        }
        if (++baseChecksumFailures >= 3) {
            FinishWithStatus(Text::FailedBaseCrc);
        } else if (stage == Stage::BaseVerification) {
            // Written again after a new access and programming session.
            SetSessionStage(Stage::BaseProgramming, "the base checksum did not match");
            MakePending(Row::Routine09);
        } else {
            tagIndex = 0;
            MakePending(Row::WriteMemory);
        }
    } else if (stage == Stage::UpperProgramming) {
        Withdraw(Row::UpperChecksum);
        if (matches(expected.upper)) {
            reservations.upper = RunReservations::Check::Verified;
            MakePending(Row::WriteMemory);  // tagIndex stands at the end tag
            return;
        }
        if (++upperChecksumFailures >= 3) {
            FinishWithStatus(Text::FailedUpperCrc);
        } else {
            tagIndex = 0;
            MakePending(Row::WriteMemory);
        }
    }
}

// Stage 1 checks the base before its reset; stage 2 after it, at the high speed the restore and
// the upper area keep.
void CFlashDlg::GoOnAfterBaseChecksum(std::string_view why) {
    if (sessionStage == Stage::BaseProgramming) {
        MakePending(Row::Routine10);
        return;
    }
    SetSessionStage(Stage::Restore, why);
    MakePending(Row::Routine0D);
}

// An ECU without the checksum read is allowed: the area's check is passed over, not failed.
void CFlashDlg::PassOverChecksum(int row) {
    Withdraw(row);
    if (row == Row::BaseChecksum) {
        reservations.base = RunReservations::Check::NotVerified;
        GoOnAfterBaseChecksum("the ECU did not report the base checksum");
        return;
    }
    reservations.upper = RunReservations::Check::NotVerified;
    MakePending(Row::WriteMemory);  // tagIndex stands at the end tag
}
