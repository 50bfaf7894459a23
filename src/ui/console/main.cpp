// flash-updater-cli: the Flash Updater's dialog on a terminal.
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "FlashUpdaterVersion.h"
#include "app/CFlashDlg.h"
#include "ecu/PrintableText.h"
#include "journal/InterruptedRuns.h"
#include "journal/Journal.h"
#include "journal/JournalDescription.h"
#include "link/PortChoice.h"
#include "log/SaveDebugReport.h"
#include "platform/FolderStorage.h"
#include "platform/PortEnumerator.h"
#include "session/SessionStage.h"
#include "ui/console/CliOptions.h"
#include "ui/console/ConsoleDialogHost.h"
#include "ui/console/ConsoleOutput.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/ConsoleRun.h"
#include "ui/console/DebugFileAtStart.h"
#include "ui/console/LineInput.h"
#include "ui/console/ListingJson.h"
#include "ui/console/PrivateFile.h"
#include "ui/console/RunReport.h"
#include "ui/console/TerminalWriter.h"
#include "ui/console/TerminationSignals.h"
#include "ui/console/TracingSerialPort.h"
#include "ui/console/UiEventLoop.h"
#include "ui/console/UndoWriteBackCommand.h"

namespace {

// kPrefix starts every message this program writes to standard error.
constexpr const char* kPrefix = "flash-updater-cli: ";

// The reason is printed with a pointer to --help, and the result is returned as main's exit code.
int BadUsage(const std::string& reason) {
    std::cerr << kPrefix << reason << " (see --help)\n" << std::flush;
    return kExitBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // This is called first, before any of the files below are created.
    KeepCreatedFilesPrivate();
    const ConsoleSettingsForRun console;
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<const char*> argumentTexts;
    argumentTexts.reserve(arguments.size());
    // argumentTexts points into the strings of `arguments`, which must stay unchanged while the
    // pointers are used.
    for (const std::string& argument : arguments) argumentTexts.push_back(argument.c_str());
    CliOptions options;
    // An exit code here means the program ends at once; none means the run goes on with `options`.
    if (const std::optional<int> exitCode = ParseCommandLine(static_cast<int>(argumentTexts.size()),
                                                             argumentTexts.data(), options, std::cout, std::cerr))
        return *exitCode;

    std::setlocale(LC_TIME, "");  // the debug report's time in the operator's own form

    // The ports come from the options or from FLASH_UPDATER_PORTS; a bad choice is bad usage
    // before anything is opened.
    const PortChoice ports = ChoosePorts(options.ports, std::getenv("FLASH_UPDATER_PORTS"));
    if (!ports.error.empty()) return BadUsage(ports.error);
    std::string portError;
    const std::unique_ptr<ConsolePlatform> platform = MakeConsolePlatform(ports.names, portError);
    if (!platform) return BadUsage(portError);

    FolderStorage journalFolder(FolderStorage::DefaultFolder());
    Journal journal(journalFolder);
    // Set before any command below uses the journal.
    if (options.dryRun) journal.WriteNothing();
    if (options.undoWriteBack) return UndoWriteBackCommand(journal, *options.undoWriteBack, std::cout, std::cerr);
    // The lists: what was found on standard output, that nothing was on standard error.
    if (options.listJournals) {
        const std::vector<JournalListing> listings = journal.List();
        // An empty list still ends with kExitFinishedOk; the note goes to standard error, so the
        // output stays parseable.
        if (listings.empty()) std::cerr << kPrefix << "no journals in " << journalFolder.Folder() << '\n' << std::flush;
        if (options.json) std::cout << JournalListJson(listings);
        for (const JournalListing& listing : listings)
            if (!options.json) std::cout << JournalListingLine(listing) << '\n';
        std::cout << std::flush;
        return kExitFinishedOk;
    }
    if (options.listPorts) {
        const PortEnumerator& enumerator = platform->Ports();
        // The numbers are read once and used both for the JSON form and for the plain lines.
        const std::vector<int32_t> numbers = platform->Ports().UsablePorts();
        if (numbers.empty()) std::cerr << kPrefix << "no serial ports found\n" << std::flush;
        if (options.json) std::cout << PortListJson(enumerator, numbers);
        // Numbered as the status texts number the ports.
        for (const int32_t number : numbers)
            if (!options.json)
                std::cout << PrintableText(std::to_string(number) + "  " + PortLabel(enumerator, number, "  ")) << '\n';
        std::cout << std::flush;
        return kExitFinishedOk;
    }

    PrivateOutputFile trace;
    // A trace file that cannot be opened ends the program as bad usage before the port is touched.
    if (std::string reason; options.traceFile && !trace.Open(*options.traceFile, reason)) {
        std::cerr << kPrefix << "cannot write the trace file " << *options.traceFile << ": " << reason << '\n';
        return kExitBadUsage;
    }
    AppendDebugReportsToPrivateFiles();
    // The debug file is opened now, before the ECU is touched: one that cannot serve is bad usage,
    // never a surprise in the middle of programming. A report is appended through it.
    if (std::string reason; options.debugFile && !OpenDebugFileAtStart(*options.debugFile, reason)) {
        std::cerr << kPrefix << "cannot write the debug file " << *options.debugFile << ": " << reason << '\n';
        return kExitBadUsage;
    }

    BlockTerminationSignals();  // before any thread starts, so that every thread inherits it

    const auto startedAt = std::chrono::system_clock::now();
    std::optional<TracingSerialPort> traced;
    if (options.traceFile) traced.emplace(platform->Port(), trace.Stream());
    // With a trace file, the watched port wraps the tracing port, which wraps the platform's own
    // port.
    LineWatchPort port(traced ? static_cast<SerialPort&>(*traced) : platform->Port());

    UiEventLoop loop;
    ConsoleOutput screen(std::cout, StandardOutputIsTerminal());
    // The writing thread starts here, after signals are blocked, so it inherits the blocked set.
    TerminalWriter output(screen, std::cerr, options.progress == ProgressFormat::Json);
    // Input on descriptor 0 wakes the event loop so the dialog can read the answer.
    LineInput input(0, [&loop] { loop.Wake(); });
    const PortEnumerator& enumerator = platform->Ports();
    ConsoleDialogHost host(loop, output, input, ConsoleAnswers{options.yes, options.debugFile, options.dryRun},
                           [&enumerator](int32_t number) { return PortLabel(enumerator, number, ": "); });

    // The dialog's buffers (megabytes) are far too large for a thread's stack (1 MB on Windows).
    const auto dlg = std::make_unique<CFlashDlg>(
        PlatformServices{host, platform->SystemClock(), port, platform->Ports(), platform->System()});
    // With --no-journal the dialog gets no journal.
    dlg->journalSettings = {options.noJournal ? nullptr : &journal, options.yes, options.resumeFile.value_or(""),
                            options.noResume};
    if (traced) dlg->traceNote = [&traced](std::string_view note) { traced->Note(note); };
    dlg->stageNote = [&output](Stage stage) { output.TellStage(StageName(stage)); };
    TerminationSignalWatcher signals(StopSignalHandler(*dlg, host, loop, output));
    // While the dialog reports the ECU as being changed, the watcher holds back ending the
    // session.
    signals.HoldSessionEndWhile([&dlg] { return dlg->EcuBeingChanged(); });

    const std::optional<int> timeout = ConnectTimeoutOf(options);
    const ConsoleRunSettings settings{
        timeout ? std::optional<std::chrono::seconds>(*timeout) : std::nullopt,
        AnyRunInterruptedWhileProgramming(journal),
    };
    const int exitCode = RunConsoleDialog(*dlg, host, output, loop, port, settings);

    // This is built only after RunConsoleDialog has returned, once the run is closed.
    RunReport report = DescribeRun(*dlg, host.FinalText(), exitCode);
    report.program = "flash-updater-cli";
    report.version = FLASH_UPDATER_VERSION;
    report.dryRun = options.dryRun;
    report.startedAt = startedAt;
    report.endedAt = std::chrono::system_clock::now();
    bool reportWritten = true;
    if (options.reportFile) {
        // With "-" the report follows the run's last line on standard output.
        std::string reason;
        // With "-" the report goes to standard output; any other target is written as a file.
        reportWritten = DeliverRunReport(*options.reportFile, RunReportJson(report), std::cout, reason);
        if (!reportWritten)
            output.PrintError(std::string(kPrefix) + "cannot write the report " + *options.reportFile + ": " + reason);
    }
    // A report that could not be written turns a successful exit code into 1; a failing code
    // stays.
    report.exitCode = ExitCodeWithReport(exitCode, reportWritten);
    // Sent after the final exit code is set, so the end event carries the code the program
    // returns.
    output.TellEnd(report);
    // Everything queued, including the end event, reaches the terminal before the watcher is told
    // and main returns.
    output.WaitUntilWritten();
    signals.CloseStepsDone();
    return report.exitCode;
}
