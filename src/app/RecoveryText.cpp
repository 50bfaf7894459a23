#include "app/RecoveryText.h"

#include <algorithm>

#include "app/CFlashDlg.h"
#include "app/GuidanceTexts.h"
#include "app/Texts.h"
#include "journal/Journal.h"
#include "platform/DialogHost.h"

std::string CommandLineWord(std::string_view path) {
#ifdef _WIN32
    static constexpr std::string_view kPlainMarks = "/\\._-+:,=@%";
#else
    static constexpr std::string_view kPlainMarks = "/._-+:,=@%";  // a backslash escapes in a POSIX shell
#endif
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               kPlainMarks.find(c) != std::string_view::npos;
    };
    if (!path.empty() && std::all_of(path.begin(), path.end(), plain)) return std::string(path);
#ifdef _WIN32
    // A Windows path cannot hold '"'.
    return "\"" + std::string(path) + "\"";
#else
    // Nothing is special between single quotes in a POSIX shell ('$', '`', '!', '"', '\\'); a
    // quote itself ends them, is written escaped, and opens them again.
    std::string word = "'";
    for (const char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
#endif
}

std::string ResumeCommandFor(std::string_view journalPath, std::string_view program) {
    return CommandLineWord(program) + Text::ResumeOption + CommandLineWord(journalPath);
}

namespace {

std::string JournalLine(std::string_view journalPath, bool ownJournal) {
    return std::string(ownJournal ? Text::RunJournal : Text::DataJournal) + std::string(journalPath);
}

}  // namespace

std::string RecoverySteps(std::string_view journalPath, bool ownJournal) {
    if (journalPath.empty()) return std::string(Text::RunKeptNoJournal) + "\n" + Text::RunAgain;
    return JournalLine(journalPath, ownJournal) + "\n" + Text::FinishFromJournal + "\n  " +
           ResumeCommandFor(journalPath);
}

std::string WindowRecoverySteps(std::string_view journalPath, bool ownJournal, std::string_view consoleProgram) {
    if (journalPath.empty()) return RecoverySteps(journalPath, ownJournal);
    return std::string(Text::StartAgainOffersData) + "\n" + JournalLine(journalPath, ownJournal) + "\n" +
           Text::ConsoleCanFinish + "\n  " + ResumeCommandFor(journalPath, consoleProgram);
}

std::string EcuRecoveryText(std::string_view journalPath, bool ownJournal) {
    return std::string(Text::EcuNotProgrammed) + "\n" + RecoverySteps(journalPath, ownJournal);
}

const char* EcuStateName(EcuState state) {
    switch (state) {
    case EcuState::Untouched: return "untouched";
    case EcuState::Programmed: return "programmed";
    case EcuState::Unprogrammed: return "unprogrammed";
    }
    return "untouched";
}

bool CFlashDlg::EcuBeingChanged() const { return programmingStarted != 0 && runEnded == 0; }

EcuState CFlashDlg::EcuStateNow() const {
    if (finishedOk != 0) return EcuState::Programmed;
    return programmingStarted != 0 ? EcuState::Unprogrammed : EcuState::Untouched;
}

std::string CFlashDlg::JournalPath() const {
    const Journal* journal = journalSettings.journal;
    return journal && journal->Active() ? journal->CurrentPath() : std::string();
}

std::string CFlashDlg::JournalToResume() const {
    // finishedOk first: set after the reservations' last write (see the thread map).
    if (finishedOk != 0 && !reservations.RecordsLeftOut()) return {};
    // Once programming has started, this run's own journal holds the ECU's data (its programming
    // mark is on disk); a run that keeps none leaves it where it was read from.
    if (programmingStarted != 0) {
        if (std::string own = JournalPath(); !own.empty())
            return NeedsRestore(journalSettings.journal->Current()->header) ? own : std::string();
    }
    return restoreSource ? restoreSource->path : std::string();
}

bool CFlashDlg::DataWrittenBack() const {
    const Journal* journal = journalSettings.journal;
    return journal && journal->Active() && journal->Current()->header.progress == JournalProgress::WriteBackFinished;
}

std::string CFlashDlg::ResumeSteps(bool window) const {
    // Cut off after the write-back: the ECU holds its data again and a plain run finishes it.
    if (DataWrittenBack()) return std::string(Text::DataWrittenBack) + "\n" + Text::RunAgain;
    const std::string journal = JournalToResume();
    const bool own = journal == JournalPath();
    return window ? WindowRecoverySteps(journal, own, consoleProgram) : RecoverySteps(journal, own);
}

std::string CFlashDlg::RecoveryText() const { return std::string(Text::EcuNotProgrammed) + "\n" + ResumeSteps(false); }

std::string CFlashDlg::ClosingWords(bool window) const {
    switch (EcuStateNow()) {
    case EcuState::Programmed:
        return ReservationWords(reservations, JournalToResume(), window,
                                window ? std::string_view(consoleProgram) : std::string_view(Text::ConsoleProgram));
    case EcuState::Unprogrammed: return std::string(Text::EcuNotProgrammed) + "\n" + ResumeSteps(window);
    case EcuState::Untouched: break;
    }
    if (!JournalToResume().empty()) return std::string(Text::ChangedNothingStillBlank) + "\n" + ResumeSteps(window);
    return sessionStage != Stage::Identification ? Text::ChangedNothing : "";
}

void CFlashDlg::TellRunEnd() {
    if (!RunEnded()) return;
    switch (EcuStateNow()) {
    case EcuState::Unprogrammed: ShowRecoveryBox(); break;
    case EcuState::Programmed:
        if (!reservations.Any() || recoveryTold.exchange(true)) break;
        platform.host.ShowMessageBox(std::string(Text::FinishedOk) + "\n\n" + ClosingWords(true),
                                     Text::ReservationsCaption, MessageIcon::Exclamation, MessageButtons::Ok);
        break;
    case EcuState::Untouched: break;
    }
}

// Once per run: a box of a lost line or of the session's end may have told it already, while
// the operator's close question was still open.
void CFlashDlg::ShowRecoveryBox() {
    if (recoveryTold.exchange(true)) return;
    platform.host.ShowMessageBox(ClosingWords(true), Text::EcuNotProgrammedCaption, MessageIcon::Exclamation,
                                 MessageButtons::Ok);
}
