/*
 * Compares what the ECU reads now with a journal to tell what happened since that journal's run,
 * then spreads a changed verdict across journals holding identical data. CompareWithJournal checks
 * the history first and then all saved records. For a write-back marked incomplete it then checks
 * all but the refused records, and otherwise whether the run's own history entry is on the ECU.
 * EcuChangedSince tells which verdicts need the operator's word.
 */
#include "journal/EcuSinceJournal.h"

#include <algorithm>
#include <cstring>

#include "ecu/EcuIdentity.h"
#include "ecu/SnapshotRecords.h"

namespace {

// The records the journal saved (all, or all but those the ECU refused in its write-back) read
// now as saved.
bool RecordsAsSaved(const EcuRecordsNow& ecu, const JournalEntry& journal, bool butNotWrittenBack) {
    // A record counts only where the journal saved it (mark 1) and the ECU now read it whole (mark
    // 1); its field bytes must then match exactly.
    for (const SnapshotRecord& record : SnapshotRecords()) {
        if (record.markIndex < 0) continue;  // the history is compared by its entries
        const auto mark = static_cast<std::size_t>(record.markIndex);
        if (journal.savedMarks[mark] != 1) continue;
        if (butNotWrittenBack && journal.notWrittenBack[mark] == 1) continue;
        if (ecu.marks[mark] != 1) return false;
        const uint8_t* now = FieldOf(ecu.snapshot, record);
        if (!std::equal(now, now + record.fieldSize, FieldOf(journal.snapshot, record))) return false;
    }
    return true;
}

}  // namespace

EcuSinceJournal CompareWithJournal(const EcuRecordsNow& ecu, const JournalEntry& journal) {
    if (HistoryHasEntryOfAnotherRun(ecu.snapshot.local69, ecu.historyBlocks, journal.snapshot.local69,
                                    journal.ownHistoryEntry))
        return EcuSinceJournal::UpdatedSince;
    if (RecordsAsSaved(ecu, journal, false)) return EcuSinceJournal::HoldsJournalData;
    // Only an incomplete write-back may lack records on purpose; the records it marked as not
    // written back are excused in the second pass.
    if (journal.header.progress == JournalProgress::WriteBackIncomplete)
        return RecordsAsSaved(ecu, journal, true) ? EcuSinceJournal::AsLeft : EcuSinceJournal::RecordsChangedSince;
    if (HoldsHistoryEntry(ecu.snapshot.local69, ecu.historyBlocks, journal.ownHistoryEntry))
        return EcuSinceJournal::WriteBackBegan;
    return EcuSinceJournal::AsLeft;
}

bool EcuChangedSince(EcuSinceJournal since) {
    return since == EcuSinceJournal::WriteBackBegan || since == EcuSinceJournal::RecordsChangedSince ||
           since == EcuSinceJournal::UpdatedSince;
}

void OneVerdictForTheSameData(std::span<const JournalEntry* const> journals, std::span<EcuSinceJournal> since) {
    const auto sameData = [](const JournalEntry& a, const JournalEntry& b) {
        return SameEcu(a.header.Identity(), b.header.Identity()) && a.savedMarks == b.savedMarks &&
               std::memcmp(&a.snapshot, &b.snapshot, sizeof a.snapshot) == 0;
    };
    for (std::size_t i = 0; i < journals.size(); ++i) {
        // Only an AsLeft verdict is replaced. Where several changed journals match, the last one
        // scanned wins, and a verdict replaced earlier in the loop can pass on to later journals.
        if (since[i] != EcuSinceJournal::AsLeft) continue;
        for (std::size_t j = 0; j < journals.size(); ++j)
            if (j != i && EcuChangedSince(since[j]) && sameData(*journals[i], *journals[j])) since[i] = since[j];
    }
}
