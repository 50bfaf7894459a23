// The read chain and the skip order come from the snapshot records' table; these are the orders
// the ECU has always been read and skipped in, so any change to the table that moves them shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ecu/ReadChain.h"
#include "link/RequestTable.h"
#include "session/ReadSkipOrder.h"

namespace {

using namespace Row;

// The expected read chain, spelled out in full so that any reordering, addition or removal in the
// records' table fails here. It holds none of ReadDate, ReadTime, ReadVersion or ModelCode.
const std::vector<int> kReadChain{
    ReadIdent40,   ReadIdent41,   ReadIdent42,   ReadIdent43,   ReadIdent44,   ReadIdent45,   ReadIdent46,
    ReadIdent47,   ReadIdent48,   ReadIdent49,   ReadIdent4A,   ReadIdent4B,   ReadIdent4C,   ReadIdent4D,
    ReadIdent4E,   ReadIdent4F,   ReadIdent88,   ReadIdent8A,   ReadIdent90,   ReadIdent91,   ReadIdent92,
    ReadIdent94,   ReadIdent99,   ReadLocal12,   ReadLocal14,   ReadLocal15,   ReadLocal17,   ReadLocal1A,
    ReadLocal1C,   ReadLocal1D,   ReadLocal1E00, ReadLocal1E01, ReadLocal1F02, ReadLocal20,   ReadLocalC1,
    ReadLocal23,   ReadLocal24,   ReadLocal25,   ReadLocal26,   ReadLocal2C,   ReadLocal2E,   ReadLocal32,
    ReadLocal33,   ReadLocal36,   ReadLocal38,   ReadLocal39,   ReadLocal3A,   ReadLocal65,   ReadHistory,
    ReadLocal6A,   ReadLocal6D,   ReadLocal70,   ReadLocal71,   ReadLocal72,   ReadLocal73,   ReadLocal74,
    ReadLocal75,   ReadLocal76,   ReadLocal77,   ReadLocal78,   ReadLocal79,   ReadLocal7C,   ReadLocal84,
    ReadLocal85,   ReadLocal86,   ReadLocal89,   ReadLocalAD,   ReadLocalAE,   ReadLocalAF,   ReadLocalB800,
    ReadLocalB801, ReadLocalB802, ReadLocalB810, ReadLocalB820, ReadLocalB100, ReadLocalB101, ReadLocalBA,
    ReadLocalBD00, ReadLocalBE,
};

TEST(ReadOrder, TheChainReadsTheRecordsInTheirOrderAndEndsWithRoutine09) {
    // Compared as whole vectors, so on a mismatch gtest prints both sequences.
    EXPECT_EQ(std::vector<int>(ReadChain.begin(), ReadChain.end()), kReadChain);
    // Each link is checked on its own: NextInReadChain of element i must give element i + 1. For
    // example, ReadIdent4F must lead to ReadIdent88.
    for (size_t i = 0; i + 1 < kReadChain.size(); ++i) EXPECT_EQ(NextInReadChain(kReadChain[i]), kReadChain[i + 1]);
    // The last record hands over to Routine09, which itself lies outside the chain.
    EXPECT_EQ(NextInReadChain(ReadLocalBE), Routine09);
    // Any row not in the chain answers -1, including Routine09 and a write row; the streamed value
    // names the failing row.
    for (const int outside : {ReadDate, ReadTime, ReadVersion, ModelCode, Routine09, WriteLocal3A})
        EXPECT_EQ(NextInReadChain(outside), -1) << outside;
}

TEST(ReadOrder, TheSkipOrderIsTheChainWithTheTimeAndVersionAfter21_3A) {
    std::vector<int> expected = kReadChain;
    // Points just past ReadLocal3A, so the insert below lands between it and ReadLocal65.
    const auto after3A = std::find(expected.begin(), expected.end(), ReadLocal3A) + 1;
    expected.insert(after3A, {ReadTime, ReadVersion});
    EXPECT_EQ(std::vector<int>(ReadSkipOrder.begin(), ReadSkipOrder.end()), expected);
}

}  // namespace
