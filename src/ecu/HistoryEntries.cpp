/*
 * Builds and recognizes entries in a history of 10 slots of 16 bytes. A planned entry holds a BCD
 * date and a user name. Adding it copies in the 4 version bytes (3 to 6) and empties the following
 * slot. The checks compare the history read now against a saved copy and the planned entry,
 * ignoring those version bytes.
 */
#include <algorithm>
#include <cstring>

#include "ecu/ProgrammingHistory.h"

namespace {

constexpr size_t kUserNameBytes = 8;
constexpr std::ptrdiff_t kVersionAt = 3;
constexpr std::ptrdiff_t kVersionBytes = 4;

}  // namespace

uint8_t ToBcd(uint8_t value) {
    uint8_t tens = 0;
    // Repeated subtraction splits the tens from the ones, e.g. 47 gives tens 4 and ones 7, so the
    // result is 0x47.
    while (value >= 10) {
        value = static_cast<uint8_t>(value - 10);
        ++tens;
    }
    return static_cast<uint8_t>(tens << 4 | value);
}

bool IsHistoryEntryUsed(std::span<const uint8_t, kHistoryEntrySize> entry) {
    return entry[0] >= 0x01 && entry[0] <= 0x31;
}

int FindHistorySlot(std::span<const uint8_t, kHistoryEntries * kHistoryEntrySize> history) {
    int slot = 0;
    // The last slot is never tested, so when slots 0 to 8 are all used the new entry lands in slot
    // 9.
    while (slot < kHistoryEntries - 1 &&
           IsHistoryEntryUsed(history.subspan(size_t(slot) * kHistoryEntrySize).first<kHistoryEntrySize>()))
        ++slot;
    return slot;
}

OwnHistoryEntry PlanHistoryEntry(int slot, const std::tm& date, std::string_view userName) {
    OwnHistoryEntry entry;
    entry.slot = slot;
    entry.bytes[0] = ToBcd(static_cast<uint8_t>(date.tm_mday));
    entry.bytes[1] = ToBcd(static_cast<uint8_t>(date.tm_mon + 1));
    // The year is taken within its century, e.g. tm_year 124 gives 2024, then 24, then 0x24.
    entry.bytes[2] = ToBcd(static_cast<uint8_t>((date.tm_year + 1900 - 2000) % 100));
    // The name fills bytes 7 to 14 at most, with no terminator when it is 8 bytes long; byte 15
    // stays zero.
    std::memcpy(entry.bytes.data() + 7, userName.data(), std::min(userName.size(), kUserNameBytes));
    return entry;
}

void AddHistoryEntry(std::span<uint8_t, kHistoryEntries * kHistoryEntrySize> history, const OwnHistoryEntry& entry,
                     const std::array<char, 4>& version) {
    // A slot of -1 means no planned entry, and the history is left as it was.
    if (entry.slot < 0 || entry.slot >= kHistoryEntries) return;
    uint8_t* at = history.data() + size_t(entry.slot) * kHistoryEntrySize;
    std::memcpy(at, entry.bytes.data(), kHistoryEntrySize);
    std::memcpy(at + kVersionAt, version.data(), version.size());
    // Slot 9 wraps to empty slot 0.
    const int next = entry.slot + 1 < kHistoryEntries ? entry.slot + 1 : 0;
    std::memset(history.data() + size_t(next) * kHistoryEntrySize, 0, kHistoryEntrySize);
}

namespace {

// Bytes 0 to 2 and 7 to 15 are compared, so a matching entry counts whatever version it took.
bool IsOwnEntry(std::span<const uint8_t, kHistoryEntrySize> entry, const OwnHistoryEntry& own) {
    return std::equal(entry.begin(), entry.begin() + kVersionAt, own.bytes.begin()) &&
           std::equal(entry.begin() + kVersionAt + kVersionBytes, entry.end(),
                      own.bytes.begin() + kVersionAt + kVersionBytes);
}

std::span<const uint8_t, kHistoryEntrySize> EntryAt(HistoryBytes history, int slot) {
    return history.subspan(size_t(slot) * kHistoryEntrySize).first<kHistoryEntrySize>();
}

}  // namespace

bool HistoryHasEntryOfAnotherRun(HistoryBytes now, int blocksNow, HistoryBytes saved, const OwnHistoryEntry& own) {
    // Only slots the ECU actually reported are judged.
    const int blocks = std::clamp(blocksNow, 0, kHistoryEntries);
    for (int slot = 0; slot < blocks; ++slot) {
        const auto entry = EntryAt(now, slot);
        if (!IsHistoryEntryUsed(entry)) continue;
        const auto before = EntryAt(saved, slot);
        if (std::equal(entry.begin(), entry.end(), before.begin())) continue;
        // A changed used slot belongs to another run unless it is the planned slot and holds the
        // planned entry.
        if (slot != own.slot || !IsOwnEntry(entry, own)) return true;
    }
    return false;
}

bool HoldsHistoryEntry(HistoryBytes now, int blocksNow, const OwnHistoryEntry& own) {
    return own.slot >= 0 && own.slot < std::clamp(blocksNow, 0, kHistoryEntries) &&
           IsHistoryEntryUsed(EntryAt(now, own.slot)) && IsOwnEntry(EntryAt(now, own.slot), own);
}
