/*
 * Callers on any thread put lines, standard-error lines and events on a queue under mutex_ and
 * wake changed_. One writing thread takes the whole queue and the latest busy-line state at once,
 * then writes them with the lock released, so a stalled terminal blocks only that thread.
 * lastLine_ is updated on the caller's side, so LastLine answers without waiting for the terminal.
 * WaitUntilWritten and the destructor wait on the same condition variable for the writer to drain
 * the queue.
 */
#include "ui/console/TerminalWriter.h"

#include <utility>

#include "ui/console/ConsoleOutput.h"

TerminalWriter::TerminalWriter(ConsoleOutput& screen, std::ostream& errors, bool progressEvents)
    : screen_(screen),
      errors_(errors),
      events_(progressEvents ? std::optional<ProgressEvents>(std::in_place) : std::nullopt),
      thread_([this] { Write(); }) {}

TerminalWriter::~TerminalWriter() {
    {
        const std::lock_guard lock(mutex_);
        // ending_ is set under the lock so the writer's wait sees it, and Write returns only when
        // nothing is left, so join waits for every queued line.
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TerminalWriter::PrintLine(std::string_view text) {
    {
        const std::lock_guard lock(mutex_);
        // This is the line as queued, not yet written, so a later LastLine may name a line the
        // terminal has not shown.
        lastLine_ = LastLineShown(text);
    }
    Queue(Line{false, std::string(text)});
}

void TerminalWriter::PrintError(std::string_view text) {
    // With progress events, standard error carries JSON lines only, so plain text is wrapped as a
    // message event.
    Queue(Line{true, events_ ? ProgressEvents::Message(text) : std::string(text)});
}

void TerminalWriter::PrintQuestion(std::string_view text) {
    if (events_) {
        PrintLine(text);
        // The operator reads the question on standard output, and a watching program gets it as an
        // event.
        Queue(Line{true, ProgressEvents::Question(text)});
    } else if (screen_.IsTerminal()) {
        PrintLine(text);
    } else {
        std::string lines = LinesShown(text);
        lines.pop_back();  // the writing thread ends the line
        Queue(Line{true, std::move(lines)});
    }
}

void TerminalWriter::TellStatus(std::string_view text) {
    if (events_) Queue(Line{true, ProgressEvents::Status(text)});
}

void TerminalWriter::TellEnd(const RunReport& report) {
    if (events_) Queue(Line{true, ProgressEvents::End(report)});
}

void TerminalWriter::TellStage(std::string_view name) {
    QueueMadeEvent([name](ProgressEvents& events) { return events.Stage(name); });
}

void TerminalWriter::TellProgress(FlashArea area, const WriteRate& rate, std::chrono::steady_clock::time_point now) {
    // Capturing by reference holds because `make` runs inside QueueMadeEvent, before this call
    // returns.
    QueueMadeEvent([&](ProgressEvents& events) { return events.Progress(area, rate, now); });
}

void TerminalWriter::QueueMadeEvent(const std::function<std::optional<std::string>(ProgressEvents&)>& make) {
    if (!events_) return;
    {
        const std::lock_guard lock(mutex_);
        std::optional<std::string> event = make(*events_);
        // An event maker with nothing to tell queues nothing and wakes nobody.
        if (!event) return;
        lines_.push_back(Line{true, std::move(*event)});
    }
    changed_.notify_all();
}

void TerminalWriter::Queue(Line line) {
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    changed_.notify_all();
}

void TerminalWriter::ShowBusyLine(std::string_view text) {
    {
        const std::lock_guard lock(mutex_);
        // Only the latest busy state is kept: two shows before the writer wakes draw only the
        // second text.
        busy_ = BusyLine{true, std::string(text)};
    }
    changed_.notify_all();
}

void TerminalWriter::HideBusyLine() {
    {
        const std::lock_guard lock(mutex_);
        busy_ = BusyLine{false, {}};
    }
    changed_.notify_all();
}

std::string TerminalWriter::LastLine() const {
    const std::lock_guard lock(mutex_);
    return lastLine_;
}

void TerminalWriter::WaitUntilWritten() {
    std::unique_lock lock(mutex_);
    // writing_ covers lines already taken off the queue but not yet written, so an empty queue
    // alone is not enough.
    changed_.wait(lock, [this] { return lines_.empty() && !busy_ && !writing_; });
}

// The writing thread: takes all that is queued at once, writes it with the lock released (a write
// may block for as long as the terminal is stopped), and reports back when done.
void TerminalWriter::Write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate guards against spurious wakeups and against waking when there is nothing
        // to write.
        changed_.wait(lock, [this] { return ending_ || !lines_.empty() || busy_; });
        // This is reached only when ending_ woke the thread with nothing left to write.
        if (lines_.empty() && !busy_) return;  // ending, and all is written
        // Taking the whole deque leaves lines_ empty, so callers keep queuing while this batch is
        // written.
        std::deque<Line> lines = std::exchange(lines_, {});
        const std::optional<BusyLine> busy = std::exchange(busy_, std::nullopt);
        writing_ = true;
        lock.unlock();
        for (const Line& line : lines) {
            if (line.error)
                errors_ << line.text << '\n' << std::flush;
            else
                screen_.PrintLine(line.text);
        }
        // No busy state means no change since the last write: the busy line stays as it is.
        if (busy && busy->shown) screen_.ShowBusyLine(busy->text);
        if (busy && !busy->shown) screen_.HideBusyLine();
        lock.lock();
        writing_ = false;
        // This wakes WaitUntilWritten, which checks again whether more was queued meanwhile.
        changed_.notify_all();
    }
}
