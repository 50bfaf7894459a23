/*
 * Prints lines while keeping one busy line redrawn in place. PrintLine erases the busy line,
 * writes each line of the text through PrintableText, remembers the last line for LastLine, then
 * redraws the busy line and flushes. busyDrawnWidth_ is the state the draw and erase steps share:
 * it is how many blanks EraseBusyLine writes, and zero means nothing is on screen.
 */
#include "ui/console/ConsoleOutput.h"

#include "ecu/PrintableText.h"

namespace {

// The line of `text` up to its first line feed, without a carriage return before it.
std::string_view FirstLine(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

// The text after the last line feed, so a trailing line feed gives an empty last line: "a\nb\r"
// gives "b", "a\n" gives "".
std::string LastLineShown(std::string_view text) {
    const size_t start = text.rfind('\n');
    return PrintableText(FirstLine(start == std::string_view::npos ? text : text.substr(start + 1)));
}

// A trailing line feed adds an empty line: "a\n" gives "a\n\n", and empty text gives "\n".
std::string LinesShown(std::string_view text) {
    std::string shown;
    for (;;) {
        shown += PrintableText(FirstLine(text)) + '\n';
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return shown;
        text.remove_prefix(end + 1);
    }
}

void ConsoleOutput::PrintLine(std::string_view text) {
    // Erased first so the printed text starts at column 0 over blanks, not after the busy text.
    EraseBusyLine();
    const std::string shown = LinesShown(text);
    out_ << shown;
    lastLine_ = LastLineShown(text);
    DrawBusyLine();
    out_.flush();
}

void ConsoleOutput::ShowBusyLine(std::string_view text) {
    if (!terminal_) return;
    busyText_ = PrintableText(text);
    DrawBusyLine();
    out_.flush();
}

void ConsoleOutput::HideBusyLine() {
    busyText_.clear();
    EraseBusyLine();
    out_.flush();
}

void ConsoleOutput::DrawBusyLine() {
    if (busyText_.empty()) return;
    // A shorter text than the one drawn before is padded so no old character remains.
    const size_t padding = busyDrawnWidth_ > busyText_.size() ? busyDrawnWidth_ - busyText_.size() : 0;
    out_ << '\r' << busyText_ << std::string(padding, ' ');
    // The width only grows until the next erase: after 10 then 4 characters it stays 10.
    busyDrawnWidth_ = busyText_.size() + padding;
}

void ConsoleOutput::EraseBusyLine() {
    // Zero when nothing was drawn, which is always the case off a terminal.
    if (busyDrawnWidth_ == 0) return;
    out_ << '\r' << std::string(busyDrawnWidth_, ' ') << '\r';
    busyDrawnWidth_ = 0;
}
