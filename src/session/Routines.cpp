/*
 * Moves the run on once the ECU confirms a started routine: the routine's row is withdrawn and the
 * next step made pending, chaining 0x0D, 0x04, 0x06 and then the version read, while 0x0F goes on
 * with the restore writes and 0x10 resets the ECU.
 */
#include "app/CFlashDlg.h"
#include "link/RequestTable.h"
#include "session/Response.h"

void CFlashDlg::OnRoutineStarted(const Response& response) {
    switch (response.Parameter()) {
    case 0x04:
        Withdraw(Row::Routine04);
        MakePending(Row::Routine06);
        break;
    case 0x06:
        Withdraw(Row::Routine06);
        MakePending(Row::ReadVersion);
        break;
    case 0x09:
        Withdraw(Row::Routine09);
        // After a manual-reset refusal the resets stay with the operator, so only otherwise does
        // routine 0x10 later reset by service.
        if (resetsLeftToOperator == 0) resetByService = 1;
        if (sessionStage == Stage::Identification)
            SelectImageForEcu();  // identification complete: the run waits for the operator
        else
            MakePending(Row::SeedLevel7);
        break;
    case 0x0D:
        Withdraw(Row::Routine0D);
        MakePending(Row::Routine04);
        break;
    case 0x0F:
        Withdraw(Row::Routine0F);
        ScheduleNextRestoreWrite();
        break;
    case 0x10:
        Withdraw(Row::Routine10);
        ResetEcu(resetByService);
        break;
    default: break;
    }
}
