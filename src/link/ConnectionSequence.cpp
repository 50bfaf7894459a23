#include <cstdio>

#include "app/CFlashDlg.h"
#include "app/ControlIds.h"
#include "app/Texts.h"
#include "link/HuntTexts.h"
#include "link/ProgramWideLinkState.h"
#include "link/RequestTable.h"
#include "platform/DialogHost.h"
#include "platform/PortEnumerator.h"

int32_t CFlashDlg::CurrentPort() const {
    const int32_t candidate = CandidateIndex();
    return candidate >= 0 && candidate < portCount ? PortList[static_cast<size_t>(candidate)] : 0;
}

std::string CFlashDlg::WhyNoAdapter(bool unfinishedJournal) const {
    if (portCount == 0) return Text::NoPortFound;
    return DescribeHunt(
        hunt.Latest(), [this](int32_t number) { return platform.ports.PortName(number); }, unfinishedJournal);
}

// One step of the hunt per connection tick: open the candidate, ask the adapter for its version,
// give it four ticks to answer, else close the port and try the next one, round and round.
void CFlashDlg::ConnectionTick() {
    int32_t& candidate = CandidateIndex();
    const auto candidateValid = [&] { return candidate >= 0 && candidate < portCount; };
    const auto showPortText = [&](const char* format) {
        const int32_t number = candidateValid() ? PortList[static_cast<size_t>(candidate)] : 0;
        char text[64];
        std::snprintf(text, sizeof text, format, static_cast<int>(number));
        SetStatusText(text);
    };
    // The candidate is passed over for the reason given, and the next one tried on the next tick.
    const auto passOver = [&](PortOutcome outcome) {
        if (candidateValid()) hunt.Record(PortList[static_cast<size_t>(candidate)], outcome);
        SetConnectState(HuntState::OpenCandidate);
        candidate = candidate + 1 < portCount ? candidate + 1 : 0;
        if (candidate == 0) hunt.EndRound();
    };

    switch (const HuntState state = ConnectState()) {
    case HuntState::OpenCandidate:
        platform.host.EnableItem(ControlId::Proceed, false);
        // A candidate past the end (an empty list) is not tried; the hunt starts over at the first.
        if (!candidateValid() || !OpenPort(PortList[static_cast<size_t>(candidate)])) {
            passOver(OutcomeOf(platform.port.LastOpenError()));
        } else if (!StartCommThread()) {
            ClosePort();
            passOver(PortOutcome::NoReceiveThread);
        } else {
            showPortText(Text::Connecting);
            SetConnectState(HuntState::AskAdapter);
        }
        break;
    case HuntState::AskAdapter:
        MakePending(Row::InterfaceVersion);
        SetConnectState(HuntState::FirstWait);
        break;
    case HuntState::FirstWait:
    case HuntState::SecondWait:
    case HuntState::ThirdWait:
    case HuntState::LastWait:
        if (dongleVersion > 0) {
            SetConnectState(HuntState::Connected);
        } else if (state != HuntState::LastWait) {
            SetConnectState(static_cast<HuntState>(static_cast<int32_t>(state) + 1));
        } else {
            ClosePort();
            passOver(PortOutcome::Silent);
        }
        break;
    case HuntState::Connected:
        hunt.AdapterAnswered();
        showPortText(Text::Connected);
        platform.host.KillTimer(TimerId::Connection);
        MakePending(sessionStage == Stage::Identification ? Row::ReadDate : Row::ModelCode);
        break;
    }
}
