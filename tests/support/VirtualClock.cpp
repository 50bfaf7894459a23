/*
 * Implements the virtual clock: time moves only forward, through Sleep, Advance or AdvanceTo, and
 * the local time either stays as set or, after RunLocalTimeFrom, runs on with the virtual time
 * since; the mutex guards the local time and the sleep record.
 */
#include "VirtualClock.h"

#include <chrono>

bool VirtualClock::Sleep(uint32_t ms) {
    // With waits cut a sleep returns false at once, neither recorded nor moving the clock.
    if (waitsCut_) return false;
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(ms);
    }
    const uint64_t until = nowMs_ + ms;
    // The hook may move the clock itself; AdvanceTo then never moves it back.
    if (sleepHook_) sleepHook_(until);
    AdvanceTo(until);
    return true;
}

bool VirtualClock::LocalTime(std::tm& out) {
    std::lock_guard lock(mutex_);
    out = localTime_;
    if (localTimeSetAtMs_) {
        // Counted on the calendar alone: the local time has no zone here.
        using namespace std::chrono;
        const sys_days day{year_month_day{year{localTime_.tm_year + 1900}, month{unsigned(localTime_.tm_mon + 1)},
                                          std::chrono::day{unsigned(localTime_.tm_mday)}}};
        // Only whole elapsed seconds count: set at 23:59:30, then 30500 ms later, gives 00:00:00
        // of the next day.
        const sys_seconds at = day + hours{localTime_.tm_hour} + minutes{localTime_.tm_min} +
                               seconds{localTime_.tm_sec} + seconds{(nowMs_ - *localTimeSetAtMs_) / 1000};
        const sys_days atDay = floor<days>(at);
        const year_month_day date{atDay};
        const hh_mm_ss time{at - atDay};
        out = CalendarTime(int(date.year()), unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                           int(time.minutes().count()), int(time.seconds().count()));
    }
    // The time is filled in even when it is reported unavailable.
    return localTimeAvailable_;
}

void VirtualClock::RunLocalTimeFrom(const std::tm& time) {
    std::lock_guard lock(mutex_);
    localTime_ = time;
    localTimeAvailable_ = true;
    localTimeSetAtMs_ = nowMs_.load();
}

void VirtualClock::AdvanceTo(uint64_t ms) {
    // A time earlier than now is ignored.
    if (ms > nowMs_) nowMs_ = ms;
}

void VirtualClock::SetLocalTime(const std::tm& time, bool available) {
    std::lock_guard lock(mutex_);
    localTime_ = time;
    localTimeAvailable_ = available;
    localTimeSetAtMs_.reset();
}

std::vector<uint32_t> VirtualClock::Sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

std::tm VirtualClock::CalendarTime(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    const sys_days days{date};
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = static_cast<int>(month) - 1;
    time.tm_mday = static_cast<int>(day);
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    // c_encoding counts Sunday as 0, as tm_wday does; tm_yday is 0 on January 1.
    time.tm_wday = static_cast<int>(weekday{days}.c_encoding());
    time.tm_yday = static_cast<int>((days - sys_days{year_month_day{date.year(), January, 1d}}).count());
    return time;
}
