// The run told to a program that watches it: one JSON object per line, each of its shape; a flash
// area's progress at most twice a second, rising, and once at 100.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "ui/console/ProgressEvents.h"
#include "ui/console/RunReport.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

json Parsed(const std::string& line) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    return json::parse(line, nullptr, false);
}

TEST(ProgressEvents, TextEventsAndStagesAreOneLineEachAndAStageIsToldOnceAtEachChange) {
    EXPECT_EQ(Parsed(ProgressEvents::Status("Writing (Base) - 3%")),
              (json{{"event", "status"}, {"text", "Writing (Base) - 3%"}}));
    EXPECT_EQ(
        Parsed(ProgressEvents::Message("flash-updater-cli: No adapter answered:\n  /dev/ttyUSB0: no such device")),
        (json{{"event", "message"},
              {"text", "flash-updater-cli: No adapter answered:\n  /dev/ttyUSB0: no such device"}}));
    EXPECT_EQ(Parsed(ProgressEvents::Question("Proceed with programming? [y/N]"))["event"], "question");
    // Bytes of an ECU's text that are no UTF-8 do not break the line.
    EXPECT_FALSE(Parsed(ProgressEvents::Status("VIN \xFF\xFE")).is_discarded());

    ProgressEvents events;
    EXPECT_EQ(Parsed(events.Stage("identification").value()), (json{{"event", "stage"}, {"stage", "identification"}}));
    EXPECT_FALSE(events.Stage("identification"));  // set again, not changed
    EXPECT_TRUE(events.Stage("base programming"));
    EXPECT_TRUE(events.Stage("identification"));
}

TEST(ProgressEvents, AnAreasProgressIsToldAtMostTwiceASecondRisingAndOnceAt100) {
    const ProgressEvents::Time t0{};
    const uint64_t total = 19200;  // 100 tags
    const auto rate = [](uint64_t written) {
        return WriteRate{written, 19200, written > 192 ? std::optional<double>(1000.0) : std::nullopt,
                         written > 192 ? std::optional<uint64_t>((19200 - written) / 1000) : std::nullopt};
    };
    struct Step {
        FlashArea area;
        uint64_t written;
        std::chrono::milliseconds at;
        std::optional<int> told;  // the percentage told, if any
    };
    const Step steps[] = {
        {FlashArea::Base, 192, 0ms, std::nullopt},    // no rate yet
        {FlashArea::Base, 384, 100ms, 2},             // the first with a rate
        {FlashArea::Base, 576, 300ms, std::nullopt},  // too soon
        {FlashArea::Base, 768, 600ms, 4},
        {FlashArea::Base, 800, 1200ms, std::nullopt},    // no higher percentage
        {FlashArea::Base, 19008, 1000ms, std::nullopt},  // too soon again
        {FlashArea::Base, total, 1400ms, 100},           // the end is told at once
        {FlashArea::Base, total, 2000ms, std::nullopt},
        {FlashArea::Base, 384, 3000ms, 2},  // written anew: a new pass
        {FlashArea::Upper, 384, 3100ms, 2},
        {FlashArea::Upper, total, 3200ms, 100},
    };
    ProgressEvents events;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.written << " at " << step.at.count() << " ms");
        const std::optional<std::string> line = events.Progress(step.area, rate(step.written), t0 + step.at);
        ASSERT_EQ(line.has_value(), step.told.has_value());
        if (!line) continue;
        const json event = Parsed(*line);
        EXPECT_EQ(event["event"], "progress");
        EXPECT_EQ(event["area"], step.area == FlashArea::Base ? "base" : "upper");
        EXPECT_EQ(event["percent"], *step.told);
        EXPECT_EQ(event["bytes"], step.written);
        EXPECT_EQ(event["total"], total);
        EXPECT_EQ(event["bytesPerSecond"], 1000);
        EXPECT_EQ(event["secondsLeft"], (total - step.written) / 1000);
    }
}

TEST(ProgressEvents, TheEndCarriesTheReportsFields) {
    RunReport report;
    report.program = "flash-updater-cli";
    report.result = "Finished OK";
    report.exitCode = 0;
    report.image = "K410";
    const json end = Parsed(ProgressEvents::End(report));
    EXPECT_EQ(end["event"], "end");
    EXPECT_EQ(end["exitCode"], 0);
    EXPECT_EQ(end["result"], "Finished OK");
    EXPECT_EQ(end["image"], "K410");
    EXPECT_EQ(end["schemaVersion"], kRunReportSchemaVersion);
    EXPECT_EQ(end["dryRun"], false);
}

}  // namespace
