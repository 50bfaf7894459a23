#pragma once

#include <cstdint>

// The steps of the hunt for the adapter, one per connection tick. The numbers are the system's own.
enum class HuntState : int32_t {
    OpenCandidate = 0,  // open the candidate port and start its receive thread
    AskAdapter = 1,     // the adapter's version query is made pending
    FirstWait = 2,      // four ticks that look for the adapter's answer,
    SecondWait = 3,
    ThirdWait = 4,
    LastWait = 5,   // after which the port is given up
    Connected = 6,  // the adapter answered: the port is kept for the program's life
};

const char* HuntStateName(HuntState state);
// A tick that looks for the adapter's answer.
inline constexpr bool AwaitsAnswer(HuntState state) {
    return state >= HuntState::FirstWait && state <= HuntState::LastWait;
}
