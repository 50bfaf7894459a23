#include "app/CFlashDlg.h"
#include "link/ProgramWideLinkState.h"
#include "link/RequestTable.h"

// As when the last test gives a port up, but from the first of the new ports: the receive thread
// has ended before anything of the old port is cleared, so that a late answer on it cannot count
// for the next.
void CFlashDlg::RestartHunt(const std::vector<int32_t>& ports) {
    ClosePort();
    SetPortList(ports);
    CandidateIndex() = 0;
    SetConnectState(HuntState::OpenCandidate);
    hunt = HuntRecord{};
    dongleVersion = -1;
    Withdraw(Row::InterfaceVersion);
    scheduler.awaitingResponse = 0;
    scheduler.responseTimeoutTicks = 0;
}
