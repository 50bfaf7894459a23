#include "ecu/ProgrammingHistory.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/CFlashDlg.h"
#include "link/RequestTable.h"
#include "platform/Clock.h"
#include "platform/SystemInfo.h"

uint8_t& LastHistoryEntryIndex() {
    static uint8_t index = 0;
    return index;
}

// When the operator proceeds: this run's entry, dated now, into the first free slot of the history
// as it will be written back. Without the date there is none, and the history is written back as it
// was read: an entry without its date would be an unused slot that the next update overwrites.
void CFlashDlg::PlanOwnHistoryEntry() {
    ownHistoryEntry = {};
    std::tm date{};
    if (!platform.clock.LocalTime(date)) return;
    std::string userName;
    if (!platform.system.UserName(userName)) userName.clear();
    ownHistoryEntry = PlanHistoryEntry(FindHistorySlot(HistoryBytes(ecuDataSnapshot.local69)), date, userName);
}

// In stage 3 the planned entry for this update; in stage 6 that entry takes the version now running.
void CFlashDlg::AddProgrammingHistoryEntry() {
    std::span<uint8_t, kHistoryEntries * kHistoryEntrySize> history(ecuDataSnapshot.local69);
    uint8_t& last = LastHistoryEntryIndex();
    if (sessionStage == Stage::Completion) {
        if (historyEntryAdded == 1)
            std::memcpy(history.data() + size_t(last) * kHistoryEntrySize + 3, historyVersion.data(),
                        historyVersion.size());
        return;
    }
    if (ownHistoryEntry.slot < 0) return;
    AddHistoryEntry(history, ownHistoryEntry, historyVersion);
    last = static_cast<uint8_t>(ownHistoryEntry.slot);
    historyEntryAdded = 1;
}

// The blocks that were read, and this run's entry with the emptied entry after it. A block never
// read holds zeros that are not the ECU's: writing them would wipe older entries.
int CFlashDlg::HistoryBlocksToWrite() const {
    int blocks = historyBlocksRead;
    if (historyEntryAdded == 1) blocks = std::max(blocks, LastHistoryEntryIndex() + 2);
    return std::min(blocks, kHistoryEntries);
}

// The history goes back block by block from block 0; with none of it to write the run goes on.
void CFlashDlg::BeginHistoryWrite() {
    blockIndex = 0;
    if (HistoryBlocksToWrite() == 0) {
        EndHistoryWrite();
        return;
    }
    MakePending(Row::WriteHistory);
}

// One block of the history written; after the last one to write the run goes on.
void CFlashDlg::OnHistoryWriteReply() {
    if (!IsPending(Row::WriteHistory)) return;  // an answer to nothing asked
    const int next = blockIndex + 1;
    if (next < HistoryBlocksToWrite()) {
        blockIndex = static_cast<uint8_t>(next);
        return;
    }
    EndHistoryWrite();
}

// After the last block, and for an ECU without the history or one that will not take it: the
// history is not sent again and the run goes on.
void CFlashDlg::EndHistoryWrite() {
    Withdraw(Row::WriteHistory);
    blockIndex = 0;
    if (sessionStage == Stage::Completion)
        MakePending(Row::StopSession);
    else
        ScheduleNextRestoreWrite();
}
