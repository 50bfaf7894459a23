// What the ECU holds now against a journal, from its entries, records and identity: one table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "JournalSamples.h"
#include "ecu/SnapshotRecords.h"
#include "journal/EcuSinceJournal.h"

namespace {

// The ECU's present state as CompareWithJournal sees it: a record snapshot plus the saved marks.
// The copy constructor copies the snapshot into a fresh allocation, so the lambdas below, which
// take an Ecu by value, change only their own copy.
struct Ecu {
    Ecu() = default;
    Ecu(const Ecu& o) : snapshot(std::make_unique<EcuDataSnapshot>(*o.snapshot)), marks(o.marks) {}
    Ecu(Ecu&&) = default;

    std::unique_ptr<EcuDataSnapshot> snapshot = std::make_unique<EcuDataSnapshot>();
    std::array<int32_t, kSavedMarkCount> marks{};

    EcuRecordsNow Now() const { return {*snapshot, marks, kHistoryEntries}; }
};

// A record of the journal's with a saved mark: its field in a snapshot.
uint8_t* FirstMarkedRecord(EcuDataSnapshot& snapshot, int& mark) {
    // Walks the records in table order and stops at the first one with a saved mark, reporting
    // that mark's index through mark. It returns nullptr, leaving mark untouched, when no record
    // has one.
    for (const SnapshotRecord& record : SnapshotRecords())
        if (record.markIndex >= 0) {
            mark = record.markIndex;
            return FieldOf(snapshot, record);
        }
    return nullptr;
}

TEST(EcuSinceJournal, FromTheEcusEntriesRecordsAndSoftware) {
    // The journal: what the run read (history with two entries), its own entry planned in slot 2.
    auto journal = SampleEntry();
    // The history is cleared, then the first byte of each of the first two 16-byte slots is set.
    // Slots 0 and 1 then hold entries, and slot 2, where the run plans its own entry, stays free.
    std::memset(journal->snapshot.local69.data(), 0, journal->snapshot.local69.size());
    journal->snapshot.local69[0] = 0x03;
    journal->snapshot.local69[16] = 0x04;
    journal->savedMarks.fill(1);
    std::tm proceeded{};
    proceeded.tm_mday = 9;
    proceeded.tm_mon = 11;
    proceeded.tm_year = 126;
    journal->ownHistoryEntry = PlanHistoryEntry(2, proceeded, "tester");

    const auto asSaved = [&] {
        Ecu ecu;
        *ecu.snapshot = journal->snapshot;
        ecu.marks.fill(1);
        return ecu;
    };
    const auto withOwnEntry = [&](Ecu ecu) {
        AddHistoryEntry(ecu.snapshot->local69, journal->ownHistoryEntry, {'4', '7', '7', 'E'});
        return ecu;
    };
    // Inverts the first byte of the first marked record, so that record no longer matches the
    // journal. The dereference expects the table to hold at least one marked record.
    const auto recordLost = [&](Ecu ecu) {
        int mark = 0;
        *FirstMarkedRecord(*ecu.snapshot, mark) ^= 0xFF;
        return ecu;
    };
    // Writes a different entry into slot 2, the slot the run planned for its own entry, as another
    // PC's update would.
    const auto anotherEntry = [&](Ecu ecu) {
        std::tm ahead = proceeded;
        ahead.tm_year = 130;  // a PC whose clock is years ahead
        AddHistoryEntry(ecu.snapshot->local69, PlanHistoryEntry(2, ahead, "otherpc"), {'9', '9', '9', 'E'});
        return ecu;
    };

    using S = EcuSinceJournal;
    const struct {
        const char* name;
        Ecu ecu;
        JournalProgress progress;
        S since;
    } cases[] = {
        {"its records as saved", asSaved(), JournalProgress::ProgrammingStarted, S::HoldsJournalData},
        {"its records as saved and the run's own entry", withOwnEntry(asSaved()), JournalProgress::ProgrammingStarted,
         S::HoldsJournalData},
        {"wiped, cut before the write-back", recordLost(asSaved()), JournalProgress::ProgrammingStarted, S::AsLeft},
        {"the own entry written, a record not", withOwnEntry(recordLost(asSaved())),
         JournalProgress::ProgrammingStarted, S::WriteBackBegan},
        {"another update since", anotherEntry(recordLost(asSaved())), JournalProgress::ProgrammingStarted,
         S::UpdatedSince},
        {"records refused then, the others as written", withOwnEntry(recordLost(asSaved())),
         JournalProgress::WriteBackIncomplete, S::AsLeft},
    };
    // All cases share one journal, so its progress and the records it left out are set afresh on
    // each pass.
    for (const auto& c : cases) {
        journal->header.progress = c.progress;
        journal->notWrittenBack = {};
        // For an incomplete write-back, the journal lists the same first marked record that
        // recordLost altered; a scratch snapshot is used only to find that record's mark. Its
        // difference is then the refusal itself, which is why that case reads AsLeft.
        if (c.progress == JournalProgress::WriteBackIncomplete) {
            int mark = 0;
            EcuDataSnapshot scratch{};
            FirstMarkedRecord(scratch, mark);
            journal->notWrittenBack[static_cast<std::size_t>(mark)] = 1;
        }
        EXPECT_EQ(CompareWithJournal(c.ecu.Now(), *journal), c.since) << c.name;
    }

    // Records refused then, and another one changed since: nobody can tell which data to keep.
    journal->header.progress = JournalProgress::WriteBackIncomplete;
    // Besides the refused record, one other marked record that was written back is altered: its
    // low four bits are flipped, then the loop stops. A change the refusal cannot explain
    // therefore remains.
    Ecu twoLost = withOwnEntry(recordLost(asSaved()));
    for (const SnapshotRecord& record : SnapshotRecords())
        if (record.markIndex >= 0 && journal->notWrittenBack[static_cast<std::size_t>(record.markIndex)] == 0) {
            *FieldOf(*twoLost.snapshot, record) ^= 0x0F;
            break;
        }
    EXPECT_EQ(CompareWithJournal(twoLost.Now(), *journal), S::RecordsChangedSince);
}

// A journal written back by a later run, whose own journal keeps the same data: when the later
// one shows the ECU changed since, the earlier one must not be used as if nothing had.
TEST(EcuSinceJournal, JournalsOfTheSameDataShareWhatOneShowsChangedSince) {
    using S = EcuSinceJournal;
    const auto earlier = SampleEntry(), later = SampleEntry(), otherData = SampleEntry(),
               otherEcu = SampleEntry("VF1AB000123456789");
    later->hasRecordsReadAtStart = true;
    otherData->snapshot.local69[0] ^= 0x01;
    const JournalEntry* journals[] = {earlier.get(), later.get(), otherData.get(), otherEcu.get()};
    struct Case {
        const char* name;
        std::array<S, 4> since, shared;
    };
    const Case cases[] = {
        {"the later one's own entry on the ECU, its records not",
         {S::AsLeft, S::WriteBackBegan, S::AsLeft, S::AsLeft},
         {S::WriteBackBegan, S::WriteBackBegan, S::AsLeft, S::AsLeft}},
        {"the earlier one updated since",
         {S::UpdatedSince, S::AsLeft, S::AsLeft, S::AsLeft},
         {S::UpdatedSince, S::UpdatedSince, S::AsLeft, S::AsLeft}},
        {"the data on the ECU stays so",
         {S::HoldsJournalData, S::WriteBackBegan, S::AsLeft, S::AsLeft},
         {S::HoldsJournalData, S::WriteBackBegan, S::AsLeft, S::AsLeft}},
        {"other data, another ECU: their own",
         {S::AsLeft, S::AsLeft, S::RecordsChangedSince, S::UpdatedSince},
         {S::AsLeft, S::AsLeft, S::RecordsChangedSince, S::UpdatedSince}},
    };
    // OneVerdictForTheSameData rewrites the array in place. As the table shows, a WriteBackBegan
    // or UpdatedSince of either earlier or later, which hold the same data, is given to both;
    // otherData and otherEcu keep their own verdicts.
    for (const Case& c : cases) {
        std::array<S, 4> since = c.since;
        OneVerdictForTheSameData(journals, since);
        EXPECT_EQ(since, c.shared) << c.name;
    }
}

}  // namespace
