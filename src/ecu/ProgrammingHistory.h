#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string_view>

inline constexpr int kHistoryEntries = 10;
inline constexpr int kHistoryEntrySize = 16;

// Packed BCD of 0..99.
uint8_t ToBcd(uint8_t value);

// An entry is used when its day byte is a BCD day, 0x01..0x31.
bool IsHistoryEntryUsed(std::span<const uint8_t, kHistoryEntrySize> entry);

// The slot of the next entry: the first one not used; 9 when entries 0 to 8 are all used.
int FindHistorySlot(std::span<const uint8_t, kHistoryEntries * kHistoryEntrySize> history);

using HistoryBytes = std::span<const uint8_t, kHistoryEntries * kHistoryEntrySize>;

// The entry a run writes for itself, planned when the operator proceeds, before anything is erased,
// so that its journal knows it before the ECU does. The version bytes (3 to 6) are filled in when
// it is written: the ECU reports the version only once its base area is programmed.
struct OwnHistoryEntry {
    int slot = -1;  // none: the history goes back as it was read
    std::array<uint8_t, kHistoryEntrySize> bytes{};
    bool operator==(const OwnHistoryEntry&) const = default;
};

// The entry for `slot`: date, no version yet, the first 8 bytes of the user name.
OwnHistoryEntry PlanHistoryEntry(int slot, const std::tm& date, std::string_view userName);

// Writes the planned entry with its version into its slot and empties the entry after it, so the
// newest entry is always followed by an empty one.
void AddHistoryEntry(std::span<uint8_t, kHistoryEntries * kHistoryEntrySize> history, const OwnHistoryEntry& entry,
                     const std::array<char, 4>& version);

// Whether the history the ECU holds now (its first `blocksNow` blocks read) has an entry that is
// neither one the run of a journal read (`saved`) nor that run's own entry, whatever version
// it took: another update has been written since. Decided from the entries alone, never from
// their dates, which come from clocks of other machines and other time zones.
bool HistoryHasEntryOfAnotherRun(HistoryBytes now, int blocksNow, HistoryBytes saved, const OwnHistoryEntry& own);
// Whether the history (its first `blocksNow` blocks read) holds the run's own entry, whatever
// version it took.
bool HoldsHistoryEntry(HistoryBytes now, int blocksNow, const OwnHistoryEntry& own);

// The entry written last in this process, kept from one run to the next.
uint8_t& LastHistoryEntryIndex();
