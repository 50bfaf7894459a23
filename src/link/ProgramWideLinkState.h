#pragma once

#include <atomic>
#include <cstdint>

#include "link/HuntState.h"

// The link's state that belongs to the program rather than to a dialog: it outlives every
// dialog, so that a reset dialog finds the adapter's port still connected, and nothing in the
// program sets it back. The user-interface thread alone writes and reads it.
HuntState& ConnectState();
int32_t& CandidateIndex();  // index into PortList of the port being tried, or connected to
// Scan steps that found nothing to send (the scheduler's idle budget), counted across ticks.
std::atomic<uint8_t>& IdleSteps();

// The state a program starts with. For tests, each of which starts as a new program would.
void ResetProgramWideLinkState();
