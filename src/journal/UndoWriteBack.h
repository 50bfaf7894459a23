#pragma once

#include <optional>

#include "journal/JournalFormat.h"

// A run that wrote another journal's data back keeps in its own journal the records the ECU held
// before (its records read at start). Undoing that write-back is writing those back, as a run
// interrupted after its erase would have them written back: the undo is such a journal, holding
// the records read at start as its data, and the records that were written back as its records
// read at start, so that the undo can be undone in turn. None when the run wrote nothing back.
std::optional<JournalEntry> UndoOfWriteBack(const JournalEntry& wroteBack);
