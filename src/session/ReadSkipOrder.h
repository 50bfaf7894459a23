#pragma once

#include <array>
#include <cstddef>

#include "ecu/ReadChain.h"
#include "link/RequestTable.h"

// Where the order in which refused reads are skipped differs from the read chain: each row is
// placed right after the one named, in this order. The identification's time and version are
// optional reads too, and a refused 21 3A goes on with them.
struct SkipOrderInsertion {
    int after;
    int row;
};
inline constexpr std::array<SkipOrderInsertion, 2> SkipOrderInsertions{{
    {Row::ReadLocal3A, Row::ReadTime},
    {Row::ReadTime, Row::ReadVersion},
}};

// The optional reads of the identification and snapshot pass in the order a refused one is
// skipped: each entry's successor is the next entry; the last one's is routine 0x09.
inline constexpr auto ReadSkipOrder = [] {
    std::array<int, ReadChain.size() + SkipOrderInsertions.size()> order{};
    std::size_t length = 0;
    for (const int row : ReadChain) order[length++] = row;
    for (const SkipOrderInsertion& insertion : SkipOrderInsertions) {
        std::size_t at = 0;
        while (at < length && order[at] != insertion.after) ++at;
        if (at == length) continue;  // caught below
        for (std::size_t i = length; i > at + 1; --i) order[i] = order[i - 1];
        order[at + 1] = insertion.row;
        ++length;
    }
    return order;
}();
static_assert(
    [] {
        for (const SkipOrderInsertion& insertion : SkipOrderInsertions) {
            bool placed = false;
            for (std::size_t at = 0; at + 1 < ReadSkipOrder.size(); ++at)
                placed = placed || (ReadSkipOrder[at] == insertion.after && ReadSkipOrder[at + 1] == insertion.row);
            if (!placed) return false;
        }
        return true;
    }(),
    "every inserted row follows the row it is placed after");

// Rows a refusal withdraws outside the read order; the run goes on as after their answer. A reset
// the ECU will not do is not among them: nobody may be there to reset it by hand.
inline constexpr std::array<int, 4> WithdrawnWithoutSuccessor{Row::Routine04, Row::Routine06, Row::Routine0F,
                                                              Row::StopSession};
