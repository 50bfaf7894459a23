#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "sim/EcuReport.h"

// What the ECU's records must hold after a run, against what they held when the simulator was
// made: every record as it was, but for the repairs the program makes on reading (21 17, 21 33,
// compared with their repaired values), the history with this run's entries added, and the
// records a test names as left out (each with its reason in the test). 1A 4C compares whole
// although only its first 11 bytes are written back: its last 6 are fixed in the ECU, which keeps
// them through an erase.
struct ExpectedRecords {
    std::tm date{};                            // the new entries' date (the program's local time)
    std::vector<std::string> historyVersions;  // one per entry added, oldest first; empty: the history is as it was
    std::string user = "tester";
    std::vector<std::string> leftOut;
};

// One line per record that is not as expected; empty when all are.
std::vector<std::string> RecordProblems(const sim::EcuReport& report, const ExpectedRecords& expected);
