/*
 * Copies the write-back's entry, swapping its data and marks with those read at start, and sets
 * its progress to ProgrammingStarted.
 */
#include "journal/UndoWriteBack.h"

#include <utility>

std::optional<JournalEntry> UndoOfWriteBack(const JournalEntry& wroteBack) {
    if (!wroteBack.hasRecordsReadAtStart) return std::nullopt;
    JournalEntry undo = wroteBack;
    std::swap(undo.snapshot, undo.recordsReadAtStart);
    std::swap(undo.savedMarks, undo.marksReadAtStart);
    undo.notWrittenBack = {};
    undo.header.progress = JournalProgress::ProgrammingStarted;
    return undo;
}
