#pragma once

#include <string>
#include <vector>

#include "SimulatedLine.h"
#include "sim/EcuReport.h"

// With FLASH_WIRE_DUMP set to a folder, every bench leaves there what its run put on the wire,
// the status texts and the simulator's report, one file per test: two builds' folders compared
// file by file show whether a change kept the wire as it was.
void DumpWireForComparison(const std::vector<SimulatedLine::WireFrame>& frames, const std::vector<std::string>& texts,
                           const sim::EcuReport& report);
