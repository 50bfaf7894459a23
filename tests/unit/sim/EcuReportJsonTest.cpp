/*
 * Builds an EcuReport with each part set and checks that sim::ReportJson writes JSON that
 * nlohmann::json parses back with the expected values. Service numbers become two-digit hex keys,
 * byte vectors become hex strings, and the area checksum becomes four hex digits, while counts and
 * bounds stay numbers. A date holding 0xFF, a quote and a backslash shows that the text stays
 * ASCII.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sim/EcuReport.h"

namespace {

TEST(EcuReportJson, WritesEveryPartAndEscapesAnyByte) {
    sim::EcuReport report;
    report.requestsPerService = {{0x21, 3}, {0x3D, 12}};
    report.changedRecords.push_back({"21 17", {0x01, 0x02}, {0xFF, 0xFF}});
    // The area end 0x20000 is expected as the number 131072, while the checksum 0xE314 is expected
    // as the string "E314".
    report.areas.push_back({"base", 0, 0x20000, 0xE314, true});
    report.history.push_back(std::vector<uint8_t>(16, 0));
    // The string is built with an explicit length of 4, so all four bytes, 0xFF included, are
    // kept.
    report.date = std::string("\xFF\"x\\", 4);
    report.faults.push_back({"drop@3D", 1});
    report.violations = {"3B 12 carries 4 data bytes, not 5"};
    report.updateFinished = true;
    const std::string text = sim::ReportJson(report);
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["requestsPerService"], (nlohmann::json{{"21", 3}, {"3D", 12}}));
    EXPECT_EQ(json["changedRecords"][0], (nlohmann::json{{"record", "21 17"}, {"atStart", "0102"}, {"now", "FFFF"}}));
    EXPECT_EQ(json["areas"][0],
              (nlohmann::json{{"name", "base"}, {"begin", 0}, {"end", 131072}, {"crc", "E314"}, {"erased", true}}));
    EXPECT_EQ(json["history"][0], "00000000000000000000000000000000");
    // The raw byte 0xFF comes back as U+00FF, so each byte is read as the character with the same
    // value.
    EXPECT_EQ(json["identity"]["date"], "\u00FF\"x\\");
    EXPECT_EQ(json["faults"][0], (nlohmann::json{{"rule", "drop@3D"}, {"hits", 1}}));
    EXPECT_EQ(json["violations"], (nlohmann::json{"3B 12 carries 4 data bytes, not 5"}));
    EXPECT_EQ(json["updateFinished"], true);
    // lineCut is never set, yet it is still written, as false.
    EXPECT_EQ(json["lineCut"], false);
    // find_first_of looks for either 0x80 or 0xFF, and neither may appear in the written text.
    EXPECT_EQ(text.find_first_of("\x80\xFF"), std::string::npos) << "plain ASCII on disk";
}

}  // namespace
