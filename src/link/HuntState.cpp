#include "link/HuntState.h"

#include <string>

#include "app/CFlashDlg.h"
#include "link/ProgramWideLinkState.h"

const char* HuntStateName(HuntState state) {
    switch (state) {
    case HuntState::OpenCandidate: return "opening a port";
    case HuntState::AskAdapter: return "asking for the adapter";
    case HuntState::FirstWait: return "awaiting the adapter, tick 1 of 4";
    case HuntState::SecondWait: return "awaiting the adapter, tick 2 of 4";
    case HuntState::ThirdWait: return "awaiting the adapter, tick 3 of 4";
    case HuntState::LastWait: return "awaiting the adapter, tick 4 of 4";
    case HuntState::Connected: return "connected";
    }
    return "?";
}

// The one place the hunt's state changes. The trace tells support how the hunt went, port by
// port, but not each tick of a wait: a hunt without an adapter goes on for as long as it is left.
void CFlashDlg::SetConnectState(HuntState state) {
    HuntState& current = ConnectState();
    const HuntState before = current;
    current = state;
    if (!traceNote || before == state || (AwaitsAnswer(before) && AwaitsAnswer(state))) return;
    traceNote(std::string("hunt: ") + HuntStateName(before) + " -> " + HuntStateName(state) + " (port " +
              std::to_string(CurrentPort()) + ")");
}
