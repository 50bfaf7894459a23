/*
 * Turns the command line into CliOptions through CLI11. ParseCommandLine declares each option with
 * its help text and check, parses, and on help, version or a parse error prints and returns the
 * exit code at once. The file checks run at parse time against the file system and pass names
 * between UTF-8 strings and paths with PathOf and TextOf. After a parse that succeeds, two rules
 * CLI11 is not told about are checked: no port named twice (by name or by the device PortIdentity
 * derives), and --json only with a list. ConnectTimeoutOf settles the time-out the command line
 * left unset.
 */
#include "ui/console/CliOptions.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "FlashUpdaterVersion.h"
#include "link/PortChoice.h"
#include "ui/console/HelpFormatter.h"

namespace {

namespace fs = std::filesystem;

// The application's name, the start of the --version text, and the prefix of every usage error
// written to err.
constexpr const char* kProgramName = "flash-updater-cli";

// Arguments are UTF-8 on every platform (Windows: converted from the UTF-16 command line); a path
// made from a plain string would take Windows' ANSI code page instead.
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The reverse of PathOf: the path's UTF-8 bytes in a plain string, so a derived folder reads in
// messages as the user typed it and can go back through PathOf or to WriteAccess.
std::string TextOf(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// A file that is there to be read: --resume's journal.
const CLI::Validator kExistingFile(
    [](std::string& value) {
        // The error_code overload keeps status from throwing. A failed status has no known type,
        // so exists() is false and a path that cannot be examined is reported as missing.
        std::error_code error;
        const fs::file_status status = fs::status(PathOf(value), error);
        if (!fs::exists(status)) return "File does not exist: " + value;
        if (fs::is_directory(status)) return "File is actually a directory: " + value;
        // CLI11 takes an empty string as "accepted"; any other text becomes the parse error.
        return std::string();
    },
    "FILE", "ExistingFile");

// A support file the program writes (the trace, the debug file): an empty name, a directory or
// a symbolic link can never be one; the link is refused, not followed, when the file is opened.
const CLI::Validator kWritableFileName(
    [](std::string& value) {
        if (value.empty()) return std::string("an empty file name");
        std::error_code error;
        // symlink_status looks at the link itself, not at its target, so a link to a regular file
        // is still refused.
        const fs::file_status status = fs::symlink_status(PathOf(value), error);
        if (fs::is_symlink(status)) return value + " is a symbolic link, which is not followed";
        // Links are already refused here, so following one is harmless. A name that does not exist
        // yet passes, because the file is created when it is opened.
        if (fs::is_directory(PathOf(value), error)) return value + " is a directory";
        return std::string();
    },
    "", "FileName");

// Why the program cannot write `path` (a file or a folder); nothing when it can. Windows leaves
// the answer to the write itself.
std::string WriteAccess(const std::string& path) {
#ifndef _WIN32
    // On POSIX the reason is the C library's text for errno, for example the permission message,
    // appended by callers after "cannot be written:".
    if (::access(path.c_str(), W_OK) != 0) return std::generic_category().message(errno);
#else
    (void)path;
#endif
    // Empty means writable, and always empty on Windows.
    return {};
}

// The report's file: "-" (standard output), else a regular file the program may replace, in a
// folder that is there and takes a new file. A symbolic link is refused: the report replaces
// the file in one step and would put itself in place of the link, not where it points.
const CLI::Validator kReportFileName(
    [](std::string& value) {
        // "-" is accepted before any file-system test, since standard output needs no file.
        if (value == kReportToStandardOutput) return std::string();
        if (value.empty()) return std::string("an empty file name");
        std::error_code error;
        const fs::file_status status = fs::symlink_status(PathOf(value), error);
        if (fs::is_symlink(status)) return value + " is a symbolic link";
        if (fs::is_directory(status)) return value + " is a directory";
        // An existing entry must be a regular file the program may write. A new one needs nothing
        // of its own; only its folder is tested below.
        if (fs::exists(status)) {
            if (!fs::is_regular_file(status)) return value + " is not a regular file";
            if (std::string denied = WriteAccess(value); !denied.empty())
                return value + " cannot be written: " + denied;
        }
        // A bare name has no parent, so "run.json" tests the current folder "." and "out/run.json"
        // tests "out".
        const fs::path parent = PathOf(value).parent_path();
        const std::string folder = parent.empty() ? std::string(".") : TextOf(parent);
        // Both folder tests use the error_code overloads, so a folder that cannot be examined is
        // reported as missing or as not a folder rather than throwing.
        if (!fs::exists(PathOf(folder), error)) return value + ": its folder " + folder + " does not exist";
        if (!fs::is_directory(PathOf(folder), error)) return value + ": its folder " + folder + " is not a folder";
        // The folder must take a new file because the report replaces the target in one step,
        // creating a file beside it first.
        if (std::string denied = WriteAccess(folder); !denied.empty())
            return value + ": its folder " + folder + " cannot be written: " + denied;
        return std::string();
    },
    "", "FileName");

// What makes two port names one port: the COM number on Windows, the device a path leads to
// on POSIX.
std::string PortIdentity(const std::string& name) {
#ifdef _WIN32
    // Names ComPortNumber reads as the same number give the same identity. Names it cannot read
    // compare exactly as typed.
    if (const std::optional<int32_t> number = ComPortNumber(name)) return "COM" + std::to_string(*number);
    return name;
#else
    std::error_code error;
    // weakly_canonical resolves symbolic links and "." or ".." in the part that exists, so a link
    // to a device and the device's own path give one identity. On error the name as typed is used.
    const fs::path device = fs::weakly_canonical(name, error);
    return error ? name : device.string();
#endif
}

// The reason --port names a port twice, if it does.
std::string RepeatedPort(const std::vector<std::string>& ports) {
    // Each port is compared with every earlier one, and the first repeat in the given order is
    // reported. An empty list gives no reason.
    for (size_t i = 0; i < ports.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            // The exact match is tested first, so an identical name is reported as named twice,
            // not as the same port.
            if (ports[j] == ports[i]) return "--port: " + ports[i] + " is named twice";
            if (PortIdentity(ports[j]) == PortIdentity(ports[i]))
                return "--port: " + ports[j] + " and " + ports[i] + " are the same port";
        }
    return {};
}

}  // namespace

// An unset option gives 60 with --yes and 0 without. Either way 0 means no limit. For example, -y
// alone gives 60, -y --connect-timeout 0 gives nothing, and neither option gives nothing.
std::optional<int> ConnectTimeoutOf(const CliOptions& options) {
    const int seconds = options.connectTimeout.value_or(options.yes ? kUnattendedConnectTimeout : 0);
    if (seconds == 0) return std::nullopt;
    return seconds;
}

// CLI11 writes each value straight into the member of `options` bound to it. A member whose option
// is absent keeps its default.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, CliOptions& options, std::ostream& out,
                                    std::ostream& err) {
    CLI::App app(WrapText("Reprograms an engine control unit through the serial interface adapter. The ports tried "
                          "are those named by --port, else those named by FLASH_UPDATER_PORTS (separated by ':'), "
                          "else the serial devices found.",
                          HelpFormatter::kWidth),
                 kProgramName);
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(
        WrapText("Exit codes:\n"
                 "  0  Finished OK, nothing more to tell (with --dry-run: this ECU would be updated); "
                 "--help, --version and the lists\n"
                 "  1  any other end: the last line says why, and the ECU was not changed\n"
                 "  2  bad usage\n"
                 "  3  the run changed the ECU and left it without a working program: the last lines name "
                 "the journal and the --resume command that finishes the update\n"
                 "  4  Finished OK with reservations: an area not verified, records the ECU refused to take "
                 "back, or a journal mark that failed; the lines after \"Finished OK\" name each\n"
                 "A report (--report) that cannot be written at the end turns 0 into 1; a higher code stays.\n"
                 "\n"
                 "Examples:\n"
                 "  Update the ECU behind the first adapter found, answering the questions here:\n"
                 "    flash-updater-cli\n"
                 "  Unattended, on one port, with a report for the script:\n"
                 "    flash-updater-cli -y -p /dev/ttyUSB0 --report run.json --progress json",
                 HelpFormatter::kWidth));
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", std::string(kProgramName) + " " + FLASH_UPDATER_VERSION,
                         "Print the program's version and exit");
    app.add_flag("-y,--yes", options.yes,
                 "Answer every message with OK and every Yes/No question with No, and press \"Proceed ->\" as "
                 "soon as it is offered");
    app.add_flag("--dry-run", options.dryRun,
                 "Find the adapter, read the ECU and decide as an update does, then stop before \"Proceed ->\" "
                 "without writing anything: exit 0 when this ECU would be updated (the last line names the image), "
                 "1 with the reason when not");
    app.add_option("--progress", options.progress,
                   "With json: the run's progress as one JSON object per line on standard error, for a program "
                   "that watches the run (see the man page)")
        ->transform(CLI::CheckedTransformer(std::map<std::string, ProgressFormat>{{"json", ProgressFormat::Json}}))
        ->option_text("FORMAT");
    app.add_option("--debug-file", options.debugFile,
                   "The file a debug report is appended to: opened at the start, a regular file (not a symbolic "
                   "link, not a FIFO); a new one is the user's alone, one that exists keeps its mode")
        ->check(kWritableFileName)
        ->option_text("PATH");
    app.add_flag("--list-ports", options.listPorts, "Print the ports that are tried, by number, and exit");
    app.add_option("--trace", options.traceFile,
                   "Write every frame on the wire to FILE, with times and line speed: a regular file (not a symbolic "
                   "link, not a FIFO) whose content is replaced; a new one is the user's alone, one that exists "
                   "keeps its mode")
        ->check(kWritableFileName)
        ->option_text("FILE");
    auto* resume = app.add_option("--resume", options.resumeFile,
                                  "Write back the ECU data saved in this journal (of an interrupted run); not with "
                                  "--no-resume or --no-journal")
                       ->check(kExistingFile)
                       ->option_text("FILE");
    // --resume and --no-resume together are a parse error, so the run never gets both a journal to
    // write back and the order to ignore journals.
    auto* noResume = app.add_flag("--no-resume", options.noResume,
                                  "This ECU is not the one an interrupted update left: program it with the data "
                                  "read from it now, whatever journals there are")
                         ->excludes(resume);
    // --no-journal rules out both --resume and --no-resume. Any of these pairs given together
    // fails the parse with exit 2.
    app.add_flag("--no-journal", options.noJournal,
                 "Program without saving the ECU's data first (an interruption can then lose it)")
        ->excludes(resume)
        ->excludes(noResume);
    app.add_flag("--list-journals", options.listJournals,
                 "Print the saved journals (ECU, time of the run, how far it got) and exit");
    app.add_option("--undo-write-back", options.undoWriteBack,
                   "The journal of a run that wrote another journal's data back: save the records the ECU held "
                   "before that write-back as a journal of their own, print the --resume command that writes them "
                   "back, and exit")
        ->check(kExistingFile)
        ->option_text("FILE");
    app.add_flag("--json", options.json,
                 "With --list-ports or --list-journals: the list as a JSON array on standard output");
    // With extra arguments disallowed, each -p takes exactly one name, so several ports need -p
    // repeated. Values are appended in the order given.
    app.add_option(
           "-p,--port", options.ports,
           "Try only this port (repeatable, each port once, tried in the order given): a device path, on Windows "
           "COMn or n")
        ->option_text("DEV")
        ->allow_extra_args(false)
        ->check(CLI::Validator(
            [](const std::string& value) { return value.empty() ? std::string("an empty port name") : std::string(); },
            "", "PortName"));
    app.add_option("--connect-timeout", options.connectTimeout,
                   "Give up (exit 1) when no adapter has answered within SECONDS, at most 86400; 0 searches for "
                   "ever. Default: 60 with --yes, else for ever")
        ->check(CLI::Range(0, 24 * 60 * 60))
        ->option_text("SECONDS");
    app.add_option("--report", options.reportFile,
                   "At the end of the run, write its outcome to FILE as JSON (ECU, image, times, result, exit code, "
                   "journal, checksums, schemaVersion; ecuState: untouched, programmed or unprogrammed; resumeCommand: "
                   "the --resume "
                   "command that finishes the update, or null; verified, recordsNotWrittenBack, journalMarkFailed: "
                   "what a run that finished OK could not do). FILE's folder must exist. With -, the report is the "
                   "last thing written to standard output, after the run's lines")
        ->check(kReportFileName)
        ->option_text("FILE");
    // CLI11 reports help and version as ParseError subclasses, so their handlers must stay before
    // the ParseError handler or --help would exit 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help() << std::flush;
        return kExitFinishedOk;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << '\n' << std::flush;
        return kExitFinishedOk;
    } catch (const CLI::ParseError& e) {
        std::string reason = e.what();
        // Only the first line of CLI11's message is kept, so a usage error is one line on err.
        if (const size_t end = reason.find('\n'); end != std::string::npos) reason.resize(end);
        err << kProgramName << ": " << reason << " (see --help)\n" << std::flush;
        return kExitBadUsage;
    }
    // When --json is misused, that reason replaces a repeated-port one, so at most one reason is
    // printed.
    std::string reason = RepeatedPort(options.ports);
    if (options.json && !options.listPorts && !options.listJournals)
        reason = "--json goes with --list-ports or --list-journals";
    if (!reason.empty()) {
        err << kProgramName << ": " << reason << " (see --help)\n" << std::flush;
        return kExitBadUsage;
    }
    // No exit code: the program goes on to the run with `options` filled.
    return std::nullopt;
}
