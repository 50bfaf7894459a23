/*
 * Drives a whole update on one thread. Step picks the earlier of the next timer and the next
 * simulator event, advances the virtual clock to it, and fires the timer or hands the simulator's
 * bytes to the dialog. A dispatch requested after a response is handled first, before time moves
 * on. Sleeps on the clock fire the timers that fall within them.
 */
#include "VirtualUpdateBench.h"

#include <algorithm>

#include "WireDump.h"
#include "app/ControlIds.h"
#include "app/Texts.h"
#include "link/ProgramWideLinkState.h"

VirtualUpdateBench::VirtualUpdateBench(sim::SimOptions options, std::set<int32_t> adapterPorts)
    : simulator(std::move(options)),
      line(
          simulator, [this] { return bench.clock.NowMs(); }, adapterPorts),
      bench(line) {
    // Ports 1 up to the highest adapter port are offered, so {3} gives 1, 2 and 3, and an empty
    // set gives port 1 alone.
    const int32_t highest = adapterPorts.empty() ? 1 : *adapterPorts.rbegin();
    for (int32_t port = 1; port <= highest; ++port) bench.ports.ports.push_back(port);
    bench.clock.OnSleep([this](uint64_t untilMs) { FireTimersUntil(untilMs); });
    // A dispatch request is only flagged here. The next Step acts on it.
    bench.host.OnDispatchRequest([this] { dispatchRequested_ = true; });
    // A day the history can hold; a test sets its own where the date matters to it.
    bench.clock.SetLocalTime(VirtualClock::CalendarTime(2026, 12, 10, 9, 0, 0));
    bench.host.OnMessageBox([this](const ScriptedDialogHost::MessageBoxCall& box) {
        // The operator's reset: the ResetEcuFirst box power-cycles the simulator at the current
        // time, in microseconds.
        if (box.text == Text::ResetEcuFirst) simulator.PowerCycle(bench.clock.NowMs() * 1000);
    });
}

// Each start is a new program (a workshop starts several on one bench).
void VirtualUpdateBench::Start() {
    ResetProgramWideLinkState();
    dlg().OnInitDialog();
}

bool VirtualUpdateBench::RunUntil(const std::function<bool()>& done, uint64_t maxMs) {
    const uint64_t limit = bench.clock.NowMs() + maxMs;
    while (!done()) {
        // Proceed is pressed between events. `done` is checked again right after, because pressing
        // can end the run.
        if (pressProceed && bench.host.IsEnabled(ControlId::Proceed, false)) dlg().OnProceed();
        if (done()) break;
        // Step returns false when nothing more falls within the limit, and then the result is
        // whether `done` holds now.
        if (!Step(limit)) return done();
    }
    return true;
}

bool VirtualUpdateBench::RunToEnd(uint64_t maxMs) {
    return RunUntil([this] { return dlg().RunEnded(); }, maxMs);
}

void VirtualUpdateBench::RunFor(uint64_t ms) {
    const uint64_t end = bench.clock.NowMs() + ms;
    RunUntil([&] { return bench.clock.NowMs() >= end; }, ms);
    // The clock is moved to the end even when no event reached it.
    bench.clock.AdvanceTo(end);
}

// One event, the earliest of the next timer tick and the next thing the simulator does.
bool VirtualUpdateBench::Step(uint64_t limitMs) {
    if (dispatchRequested_) {
        dispatchRequested_ = false;
        // With dispatchOnResponse off, the flag is dropped without a dispatch, so requests go out
        // on timer ticks only.
        if (dispatchOnResponse) dlg().OnDispatch();
        return true;
    }
    const uint64_t now = bench.clock.NowMs();
    const std::optional<TestBench::DueTimer> timer = bench.NextTimer();
    std::optional<uint64_t> simMs;
    // The simulator's microsecond time is rounded up to a whole millisecond and never set before
    // now, e.g. 12345001 µs becomes 12346 ms.
    if (const std::optional<uint64_t> us = simulator.NextEventTime()) simMs = std::max(now, (*us + 999) / 1000);

    // On a tie, the simulator's event goes before the timer.
    if (simMs && (!timer || *simMs <= timer->dueMs)) {
        if (*simMs > limitMs) return false;
        bench.clock.AdvanceTo(*simMs);
        Deliver(simulator.TakeDue(*simMs * 1000, line.Baud()));
        return true;
    }
    if (!timer || timer->dueMs > limitMs) return false;
    bench.clock.AdvanceTo(timer->dueMs);
    bench.FireTimer(timer->id);
    return true;
}

// What the receive thread would do with the bytes: read them in chunks of its buffer's size.
void VirtualUpdateBench::Deliver(const std::vector<uint8_t>& bytes) {
    if (!line.ConnectedToAdapter()) return;
    // Counts 10 bits per byte: 20 bytes at 9600 baud add 200000000 / 9600 = 20833 µs.
    answerLineUs_ += bytes.size() * 10'000'000ull / line.Baud();
    constexpr size_t kChunk = 256;
    // 600 bytes, for example, arrive as three calls of 256, 256 and 88 bytes.
    for (size_t at = 0; at < bytes.size(); at += kChunk)
        dlg().AssembleResponse(bytes.data() + at, static_cast<uint32_t>(std::min(kChunk, bytes.size() - at)));
}

void VirtualUpdateBench::FireTimersUntil(uint64_t untilMs) {
    while (const std::optional<TestBench::DueTimer> timer = bench.NextTimer()) {
        // A timer due exactly at `untilMs` still fires.
        if (timer->dueMs > untilMs) break;
        bench.clock.AdvanceTo(timer->dueMs);
        bench.FireTimer(timer->id);
    }
}

std::tm VirtualUpdateBench::LocalTime() {
    std::tm now{};
    bench.clock.LocalTime(now);
    return now;
}

std::vector<SimulatedLine::WireFrame> VirtualUpdateBench::FramesStartingWith(
    const std::vector<uint8_t>& payload) const {
    std::vector<SimulatedLine::WireFrame> frames;
    for (const SimulatedLine::WireFrame& frame : line.Writes())
        if (frame.bytes.size() > payload.size() && std::equal(payload.begin(), payload.end(), frame.bytes.begin() + 1))
            frames.push_back(frame);
    return frames;
}

// Each bench appends its wire traffic, status texts and report to the dump when the bench is
// destroyed.
VirtualUpdateBench::~VirtualUpdateBench() { DumpWireForComparison(line.Writes(), StatusTexts(), simulator.Report()); }
