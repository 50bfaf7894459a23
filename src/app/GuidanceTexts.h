#pragma once

// What the operator is told when a run is stopped or its line is lost: what happened and what to
// do. The program's own words, beside the designed texts of Texts.h.
namespace Text {
inline constexpr const char* EcuNotProgrammedCaption = "ECU not programmed";
inline constexpr const char* EcuNotProgrammed =
    "The ECU is not programmed: the update stopped while the ECU was being changed.";
inline constexpr const char* RunJournal = "This run's journal: ";
inline constexpr const char* DataJournal = "The journal that holds the ECU's data: ";
inline constexpr const char* FinishFromJournal = "Switch the ECU off and on, then finish the update with:";
inline constexpr const char* ConsoleProgram = "flash-updater-cli";
inline constexpr const char* ResumeOption = " --resume ";
inline constexpr const char* RunKeptNoJournal =
    "This run kept no journal: the ECU's configuration was not saved and cannot be written back.";
inline constexpr const char* DataWrittenBack =
    "The ECU's configuration has been written back already; only its program is missing.";
inline constexpr const char* RunAgain = "Switch the ECU off and on, then run the update again.";
// A window's steps: its own next start offers the journal; the console program is the other way.
inline constexpr const char* StartAgainOffersData =
    "Switch the ECU off and on, then start Flash Updater again: it offers the data saved in the journal "
    "and finishes the update.";
inline constexpr const char* ConsoleCanFinish = "The console program can finish the update from it as well:";
// A run that ended before it asked for the programming session.
inline constexpr const char* ChangedNothing = "Nothing on the ECU was changed: the update can simply be run again.";
inline constexpr const char* ChangedNothingStillBlank =
    "Nothing on the ECU was changed by this run; the ECU still lacks the data of the interrupted update.";

// After "Finished OK": what the run could not do, and what is to be done about it.
inline constexpr const char* ReservationsCaption = "Finished OK, with reservations";
inline constexpr const char* BaseNotVerified = "The base area was not verified: the ECU did not report its checksum.";
inline constexpr const char* UpperNotVerified = "The upper area was not verified: the ECU did not report its checksum.";
inline constexpr const char* RecordsRefused = "The ECU refused to take back these records: ";
inline constexpr const char* RecordsKeptIn = "They are kept in the journal: ";
inline constexpr const char* RecordsWriteAgainWith = "; run `";
inline constexpr const char* RecordsWriteAgainEnd = "` to write them again.";
inline constexpr const char* RecordsOfferedAtNextStart = "Flash Updater offers them again at its next start.";
inline constexpr const char* RecordsNotKept = "This run kept no journal: they cannot be written again.";
inline constexpr const char* JournalNotMarked = "The journal could not be marked (";
inline constexpr const char* JournalStillSays = " still says '";
inline constexpr const char* EcuHoldsItsData =
    "The ECU holds its data; a later run asks before it writes that journal's data back.";

inline constexpr const char* CloseWhileChangingCaption = "Stop programming?";
inline constexpr const char* CloseWhileChanging =
    "The ECU is being programmed. Closing now stops the update and leaves the ECU without a working program.";
inline constexpr const char* CloseAnyway = "Close anyway?";
inline constexpr const char* LeftWithoutProgram = "The update has stopped and left the ECU without a working program.";

inline constexpr const char* AdapterLostCaption = "Adapter lost";
inline constexpr const char* RunEndedBecause = "The run has ended: ";
inline constexpr const char* CheckAdapter = "Check the adapter's cable and power, then start the program again.";

// The windows' choice of the adapter's port ("Port..." in the window menu).
inline constexpr const char* PortMenuEntry = "&Port...";
inline constexpr const char* PortDialogCaption = "Port";
inline constexpr const char* PortDialogPrompt = "The port the adapter is connected to:";
inline constexpr const char* AllPortsSearch = "All ports (search)";
inline constexpr const char* PortNote = "Port: ";
inline constexpr const char* PortNotFound = "not found";
inline constexpr const char* ChosenPortMissing =
    "The chosen port was not found: connect the adapter, or choose another port with \"Port...\" in the "
    "window menu.";
inline constexpr const char* PortFromNextStart =
    "The adapter has answered on %s already: the port chosen is used from the next start of Flash Updater.";

// Where to look when the system lists no serial port at all.
#ifdef _WIN32
inline constexpr const char* NoPortHint =
    "In Device Manager, look under Ports (COM & LPT): the adapter shows there as a COM port once "
    "its USB-serial driver is installed. Missing, or marked with a warning sign: install the driver "
    "from the adapter's maker.";
#else
inline constexpr const char* NoPortHint = "";
#endif
}  // namespace Text
