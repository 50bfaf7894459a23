// The JSON a run leaves for scripts and support with --report.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "TemporaryFolder.h"
#include "ui/console/ConsoleRun.h"
#include "ui/console/RunReport.h"

namespace {

using nlohmann::json;

// Builds a UTC instant from calendar fields through sys_days, so no local time zone enters. For
// example, (2026, 12, 10, 13, 6, 3) gives the first timestamp expected below.
std::chrono::system_clock::time_point Utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

TEST(RunReport, TimesAreIso8601InUtc) {
    EXPECT_EQ(Iso8601Utc(Utc(2026, 12, 10, 13, 6, 3)), "2026-12-10T13:06:03Z");
    // One millisecond before the new year prints the previous second, so fractions are dropped and
    // never rounded up into the next day and year.
    EXPECT_EQ(Iso8601Utc(Utc(2027, 1, 1, 0, 0, 0) - std::chrono::milliseconds(1)), "2026-12-31T23:59:59Z");
}

TEST(RunReport, AFinishedRunHasEveryField) {
    RunReport report;
    report.program = "flash-updater-cli";
    report.version = "1.0";
    report.port = "/dev/ttyUSB0";
    // Positional fields in the order vin, hardwareSerial, modelCode, variant, softwareDate,
    // softwareTime, softwareVersion, as the expected ecu object below maps them.
    report.ecu = {"WVWZZZ1KZAW000123", "C12ab_05", 17, 1, "Mar 14 2010", "09:30:00", "304E"};
    report.image = "P640";
    report.startedAt = Utc(2026, 12, 10, 13, 6, 3);
    report.endedAt = Utc(2026, 12, 10, 13, 8, 41);
    report.result = "Finished OK";
    report.exitCode = 0;
    report.journal = "/home/ann/.local/state/flash-updater/r.journal";
    report.ecuState = "programmed";
    // Checksums come out as four uppercase hex digits with zero padding: 0x0A0B becomes "0A0B",
    // not "A0B".
    report.baseChecksum = 0xE314;
    report.upperChecksum = 0x0A0B;
    report.baseVerified = true;
    report.upperVerified = true;

    // json::parse throws on malformed text, which fails the test instead of comparing garbage.
    const json parsed = json::parse(RunReportJson(report));
    const json expected = {
        {"schemaVersion", 1},
        {"program", "flash-updater-cli"},
        {"version", "1.0"},
        {"port", "/dev/ttyUSB0"},
        {"ecu",
         {{"vin", "WVWZZZ1KZAW000123"},
          {"hardwareSerial", "C12ab_05"},
          {"modelCode", 17},
          {"variant", 1},
          {"softwareDate", "Mar 14 2010"},
          {"softwareTime", "09:30:00"},
          {"softwareVersion", "304E"}}},
        {"image", "P640"},
        {"startedAt", "2026-12-10T13:06:03Z"},
        {"endedAt", "2026-12-10T13:08:41Z"},
        {"result", "Finished OK"},
        {"dryRun", false},
        {"exitCode", 0},
        {"journal", "/home/ann/.local/state/flash-updater/r.journal"},
        {"ecuState", "programmed"},
        {"resumeCommand", nullptr},
        {"checksums", {{"base", "E314"}, {"upper", "0A0B"}}},
        {"verified", {{"base", true}, {"upper", true}}},
        {"recordsNotWrittenBack", json::array()},
        {"journalMarkFailed", nullptr},
    };
    // Dumping with an indent of 1 puts one field per line, so a mismatch is easy to find.
    EXPECT_EQ(parsed, expected) << parsed.dump(1);
}

// "Finished OK" with what a station must know: an area passed over, a check never reached,
// records the ECU refused, a mark that failed.
TEST(RunReport, ReservationsOfAFinishedRun) {
    RunReport report;
    report.result = "Finished OK";
    // Exit code 4 alongside "Finished OK" is the case where reservations exist, as RunExitCode
    // shows in the last test.
    report.exitCode = 4;
    report.baseVerified = false;
    report.recordsNotWrittenBack = {"21 1C", "21 1E 00"};
    report.resumeCommand = "flash-updater-cli --resume /j/r.journal";
    report.journalMarkFailed = RunReport::MarkFailure{"finished", "the disk is full"};
    const json parsed = json::parse(RunReportJson(report));
    // upperVerified was never set, so it reports null, a check never reached, which differs from
    // false, a check that failed.
    EXPECT_EQ(parsed["verified"], (json{{"base", false}, {"upper", nullptr}}));
    EXPECT_EQ(parsed["recordsNotWrittenBack"], (json{"21 1C", "21 1E 00"}));
    EXPECT_EQ(parsed["journalMarkFailed"], (json{{"mark", "finished"}, {"reason", "the disk is full"}}));
    EXPECT_EQ(parsed["resumeCommand"], "flash-updater-cli --resume /j/r.journal");
    EXPECT_EQ(parsed["exitCode"], 4);
    EXPECT_EQ(parsed["schemaVersion"], 1) << "fields were only added";
}

TEST(RunReport, WhatNeverCameIsNullAndNoTextBreaksTheJson) {
    RunReport report;
    report.result = "Connecting to Com Port  [  1  ]";
    report.exitCode = 1;
    report.ecu.vin = std::string("\xff\xfe\"\\", 4);  // the ECU's bytes, not UTF-8
    const json parsed = json::parse(RunReportJson(report));
    // Fields never filled are null rather than empty strings, so a script can tell an absent value
    // from a blank one.
    for (const char* field : {"port", "image", "journal", "resumeCommand"})
        EXPECT_TRUE(parsed[field].is_null()) << field;
    for (const char* field :
         {"hardwareSerial", "modelCode", "variant", "softwareDate", "softwareTime", "softwareVersion"})
        EXPECT_TRUE(parsed["ecu"][field].is_null()) << field;
    EXPECT_TRUE(parsed["checksums"]["base"].is_null());
    EXPECT_TRUE(parsed["checksums"]["upper"].is_null());
    EXPECT_TRUE(parsed["verified"]["base"].is_null());
    EXPECT_TRUE(parsed["verified"]["upper"].is_null());
    EXPECT_TRUE(parsed["journalMarkFailed"].is_null());
    // An empty record list is an empty array, not null.
    EXPECT_EQ(parsed["recordsNotWrittenBack"], json::array());
    // The bytes that are not UTF-8 come back replaced, so the output still parses, while the quote
    // and backslash survive their escaping.
    EXPECT_EQ(parsed["ecu"]["vin"], "\xEF\xBF\xBD\xEF\xBF\xBD\"\\");
    EXPECT_EQ(parsed["exitCode"], 1);
}

TEST(RunReport, IsWrittenWholeInPlaceOfAnEarlierOne) {
    TemporaryFolder folder;
    const std::string path = folder.File("report.json");
    // Longer than what is written next, so a write in place without truncation would leave its
    // tail behind.
    TemporaryFolder::WriteAll(path, "an earlier, longer report that must not show through");
    std::string reason;
    ASSERT_TRUE(WriteRunReport(path, "{}\n", reason)) << reason;
    EXPECT_EQ(TemporaryFolder::ReadAll(path), "{}\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.json"}) << "no temporary file is left";
    // report.json is a file, so a path inside it cannot be created; the call must fail and fill
    // reason.
    EXPECT_FALSE(WriteRunReport(folder.File("report.json/inside"), "{}\n", reason));
    EXPECT_FALSE(reason.empty());
}

// With "-" the report follows what the run printed. A folder gone since the start is not made
// again: the report is missing, with the reason.
TEST(RunReport, GoesToStandardOutputOrItsFileAndIsNeverPutInAFolderMadeForIt) {
    // ios::ate places writes after the existing text, so the report must follow the run's last
    // line.
    std::ostringstream out("the run's last line\n", std::ios::ate);
    std::string reason;
    ASSERT_TRUE(DeliverRunReport("-", "{}\n", out, reason)) << reason;
    EXPECT_EQ(out.str(), "the run's last line\n{}\n");

    TemporaryFolder folder;
    const std::string gone = folder.File("gone/report.json");
    EXPECT_FALSE(DeliverRunReport(gone, "{}\n", out, reason));
    EXPECT_EQ(reason, "the folder " + folder.File("gone") + " is gone");
    // Nothing was created: the missing folder was not made again.
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_TRUE(DeliverRunReport(folder.File("report.json"), "{}\n", out, reason)) << reason;
    EXPECT_EQ(TemporaryFolder::ReadAll(folder.File("report.json")), "{}\n");

    std::ostringstream broken;
    // A stream with badbit set cannot be written, so delivery must fail with the standard-output
    // reason.
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(DeliverRunReport("-", "{}\n", broken, reason));
    EXPECT_EQ(reason, "standard output cannot be written");
}

TEST(RunReport, AReportNotWrittenFailsARunThatWentWellAndKeepsAWorseCode) {
    const struct {
        int run;
        bool written;
        int exit;
    } cases[] = {{0, true, 0},  {1, true, 1},  {3, true, 3},  {4, true, 4},
                 {0, false, 1}, {1, false, 1}, {3, false, 3}, {4, false, 4}};
    // A report that was not written turns exit 0 into 1; codes 1, 3 and 4 are already worse and
    // are kept.
    for (const auto& c : cases) EXPECT_EQ(ExitCodeWithReport(c.run, c.written), c.exit) << c.run << c.written;
}

// Reservations tell only after "Finished OK": a run that failed has worse to say.
TEST(RunReport, TheExitCodeOfARunThatEnded) {
    const struct {
        EcuState state;
        bool reservations;
        int exit;
    } cases[] = {{EcuState::Programmed, false, 0},  {EcuState::Programmed, true, 4}, {EcuState::Unprogrammed, false, 3},
                 {EcuState::Unprogrammed, true, 3}, {EcuState::Untouched, false, 1}, {EcuState::Untouched, true, 1}};
    // Programmed gives 0, or 4 with reservations; Unprogrammed gives 3 and Untouched gives 1,
    // whatever the reservations.
    for (const auto& c : cases)
        EXPECT_EQ(RunExitCode(c.state, c.reservations), c.exit) << EcuStateName(c.state) << c.reservations;
}

}  // namespace
