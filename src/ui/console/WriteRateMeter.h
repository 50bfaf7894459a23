#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// How far the write of one flash area has got.
struct WriteRate {
    uint64_t written = 0;
    uint64_t total = 0;
    std::optional<double> bytesPerSecond;  // once there is a rate
    std::optional<uint64_t> secondsLeft;   // likewise
};

// "12288 of 131072 bytes, 3.8 kB/s, 31 s left"; rate and time left once there is a rate.
std::string DescribeWriteRate(const WriteRate& rate);

// Bytes written, rate and time left of one flash area's write, measured from the first
// progress report of the area on.
class WriteRateMeter {
public:
    using Time = std::chrono::steady_clock::time_point;

    // Fewer bytes than last time mean the area is being written anew: the measurement restarts.
    WriteRate Measure(Time now, uint64_t written, uint64_t total);
    std::string Describe(Time now, uint64_t written, uint64_t total) {
        return DescribeWriteRate(Measure(now, written, total));
    }
    void Restart() { start_.reset(); }

private:
    struct Mark {
        Time time;
        uint64_t written;
    };
    std::optional<Mark> start_;
    uint64_t lastWritten_ = 0;
};
