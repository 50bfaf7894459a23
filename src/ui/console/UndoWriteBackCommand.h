#pragma once

#include <ostream>
#include <string>

class Journal;

// --undo-write-back FILE: the records an ECU held before the run of FILE wrote another journal's
// data over them, saved as a journal of their own in the journal's folder, with the --resume
// command that writes them back. Touches no ECU. The exit code: 0 saved, 1 nothing to undo or
// not saved, each with its reason on `err`.
int UndoWriteBackCommand(Journal& journal, const std::string& path, std::ostream& out, std::ostream& err);
