#pragma once

#include <array>
#include <cstddef>

#include "ecu/SnapshotRecordTable.h"
#include "link/RequestTable.h"

// The snapshot's reads in the order each reply asks for the next: the records' order, 21 BE
// last, then routine 0x09 (row 91) ends the chain.
inline constexpr auto ReadChain = [] {
    std::array<int, kSnapshotRecords.size()> chain{};
    for (std::size_t i = 0; i < chain.size(); ++i) chain[i] = kSnapshotRecords[i].readRow;
    return chain;
}();

// The row read after `row` in the chain (routine 0x09 after the last); -1 for a row not in it.
constexpr int NextInReadChain(int row) {
    for (std::size_t i = 0; i < ReadChain.size(); ++i)
        if (ReadChain[i] == row) return i + 1 < ReadChain.size() ? ReadChain[i + 1] : Row::Routine09;
    return -1;
}
