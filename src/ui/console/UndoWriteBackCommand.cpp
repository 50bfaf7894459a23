/*
 * Loads the journal at `path`, derives from its entry the journal that undoes its write-back, and
 * saves that as a new journal, printing the --resume command that writes it back. Each failure is
 * written to `err` with the program's prefix and returns kExitRunFailed.
 */
#include "ui/console/UndoWriteBackCommand.h"

#include "app/RecoveryText.h"
#include "ecu/PrintableText.h"
#include "journal/Journal.h"
#include "journal/UndoWriteBack.h"
#include "ui/console/CliOptions.h"

int UndoWriteBackCommand(Journal& journal, const std::string& path, std::ostream& out, std::ostream& err) {
    const std::string prefix = std::string(Text::ConsoleProgram) + ": ";
    JournalProblem problem;
    // On failure, `problem.text` carries the reason used in the message below.
    const std::unique_ptr<JournalFile> file = journal.Load(path, problem);
    if (!file) {
        err << prefix << PrintableText(path) << " cannot be used: " << PrintableText(problem.text) << '\n'
            << std::flush;
        return kExitRunFailed;
    }
    // No undo entry means the run of this journal wrote no other journal's data back.
    const std::optional<JournalEntry> undo = UndoOfWriteBack(file->entry);
    if (!undo) {
        err << prefix << PrintableText(path) << ": its run wrote no other journal's data back, so there is no "
            << "write-back to undo\n"
            << std::flush;
        return kExitRunFailed;
    }
    std::string saved, reason;
    // On success, `saved` names the new journal, and the resume command below is built for it.
    if (!journal.Add(*undo, saved, reason)) {
        err << prefix << "the records cannot be saved: " << PrintableText(reason) << '\n' << std::flush;
        return kExitRunFailed;
    }
    // Paths and reasons pass through PrintableText before they reach the terminal.
    out << "The records the ECU held before the write-back of " << PrintableText(path) << " are saved in the journal "
        << PrintableText(saved) << "\nTo write them back into that ECU:\n  " << PrintableText(ResumeCommandFor(saved))
        << '\n'
        << std::flush;
    return kExitFinishedOk;
}
