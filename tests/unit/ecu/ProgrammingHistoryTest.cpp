/*
 * Tests a programming-history table of kHistoryEntries fixed-size entries and two record repairs.
 * A run finds the next slot, plans its own entry for it and writes that entry with a version,
 * which also clears the slot after it. Whether the ECU was updated again since is then judged by
 * comparing entries byte for byte with what the run read and wrote, never by their dates. The
 * repairs rewrite given record bytes in place.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ecu/ProgrammingHistory.h"
#include "ecu/RecordRepairs.h"

namespace {

using History = std::array<uint8_t, kHistoryEntries * kHistoryEntrySize>;

// All bytes get the fill and the first `used` entries get 0x15 in their first byte; with fill 0xFF
// the unused slots look like erased cells.
History WithUsedEntries(int used, uint8_t fill = 0x00) {
    History h;
    h.fill(fill);
    for (int e = 0; e < used; ++e) h[size_t(e) * kHistoryEntrySize] = 0x15;
    return h;
}

// std::tm counts months from 0 and years from 1900; every other field stays zero.
std::tm Date(int day, int month, int year) {
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    return t;
}

// Each decimal digit goes into its own nibble, so 26 becomes 0x26.
TEST(ProgrammingHistory, Bcd) {
    EXPECT_EQ(ToBcd(0), 0x00);
    EXPECT_EQ(ToBcd(7), 0x07);
    EXPECT_EQ(ToBcd(26), 0x26);
    EXPECT_EQ(ToBcd(99), 0x99);
}

// The slot is the count of used entries, except that 9 and 10 used entries both give slot 9; after
// writing, the slot after it, past the last wrapping round to 0, must be all zero.
TEST(ProgrammingHistory, TheNextSlotAndTheEntryEmptiedAfterIt) {
    const struct {
        History history;
        int slot;
    } cases[] = {{WithUsedEntries(0), 0},
                 {WithUsedEntries(0, 0xFF), 0},
                 {WithUsedEntries(4), 4},
                 {WithUsedEntries(9), 9},
                 {WithUsedEntries(10), 9}};
    for (const auto& c : cases) {
        History h = c.history;
        ASSERT_EQ(FindHistorySlot(h), c.slot);
        AddHistoryEntry(h, PlanHistoryEntry(c.slot, Date(7, 3, 2026), "tester"), {'4', '7', '7', 'E'});
        // Slot 9 plus one wraps to index 0 by the modulo.
        const size_t next = size_t(c.slot + 1) % kHistoryEntries * kHistoryEntrySize;
        for (size_t i = 0; i < kHistoryEntrySize; ++i) EXPECT_EQ(h[next + i], 0) << "slot " << c.slot;
    }
}

TEST(ProgrammingHistory, EntryLayout) {
    History h = WithUsedEntries(0);
    AddHistoryEntry(h, PlanHistoryEntry(0, Date(7, 3, 2026), "alice"), {'4', '7', '7', 'E'});
    const std::vector<uint8_t> entry(h.begin(), h.begin() + kHistoryEntrySize);
    // Day, month and two-digit year in BCD, then four version bytes, then the user's name padded
    // with zeros to the end of the 16 bytes.
    EXPECT_EQ(entry, (std::vector<uint8_t>{0x07, 0x03, 0x26, '4', '7', '7', 'E', 'a', 'l', 'i', 'c', 'e', 0, 0, 0, 0}));

    // The second write replaces slot 0; the name is cut to eight characters, bytes 7 to 14, with
    // byte 15 left 0, and 31.12.2030 gives 0x31, 0x12, 0x30.
    AddHistoryEntry(h, PlanHistoryEntry(0, Date(31, 12, 2030), "a.very.long.name"), {'1', '2', '3', 'E'});
    EXPECT_EQ(std::vector<uint8_t>(h.begin() + 7, h.begin() + 16),
              (std::vector<uint8_t>{'a', '.', 'v', 'e', 'r', 'y', '.', 'l', 0}));
    EXPECT_EQ(h[0], 0x31);
    EXPECT_EQ(h[1], 0x12);
    EXPECT_EQ(h[2], 0x30);
}

// Whether the ECU was updated since a run is told by its history's entries, never by their dates:
// the run's own entry (whatever version it took) and the entries it read are its; anything else in
// a used slot is another update's, whichever clock dated it.
TEST(ProgrammingHistory, AnEntryOfAnotherRunIsToldByItsBytesNotItsDate) {
    // The run read three used entries and planned its own in slot 3; ownOtherVersion differs only
    // in the first version byte of that entry, and anotherRun adds a later entry in slot 4.
    const History saved = WithUsedEntries(3);
    const OwnHistoryEntry own = PlanHistoryEntry(3, Date(9, 12, 2026), "tester");
    History withOwn = saved;
    AddHistoryEntry(withOwn, own, {'4', '7', '7', 'E'});
    History ownOtherVersion = withOwn;
    ownOtherVersion[3 * kHistoryEntrySize + 3] = '5';
    const auto anotherRun = [&](const tm& date, const char* user) {
        History h = withOwn;
        AddHistoryEntry(h, PlanHistoryEntry(4, date, user), {'4', '7', '7', 'E'});
        return h;
    };
    History sameSlotOtherUser = saved;
    AddHistoryEntry(sameSlotOtherUser, PlanHistoryEntry(3, Date(9, 12, 2026), "other"), {'4', '7', '7', 'E'});
    const struct {
        const char* name;
        History now;
        // blocks is how many entries are compared; with 4 the entry in slot 4 lies beyond them and
        // is not seen.
        int blocks;
        bool another, holdsOwn;
    } cases[] = {
        {"as the run read it", saved, kHistoryEntries, false, false},
        {"wiped by the erase", WithUsedEntries(0), kHistoryEntries, false, false},
        {"wiped, erased cells", WithUsedEntries(0, 0xFF), kHistoryEntries, false, false},
        {"with the run's own entry", withOwn, kHistoryEntries, false, true},
        {"own entry, another version", ownOtherVersion, kHistoryEntries, false, true},
        {"a later run dated the day before", anotherRun(Date(8, 12, 2026), "tester"), kHistoryEntries, true, true},
        {"a later run dated a year ahead", anotherRun(Date(9, 12, 2027), "tester"), kHistoryEntries, true, true},
        {"a later run in the run's own slot", sameSlotOtherUser, kHistoryEntries, true, false},
        {"a later run beyond the blocks read", anotherRun(Date(8, 12, 2026), "tester"), 4, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryHasEntryOfAnotherRun(c.now, c.blocks, saved, own), c.another) << c.name;
        EXPECT_EQ(HoldsHistoryEntry(c.now, c.blocks, own), c.holdsOwn) << c.name;
    }
    // With no planned entry, the one in slot 3 of withOwn matches nothing the run read or wrote,
    // so it counts as another run's.
    EXPECT_TRUE(HistoryHasEntryOfAnotherRun(withOwn, kHistoryEntries, saved, OwnHistoryEntry{}))
        << "a run that planned no entry has none on the ECU";
}

// Bytes 2 and 3, both zero, take the values of bytes 0 and 1, and a zero byte 5 takes byte 4; a
// pair with any non-zero byte, as 00 01, stays, and bytes past the sixth are not checked.
TEST(RecordRepairs, Record17FillsItsEmptyBytes) {
    uint8_t record[14] = {0x12, 0x34, 0x00, 0x00, 0x56, 0x00, 9, 9, 9, 9, 9, 9, 9, 9};
    RepairRecord17(record);
    EXPECT_EQ(std::vector<uint8_t>(record, record + 6), (std::vector<uint8_t>{0x12, 0x34, 0x12, 0x34, 0x56, 0x56}));
    uint8_t kept[14] = {0x12, 0x34, 0x00, 0x01, 0x56, 0x07};
    RepairRecord17(kept);
    EXPECT_EQ(std::vector<uint8_t>(kept, kept + 6), (std::vector<uint8_t>{0x12, 0x34, 0x00, 0x01, 0x56, 0x07}));
}

// Bytes 4 and 6 become 0xFF and the last byte the sum of the first nine kept to eight bits:
// 1+2+3+4+255+6+255+8+9 = 543, which gives 543 - 512 = 31, or 0x1F.
TEST(RecordRepairs, Record33GetsItsFixedBytesAndSum) {
    uint8_t record[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    RepairRecord33(record);
    EXPECT_EQ(std::vector<uint8_t>(record, record + 10),
              (std::vector<uint8_t>{1, 2, 3, 4, 0xFF, 6, 0xFF, 8, 9,
                                    static_cast<uint8_t>(1 + 2 + 3 + 4 + 0xFF + 6 + 0xFF + 8 + 9)}));
}

}  // namespace
