/*
 * Builds the run report. DescribeRun reads the dialog's state into a RunReport, turning unset,
 * negative or zero-filled values into empty optionals. RunReportObject maps the report to JSON,
 * where an empty optional becomes null, and RunReportJson dumps it. DeliverRunReport sends the
 * text to standard output or writes it atomically to a file. ExitCodeWithReport raises the exit
 * code when that delivery failed.
 */
#include "ui/console/RunReport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

#include "app/CFlashDlg.h"
#include "app/RecoveryText.h"
#include "ecu/PrintableText.h"
#include "ecu/RecordTexts.h"
#include "images/ImageCatalogue.h"
#include "platform/FolderStorage.h"
#include "platform/PortEnumerator.h"
#include "ui/console/CliOptions.h"

namespace {

using nlohmann::json;

template <typename T>
json OrNull(const std::optional<T>& value) {
    // An empty optional becomes null, and any other value is converted by nlohmann::json.
    return value ? json(*value) : json(nullptr);
}

json Checksum(const std::optional<uint16_t>& value) {
    if (!value) return nullptr;
    char text[8];
    // Four uppercase hex digits, zero-padded: 0x3A7 gives "03A7". A 16-bit value always fits in
    // the 8 characters with its terminator.
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(*value));
    return text;
}

// An ECU text field up to its zero; nothing when the ECU never filled it.
std::optional<std::string> FieldText(std::span<const char> field) {
    // The length runs to the first zero byte, or the whole field when there is none: "AB\0..."
    // gives "AB". A leading zero gives nothing.
    const void* zero = std::memchr(field.data(), 0, field.size());
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - field.data()) : field.size();
    if (length == 0) return std::nullopt;
    return PrintableText(std::string_view(field.data(), length));
}

// An all-zero record, and also an empty one, counts as never filled.
bool AllZero(std::span<const uint8_t> record) {
    return std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0; });
}

// NotReached gives null in the report, Verified gives true, and any other check gives false.
std::optional<bool> Verified(RunReservations::Check check) {
    if (check == RunReservations::Check::NotReached) return std::nullopt;
    return check == RunReservations::Check::Verified;
}

// Names for scripts, stable whatever the operator is shown.
const char* MarkKey(JournalProgress mark) {
    switch (mark) {
    case JournalProgress::WriteBackFinished: return "writeBackFinished";
    case JournalProgress::WriteBackIncomplete: return "writeBackIncomplete";
    case JournalProgress::Finished: return "finished";
    // Any mark not named above is reported as "other".
    default: return "other";
    }
}

std::optional<uint16_t> Reported(int32_t checksum) {
    // A negative value gives null; any other is cast to 16 bits.
    if (checksum < 0) return std::nullopt;
    return static_cast<uint16_t>(checksum);
}

}  // namespace

std::string Iso8601Utc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor rounds down, so even a time before the epoch gets a time of day from 00:00:00 to
    // 23:59:59.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<seconds>(time - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

json RunReportObject(const RunReport& report) {
    const RunReport::Ecu& ecu = report.ecu;
    // Every key is always present; what the run could not tell is null.
    return {
        {"schemaVersion", kRunReportSchemaVersion},
        {"program", report.program},
        {"version", report.version},
        {"port", OrNull(report.port)},
        {"ecu",
         {{"vin", OrNull(ecu.vin)},
          {"hardwareSerial", OrNull(ecu.hardwareSerial)},
          {"modelCode", OrNull(ecu.modelCode)},
          {"variant", OrNull(ecu.variant)},
          {"softwareDate", OrNull(ecu.softwareDate)},
          {"softwareTime", OrNull(ecu.softwareTime)},
          {"softwareVersion", OrNull(ecu.softwareVersion)}}},
        {"image", OrNull(report.image)},
        {"startedAt", Iso8601Utc(report.startedAt)},
        {"endedAt", Iso8601Utc(report.endedAt)},
        {"result", report.result},
        {"dryRun", report.dryRun},
        {"exitCode", report.exitCode},
        {"journal", OrNull(report.journal)},
        {"ecuState", report.ecuState},
        {"resumeCommand", OrNull(report.resumeCommand)},
        {"checksums", {{"base", Checksum(report.baseChecksum)}, {"upper", Checksum(report.upperChecksum)}}},
        {"verified", {{"base", OrNull(report.baseVerified)}, {"upper", OrNull(report.upperVerified)}}},
        {"recordsNotWrittenBack", report.recordsNotWrittenBack},
        {"journalMarkFailed", report.journalMarkFailed ? json{{"mark", report.journalMarkFailed->mark},
                                                              {"reason", report.journalMarkFailed->reason}}
                                                       : json(nullptr)},
    };
}

std::string RunReportJson(const RunReport& report) {
    const json document = RunReportObject(report);
    // Texts from the ECU or a file system need not be UTF-8: such bytes are replaced, not fatal.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

RunReport DescribeRun(const CFlashDlg& dlg, const std::string& result, int exitCode) {
    RunReport report;
    // The port is named only once an adapter answered; otherwise it stays null.
    if (dlg.hunt.Answered()) report.port = dlg.platform.ports.PortName(dlg.CurrentPort());
    RunReport::Ecu& ecu = report.ecu;
    // A zero-filled ident90 or ident92 leaves the VIN or the hardware serial null.
    if (!AllZero(dlg.ecuDataSnapshot.ident90)) ecu.vin = PrintableText(VinText(dlg.ecuDataSnapshot.ident90));
    if (!AllZero(dlg.ecuDataSnapshot.ident92)) ecu.hardwareSerial = HardwareSerialText(dlg.ecuDataSnapshot.ident92);
    // The model code and variant are reported together, and only when the model is known.
    if (dlg.modelKnown) {
        ecu.modelCode = dlg.modelCode;
        ecu.variant = dlg.variant;
    }
    ecu.softwareDate = FieldText(dlg.ecuIdentification.softwareDate);
    ecu.softwareTime = FieldText(dlg.ecuIdentification.softwareTime);
    ecu.softwareVersion = FieldText(dlg.ecuIdentification.currentVersion);
    // The image stays null when imageIndex matches no catalogue entry.
    if (const ImageCatalogueEntry* image = FindCatalogueEntry(dlg.imageIndex)) report.image = image->name;
    report.result = result;
    report.exitCode = exitCode;
    // An empty journal path, or an empty journal to resume, leaves that key null.
    if (std::string journal = dlg.JournalPath(); !journal.empty()) report.journal = std::move(journal);
    report.ecuState = EcuStateName(dlg.EcuStateNow());
    if (const std::string resume = dlg.JournalToResume(); !resume.empty())
        report.resumeCommand = ResumeCommandFor(resume);
    report.baseChecksum = Reported(dlg.reportedBaseChecksum);
    report.upperChecksum = Reported(dlg.reportedUpperChecksum);
    const RunReservations& reservations = dlg.reservations;
    report.baseVerified = Verified(reservations.base);
    report.upperVerified = Verified(reservations.upper);
    // Always present as a list, which may be empty.
    report.recordsNotWrittenBack = RecordNames(reservations.notWrittenBack);
    if (reservations.journalMark)
        report.journalMarkFailed =
            RunReport::MarkFailure{MarkKey(reservations.journalMark->mark), reservations.journalMark->reason};
    return report;
}

bool WriteRunReport(const std::string& path, const std::string& json, std::string& reason) {
    // The folder was there at the start; one gone since is not made again somewhere unexpected.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error_code overload does not throw: any failure to see the folder is reported as gone. A
    // bare file name has no parent and skips the check.
    if (std::error_code error; !parent.empty() && !std::filesystem::is_directory(parent, error)) {
        reason = "the folder " + parent.string() + " is gone";
        return false;
    }
    FolderStorage folder("");
    const auto* bytes = reinterpret_cast<const uint8_t*>(json.data());
    return folder.WriteAtomically(path, std::span<const uint8_t>(bytes, json.size()), reason);
}

bool DeliverRunReport(const std::string& target, const std::string& json, std::ostream& out, std::string& reason) {
    // Only the exact kReportToStandardOutput target goes to `out`; any other target is taken as a
    // file path.
    if (target != kReportToStandardOutput) return WriteRunReport(target, json, reason);
    out << json << std::flush;
    // The stream state after the flush shows whether the write failed.
    if (out) return true;
    reason = "standard output cannot be written";
    return false;
}

// An undelivered report makes the exit code at least 1: 0 becomes 1, while 3 and 4 stay as they
// are.
int ExitCodeWithReport(int exitCode, bool reportWritten) { return reportWritten ? exitCode : std::max(exitCode, 1); }
