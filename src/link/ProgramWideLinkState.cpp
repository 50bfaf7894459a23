/*
 * Keeps the hunt state, candidate index and idle-step count in file-scope variables, handing out
 * references so callers change them in place.
 */
#include "link/ProgramWideLinkState.h"

namespace {

HuntState g_connectState = HuntState::OpenCandidate;
int32_t g_candidateIndex = 0;
std::atomic<uint8_t> g_idleSteps{0};

}  // namespace

HuntState& ConnectState() { return g_connectState; }
int32_t& CandidateIndex() { return g_candidateIndex; }
std::atomic<uint8_t>& IdleSteps() { return g_idleSteps; }

void ResetProgramWideLinkState() {
    g_connectState = HuntState::OpenCandidate;
    g_candidateIndex = 0;
    g_idleSteps = 0;
}
