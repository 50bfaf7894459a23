/*
 * Renders each progress event as one JSON object on a single line, with invalid UTF-8 replaced.
 * Status, Message and Question only wrap their text. Stage and Progress keep state in stage_ and
 * pass_ and return nothing for an event that repeats or comes too soon. End adds "event":"end" to
 * the object RunReportObject builds.
 */
#include "ui/console/ProgressEvents.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "ui/console/RunReport.h"

namespace {

using nlohmann::json;

// One line: texts from the ECU or a file system need not be UTF-8, such bytes are replaced.
std::string Line(const json& event) { return event.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string TextEvent(const char* event, std::string_view text) {
    return Line({{"event", event}, {"text", std::string(text)}});
}

}  // namespace

std::string ProgressEvents::Status(std::string_view text) { return TextEvent("status", text); }
std::string ProgressEvents::Message(std::string_view text) { return TextEvent("message", text); }
std::string ProgressEvents::Question(std::string_view text) { return TextEvent("question", text); }

std::optional<std::string> ProgressEvents::Stage(std::string_view name) {
    // stage_ is empty before the first call, so the first stage is always told.
    if (stage_ == name) return std::nullopt;
    stage_ = std::string(name);
    return Line({{"event", "stage"}, {"stage", *stage_}});
}

std::optional<std::string> ProgressEvents::Progress(FlashArea area, const WriteRate& rate, Time now) {
    // A change of area or a drop in bytes written restarts the pass with percent -1: writing base
    // again from 0 is told afresh.
    if (!pass_ || pass_->area != area || rate.written < pass_->written) pass_ = AreaPass{area, 0, -1, std::nullopt};
    AreaPass& pass = *pass_;
    pass.written = rate.written;
    // A total of 0 is never told, and after 100 the pass stays silent.
    if (rate.total == 0 || pass.percent == 100) return std::nullopt;
    const bool done = rate.written >= rate.total;
    // The percentage rounds down: 1999 of 2000 bytes gives 99, and only written at or above total
    // gives 100.
    const int percent = done ? 100 : static_cast<int>(rate.written * 100 / rate.total);
    if (!done) {
        // The final 100 skips both the rate check and the interval check.
        if (!rate.bytesPerSecond || percent <= pass.percent) return std::nullopt;
        if (pass.toldAt && now - *pass.toldAt < kProgressInterval) return std::nullopt;
    }
    pass.percent = percent;
    pass.toldAt = now;
    return Line({{"event", "progress"},
                 {"area", area == FlashArea::Base ? "base" : "upper"},
                 {"percent", percent},
                 {"bytes", rate.written},
                 {"total", rate.total},
                 {"bytesPerSecond", std::llround(rate.bytesPerSecond.value_or(0))},
                 {"secondsLeft", done ? 0 : rate.secondsLeft.value_or(0)}});
}

std::string ProgressEvents::End(const RunReport& report) {
    json event = RunReportObject(report);
    event["event"] = "end";
    return Line(event);
}
