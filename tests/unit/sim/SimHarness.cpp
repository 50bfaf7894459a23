/*
 * Acts as a host on the simulated line, in virtual microseconds. Send frames a payload with a
 * length byte and a sum and hands it to the model at hostBaud and nowUs. NextAnswer, Drain and
 * Wait advance nowUs and share pending_, so bytes one call leaves buffered are the start of the
 * next. The session helpers build on Ask: Unlock answers the seed with SecurityKey,
 * EnterDiagnosticSession needs level 5 open, and EnterProgrammingSession opens level 7 only after
 * the diagnostic session.
 */
#include "SimHarness.h"

#include <gtest/gtest.h>

#include <string>

#include "link/Framing.h"
#include "sim/FaultRule.h"
#include "sim/SecurityKey.h"

SimHarness::SimHarness(sim::SimOptions options) : sim(std::move(options)) {}

// A null text gives the defaults, so cases without a fault can pass their null straight through. A
// parse error is a non-fatal failure carrying the parser's message.
sim::SimOptions WithFault(const char* text) {
    sim::SimOptions options;
    if (!text) return options;
    sim::FaultRule rule;
    std::string error;
    EXPECT_TRUE(sim::ParseFaultRule(text, rule, error)) << error;
    options.faults.push_back(rule);
    return options;
}

// The length byte counts the payload plus the sum byte: {0x90} becomes 02 90 and the sum of those
// two bytes, three bytes in all.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame{static_cast<uint8_t>(payload.size() + 1)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(ByteSum(frame.data(), static_cast<uint32_t>(frame.size())));
    return frame;
}

void SimHarness::Send(const std::vector<uint8_t>& payload) { SendRaw(Frame(payload)); }

void SimHarness::SendRaw(const std::vector<uint8_t>& bytes) { sim.Receive(bytes, hostBaud, nowUs); }

std::optional<std::vector<uint8_t>> SimHarness::NextAnswer() {
    for (;;) {
        // A frame is taken only once length + 1 bytes are buffered. For example, 06 D0 00 31 32 33
        // 6C needs 7 bytes; the sum of the first six is checked against 6C, and D0 00 31 32 33 is
        // returned. A bad frame is still removed, so the next call starts after it.
        if (!pending_.empty() && pending_.size() >= std::size_t{pending_[0]} + 1) {
            const std::size_t length = pending_[0];
            std::vector<uint8_t> frame(pending_.begin(), pending_.begin() + length + 1);
            pending_.erase(pending_.begin(), pending_.begin() + length + 1);
            if (ByteSum(frame.data(), static_cast<uint32_t>(length)) != frame[length]) return std::nullopt;
            return std::vector<uint8_t>(frame.begin() + 1, frame.end() - 1);
        }
        const auto next = sim.NextEventTime();
        if (!next) return std::nullopt;
        // After a Wait past a scheduled event, that event is taken at the later nowUs, so time
        // never runs backwards.
        nowUs = std::max(nowUs, *next);
        const auto bytes = sim.TakeDue(nowUs, hostBaud);
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    }
}

std::optional<std::vector<uint8_t>> SimHarness::Ask(const std::vector<uint8_t>& payload) {
    Send(payload);
    return NextAnswer();
}

std::vector<uint8_t> SimHarness::Drain() {
    std::vector<uint8_t> bytes;
    // Bytes already buffered come first, and pending_ is left empty.
    pending_.swap(bytes);
    while (const auto next = sim.NextEventTime()) {
        nowUs = std::max(nowUs, *next);
        const auto due = sim.TakeDue(nowUs, hostBaud);
        bytes.insert(bytes.end(), due.begin(), due.end());
    }
    return bytes;
}

void SimHarness::Wait(uint64_t ms) {
    nowUs += ms * 1000;
    // Only bytes due by the new time are taken; later events stay scheduled.
    const auto due = sim.TakeDue(nowUs, hostBaud);
    pending_.insert(pending_.end(), due.begin(), due.end());
}

void SimHarness::Unlock(int level, int keyVariant) {
    // Any level but 7 asks the level-5 seed; the key goes with the next sub-function.
    const uint8_t seedMode = level == 7 ? 0x07 : 0x05;
    const auto seed = Ask({0x27, seedMode});
    // ASSERT_ in a void helper leaves only the helper, and the calling test goes on after the
    // failure.
    ASSERT_TRUE(seed && seed->size() == 4 && (*seed)[0] == 0x67) << "no seed";
    const uint16_t value = static_cast<uint16_t>((*seed)[2] << 8 | (*seed)[3]);
    // A seed of 0 means the level is already open, so no key is sent.
    if (value == 0) return;
    const auto formula = level == 7        ? sim::KeyFormula::Level7
                         : keyVariant == 2 ? sim::KeyFormula::Level5Variant2
                                           : sim::KeyFormula::Level5Variant1;
    const uint16_t key = sim::SecurityKey(formula, value);
    const auto answer =
        Ask({0x27, static_cast<uint8_t>(seedMode + 1), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)});
    ASSERT_EQ(answer, (std::vector<uint8_t>{0x67, static_cast<uint8_t>(seedMode + 1), 0x34}));
}

void SimHarness::EnterDiagnosticSession() {
    Unlock(5);
    ASSERT_EQ(Ask({0x10, 0x84}), (std::vector<uint8_t>{0x50, 0x84}));
    // As the program does: 400 ms for the adapter, then its own speed, then 100 ms more.
    SendRaw({0x02, 0x94, 0x96});
    Wait(400);
    hostBaud = 38400;
    Wait(100);
}

void SimHarness::EnterProgrammingSession() {
    // Level 7 and session 0x85 are refused until session 0x84 is reached, hence this order.
    EnterDiagnosticSession();
    Unlock(7);
    ASSERT_EQ(Ask({0x10, 0x85}), (std::vector<uint8_t>{0x50, 0x85}));
}
