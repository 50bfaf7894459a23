/*
 * Measures a flash area's write rate from a mark taken at its first report, and formats bytes,
 * rate and time left as one line.
 */
#include "ui/console/WriteRateMeter.h"

#include <cmath>
#include <cstdio>

WriteRate WriteRateMeter::Measure(Time now, uint64_t written, uint64_t total) {
    // Fewer bytes than last time mean the area is being written anew, so the old mark no longer
    // applies.
    if (start_ && written < lastWritten_) start_.reset();
    if (!start_) start_ = Mark{now, written};
    lastWritten_ = written;

    WriteRate rate{written, total, std::nullopt, std::nullopt};
    const double seconds = std::chrono::duration<double>(now - start_->time).count();
    const uint64_t progress = written - start_->written;
    // On the first report both the seconds and the progress are zero, so no rate is given until a
    // later report.
    if (seconds > 0 && progress > 0) {
        const double bytesPerSecond = static_cast<double>(progress) / seconds;
        // A `written` beyond `total` counts as nothing left, rather than wrapping round as an
        // unsigned value.
        const uint64_t left = total > written ? total - written : 0;
        rate.bytesPerSecond = bytesPerSecond;
        // For example, with a mark at 4096 bytes, 12288 bytes written 2 s later of 131072 gives
        // 4096 B/s, 118784 bytes left and ceil(29.0) = 29 s.
        rate.secondsLeft = static_cast<uint64_t>(std::ceil(static_cast<double>(left) / bytesPerSecond));
    }
    return rate;
}

std::string DescribeWriteRate(const WriteRate& rate) {
    char text[128];
    int length = std::snprintf(text, sizeof text, "%llu of %llu bytes", static_cast<unsigned long long>(rate.written),
                               static_cast<unsigned long long>(rate.total));
    // Rate and time left are appended after the byte counts, at offset `length`, only when both
    // are known.
    if (rate.bytesPerSecond && rate.secondsLeft)
        std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ", %.1f kB/s, %llu s left",
                      *rate.bytesPerSecond / 1000.0, static_cast<unsigned long long>(*rate.secondsLeft));
    return text;
}
