/*
 * Holds the operator-facing texts of the journal as compile-time string constants. The journal
 * code joins them with journal paths, system reasons and identity descriptions, then shows them in
 * message boxes or passes them to FinishWithStatus as the run's final status. Texts ending in ": "
 * or a space are prefixes that a path, folder or time follows. The texts beginning "Not
 * programmed" end a run before programming.
 */
#pragma once

// Texts of the journal, as the operator sees them.
namespace Text {
// BeginJournal follows this with ":\n", the failure reason and JournalFolder plus the journal
// folder, and the result precedes ProgramWithoutCopy.
inline constexpr const char* JournalNotSaved = "The ECU's data could not be saved before programming";
inline constexpr const char* JournalFolder = "Folder: ";
// Asked with Yes/No only when the run is not unattended; Yes lets programming go on without a
// journal.
inline constexpr const char* ProgramWithoutCopy =
    "Program anyway? If the update is interrupted, the ECU's configuration cannot be restored.";
// Final status when a journal cannot be begun or its programming-start mark fails; the reason is
// appended in parentheses.
inline constexpr const char* NotProgrammedNoJournal = "Not programmed - the ECU's data could not be saved";

// Used when the ECU's identity is known; otherwise InterruptedRunFound is used instead, and both
// identities are shown before InterruptedRunQuestion.
inline constexpr const char* InterruptedRunOfThisEcu =
    "An update of this ECU was interrupted before its data had been written back.";
inline constexpr const char* WriteBackQuestion = "Write the data saved then back after programming?";
inline constexpr const char* InterruptedRunFound =
    "An update was interrupted before the ECU's data had been written back. This ECU's VIN cannot be read "
    "(an erase leaves none), so it may be that ECU.";
inline constexpr const char* InterruptedRunQuestion =
    "Is this that ECU? Yes: its saved data is written back after programming. No: it is programmed with the "
    "data read from it now.";
// Heads the journal's description, and ThisEcuHeading the ECU's, where the two identities are set
// side by side.
inline constexpr const char* JournalHeading = "Journal:";
inline constexpr const char* ThisEcuHeading = "This ECU:";
// Shown with an information icon and the journal's path, once for each journal the choice passed
// over.
inline constexpr const char* JournalLeftUnused = "An unfinished journal of another ECU was left unused: ";
// Completed with the start time of the journal taken, as the status once that journal is held.
inline constexpr const char* JournalRestoring = "Writing back the data saved by the run of ";
// Followed by the path, a newline and one of the four reasons below, picked by the named journal's
// recorded progress.
inline constexpr const char* JournalUnusable = "A journal cannot be used: ";
inline constexpr const char* JournalKeptAs = "It has been kept as ";

// An unattended run that cannot tell whether this is the interrupted ECU.
inline constexpr const char* MaybeInterruptedEcu =
    "This ECU's VIN cannot be read (an erase leaves none), and an update was interrupted before the data of "
    "the ECU it read had been written back. The journal of that update: ";
// Closes the MaybeInterruptedEcu message, after the journal path and both identities.
inline constexpr const char* WaysOn =
    "If this is that ECU, run again with --resume and the journal's path; if it is not, run again with "
    "--no-resume.";
inline constexpr const char* NotProgrammedMaybeInterrupted =
    "Not programmed - this may be the ECU of an interrupted update";

// A journal the operator named.
inline constexpr const char* NamedJournalUnusable = "Not programmed - the journal named cannot be used";
inline constexpr const char* NamedJournalOfAnotherEcu = "Not programmed - the journal named is of another ECU";
inline constexpr const char* JournalOfAnotherEcu = "The journal holds the data of another ECU: ";
// Progress Finished gives this reason, Superseded the next, Saved JournalErasedNothing and
// WriteBackFinished JournalWrittenBack; ProgrammingStarted and WriteBackIncomplete give an empty
// reason.
inline constexpr const char* JournalFinished = "its update finished: the ECU holds that data";
inline constexpr const char* JournalSuperseded = "a later run holds its data, or the ECU holds it again";
inline constexpr const char* JournalErasedNothing = "its run erased nothing: the ECU still holds its data";
inline constexpr const char* JournalWrittenBack = "its data was written back to the ECU already";

// An ECU whose identification reads erased: only an interrupted run's journal can tell what it is.
inline constexpr const char* BlankEcuNeedsJournal =
    "This ECU's identification reads erased: an update was cut off before it was programmed again, and only "
    "that update's journal tells which firmware it needs. Run again and answer Yes when asked, or with "
    "--resume and the path of this journal: ";
// The ECU may have changed since its journal was saved: the operator decides.
inline constexpr const char* EcuUpdatedSinceJournal =
    "The ECU's programming history holds an entry of another update since the run of this journal, so its data "
    "may be newer than the journal's: ";
// This text, the one before and the one after match the EcuSinceJournal verdicts UpdatedSince,
// WriteBackBegan and RecordsChangedSince; AsLeft and HoldsJournalData give no reason.
inline constexpr const char* WriteBackBeganBeforeJournal =
    "The run of this journal had begun to write the ECU's data back: either it was cut off then, or the end of "
    "its write-back could not be recorded and the ECU's records have been changed since. Only someone who knows "
    "this ECU can tell which: ";
inline constexpr const char* RecordsChangedSinceJournal =
    "The ECU's records differ from those the run of this journal wrote back, beyond the ones the ECU refused "
    "then: they may have been changed since: ";
// Checked before the journal's verdict, so it takes precedence over the three texts above; like
// them it is followed by the path, and either stands alone or prefixes the Yes/No question.
inline constexpr const char* SameVinOtherSerial =
    "This ECU reads the journal's VIN beside another hardware serial: either the write-back of its run was cut "
    "off after the VIN and before the serial, or this is another unit given the same VIN: ";
// Said once after the reasons given journal by journal, then WaysOnChanged follows.
inline constexpr const char* EcuMayHaveChangedSince =
    "The ECU may have changed since its journal was saved, so the journal is not used without your word.";
inline constexpr const char* WaysOnChanged =
    "To write the journal's data back, run again with --resume and the journal's path; to keep the ECU's data as "
    "it reads now, run again with --no-resume.";
inline constexpr const char* NotProgrammedChangedSince =
    "Not programmed - the ECU may have changed since its journal was saved";

// More than one interrupted update may be this ECU's: never chosen by time.
inline constexpr const char* SeveralInterruptedRuns =
    "More than one interrupted update may have been of this ECU. Their journals:";
// Asked for each listed journal in list order, with its number and path; the first Yes takes that
// journal and ends the questions.
inline constexpr const char* PickJournalQuestion = "Write back the data saved by journal ";
inline constexpr const char* WaysOnSeveral =
    "Run again with --resume and the path of this ECU's journal, or with --no-resume if none of them is this "
    "ECU's.";
inline constexpr const char* NotProgrammedSeveralJournals = "Not programmed - several journals may be this ECU's";

// A journal accepted that this run cannot lock for itself.
inline constexpr const char* JournalTakenMeanwhile = "Another run has taken this journal meanwhile: ";
// Shown with the path, the system's reason and JournalMustBeWritable when locking fails; a journal
// in use or changed gets JournalTakenMeanwhile instead.
inline constexpr const char* JournalCannotBeLocked = "This journal cannot be locked for the run: ";
inline constexpr const char* JournalMustBeWritable =
    "A run takes a journal by locking it for writing and marks it when its data has gone back: it must be a "
    "file this user may write, in a folder whose locks work.";
inline constexpr const char* NotProgrammedJournalNotHeld =
    "Not programmed - the journal could not be locked for this run";

// A journal that may be this ECU's is held by another running update: it cannot be read now.
inline constexpr const char* JournalOfThisEcuInUse =
    "Another running update holds a journal that may hold this ECU's data:";
// Closes the list that JournalOfThisEcuInUse heads, one journal path per line; MendTheDisk closes
// the like list for unread journals.
inline constexpr const char* WaitForTheOtherRun =
    "Let that update end (or close its program), then run again. If this ECU is not that update's, run again "
    "with --no-resume.";
inline constexpr const char* NotProgrammedJournalInUse =
    "Not programmed - a journal that may be this ECU's is in use by another run";

// A journal that may be this ECU's could not be read: the disk failed on it, or on the folder.
inline constexpr const char* JournalOfThisEcuUnread = "A journal that may hold this ECU's data could not be read:";
inline constexpr const char* MendTheDisk =
    "Mend what keeps it from being read (the reason was given with it), then run again. If this ECU is not that "
    "journal's, run again with --no-resume.";
inline constexpr const char* NotProgrammedJournalUnread =
    "Not programmed - a journal that may be this ECU's could not be read";

// Shown with the path when the image the journal's model code and variant select differs from the
// image it recorded; the run then ends as an unknown ECU.
inline constexpr const char* JournalImageDiffers =
    "The journal was saved for another firmware image than this ECU's identity selects: ";
}  // namespace Text
