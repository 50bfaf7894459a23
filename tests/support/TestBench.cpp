/*
 * Drives the dialog's timers in virtual time: NextTimer picks the earliest due timer, FireTimer
 * hands it to OnTimer and records when, and RunFor steps the clock from one due time to the next.
 */
#include "TestBench.h"

#include "link/ProgramWideLinkState.h"

TestBench::TestBench() : TestBench(port) {}

// Each bench is a new program: the link's program-wide state starts as a program's does.
TestBench::TestBench(SerialPort& device) : link(device) {
    ResetProgramWideLinkState();
    host.UseTimeSource([this] { return clock.NowMs(); });
    dlg = std::make_unique<CFlashDlg>(PlatformServices{host, clock, link, ports, system});
}

bool TestBench::FireTimer(int timerId) {
    if (!host.ActiveTimers().count(timerId)) return false;
    lastFiredMs_[timerId] = clock.NowMs();
    dlg->OnTimer(timerId);
    return true;
}

std::optional<TestBench::DueTimer> TestBench::NextTimer() const {
    std::optional<DueTimer> next;
    for (const auto& [id, arm] : host.ActiveTimerArms()) {
        uint64_t from = arm.armedAtMs;
        // A period counts from the arming or the last firing, whichever is later: armed at 0 with
        // period 100 and fired at 100, it is due at 200.
        if (auto it = lastFiredMs_.find(id); it != lastFiredMs_.end() && it->second >= from) from = it->second;
        const uint64_t due = from + arm.periodMs;
        if (!next || due < next->dueMs) next = DueTimer{id, due};
    }
    return next;
}

void TestBench::RunFor(uint64_t ms, const std::function<void(int timerId)>& afterTick) {
    const uint64_t end = clock.NowMs() + ms;
    for (;;) {
        const std::optional<DueTimer> next = NextTimer();
        // A timer due exactly at the end still fires.
        if (!next || next->dueMs > end) break;
        clock.AdvanceTo(next->dueMs);
        FireTimer(next->id);
        if (afterTick) afterTick(next->id);
    }
    clock.AdvanceTo(end);
}
