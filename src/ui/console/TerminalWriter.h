#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "ui/console/ProgressEvents.h"
#include "ui/console/StatusOutput.h"

class ConsoleOutput;

// The console's lines written from a thread of their own, so that a terminal that stops taking
// output (Ctrl-S, a stalled ssh session, a click into a Windows console) never holds up the
// thread that talks to the ECU. Callers only queue: lines and standard-error lines are never
// dropped and keep their order; of the busy line only the latest state is kept, so the queue
// holds at most the run's lines, however far behind the terminal is.
//
// With progress events (--progress json) standard error carries JSON lines only (ProgressEvents):
// what would be a line for a person there is told as a message or a question event. Any thread.
class TerminalWriter final : public StatusOutput {
public:
    // `screen` and `errors` are used from the writing thread only, from here on.
    TerminalWriter(ConsoleOutput& screen, std::ostream& errors, bool progressEvents = false);
    // Writes what is queued, then ends the thread.
    ~TerminalWriter() override;
    TerminalWriter(const TerminalWriter&) = delete;
    TerminalWriter& operator=(const TerminalWriter&) = delete;

    void PrintLine(std::string_view text) override;
    void ShowBusyLine(std::string_view text) override;
    void HideBusyLine() override;
    std::string LastLine() const override;
    // On standard output when it is a terminal, else on standard error; with progress events, on
    // standard output and as a question event.
    void PrintQuestion(std::string_view text) override;
    void TellStatus(std::string_view text) override;
    void TellStage(std::string_view name) override;
    void TellProgress(FlashArea area, const WriteRate& rate, std::chrono::steady_clock::time_point now) override;
    // The run's end, once its report is complete (with the program's exit code).
    void TellEnd(const RunReport& report);
    // A line on standard error, in its place among the others.
    void PrintError(std::string_view text);
    // Waits until everything queued so far is written: as long as the terminal takes to read it.
    void WaitUntilWritten();

private:
    struct Line {
        bool error;
        std::string text;
    };
    struct BusyLine {
        bool shown;
        std::string text;
    };
    void Write();
    void Queue(Line line);
    // With progress events: queues the event `make` makes, if any, under the lock, so that events
    // that keep state are queued in the order they were made.
    void QueueMadeEvent(const std::function<std::optional<std::string>(ProgressEvents&)>& make);

    ConsoleOutput& screen_;
    std::ostream& errors_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Line> lines_;
    std::optional<BusyLine> busy_;  // the busy line's state not yet written
    bool writing_ = false;
    bool ending_ = false;
    std::string lastLine_;
    std::optional<ProgressEvents> events_;  // with progress events
    std::thread thread_;                    // last: starts once the rest is there
};
