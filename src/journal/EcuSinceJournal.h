#pragma once

#include <cstdint>
#include <span>

#include "ecu/EcuDataSnapshot.h"
#include "journal/JournalFormat.h"

// What the ECU holds now against what a journal's run saved from it and wrote to it. Decided from
// the ECU's history entries and records alone: never by comparing the clocks of two runs.
enum class EcuSinceJournal {
    AsLeft,            // nothing since the run but what the run did itself: its data is the journal's
    HoldsJournalData,  // every record the journal saved reads as saved: nothing to write back
    // The run's own history entry is on the ECU, and not all its records: the write-back was cut
    // off, or its end could not be marked and the records changed since. Nobody can tell which.
    WriteBackBegan,
    RecordsChangedSince,  // a write-back that ended without some records: others changed since
    UpdatedSince,         // the history holds an entry of another update since the run
};

// What the ECU reads now: its records, which of them were read whole, and how many history
// blocks were read.
struct EcuRecordsNow {
    const EcuDataSnapshot& snapshot;
    std::span<const int32_t, kSavedMarkCount> marks;
    int historyBlocks = 0;
};

EcuSinceJournal CompareWithJournal(const EcuRecordsNow& ecu, const JournalEntry& journal);

// Whether a journal with this comparison may be used without the operator's word.
bool EcuChangedSince(EcuSinceJournal since);

// Journals of one ECU that hold the same data (a run that wrote an earlier journal back keeps
// that journal's data in its own) tell of one story: what one of them shows changed since (its
// run's own history entry on the ECU, its records not) holds for all. A journal that compares as
// left takes the verdict of another of the same data that does not; `since[i]` is journal i's.
void OneVerdictForTheSameData(std::span<const JournalEntry* const> journals, std::span<EcuSinceJournal> since);
