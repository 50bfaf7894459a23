#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/console/WriteRateMeter.h"

struct RunReport;

enum class FlashArea { Base, Upper };

// The run told to a program that watches it (--progress json): each event one JSON object on a
// line of its own.
//   {"event":"status","text":...}      every new status text
//   {"event":"stage","stage":...}      every change of the update's stage, by name
//   {"event":"progress","area":"base"|"upper","percent","bytes","total","bytesPerSecond","secondsLeft"}
//                                      while an area is written: at most twice a second, each with
//                                      a higher percentage, and once at 100 when the area is done
//   {"event":"message","text":...}     what the program says to a person on standard error
//   {"event":"question","text":...}    a question the run waits on
//   {"event":"end", the report's fields} last
// The events that keep state (stage, progress) are called in the run's order by one caller at a
// time.
class ProgressEvents {
public:
    using Time = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::milliseconds kProgressInterval{500};

    static std::string Status(std::string_view text);
    // Nothing when the stage is the one told last.
    std::optional<std::string> Stage(std::string_view name);
    // Nothing when this report of the area is not to be told (too soon, no higher percentage yet,
    // no rate yet, or 100 told already). Fewer bytes than last time begin a new pass of the area.
    std::optional<std::string> Progress(FlashArea area, const WriteRate& rate, Time now);
    static std::string Message(std::string_view text);
    static std::string Question(std::string_view text);
    // The report's fields beside "event":"end"; its exitCode is the program's.
    static std::string End(const RunReport& report);

private:
    struct AreaPass {
        FlashArea area;
        uint64_t written = 0;
        int percent = -1;  // told last; -1 before the first
        std::optional<Time> toldAt;
    };
    std::optional<std::string> stage_;
    std::optional<AreaPass> pass_;
};
