#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/Journal.h"

class PortEnumerator;

// --list-ports --json: [{"number", "port", "description"}], numbered as the status texts number
// the ports; description null when the system knows nothing of the device.
std::string PortListJson(const PortEnumerator& enumerator, const std::vector<int32_t>& numbers);

// --list-journals --json: [{"path", "usable", "inUse", "problem", "vin", "hardwareSerial",
// "startedAt" (ISO 8601, UTC), "progress"}]; what a journal cannot tell is null.
std::string JournalListJson(const std::vector<JournalListing>& listings);
