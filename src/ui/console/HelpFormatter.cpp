#include "ui/console/HelpFormatter.h"

namespace {

constexpr std::size_t kOptionColumn = 28;

// One line of text wrapped at its blanks, each kept as it was; an indented line's continuations
// are indented further, under its text rather than its number or mark.
std::string WrapLine(std::string_view line, std::size_t width) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos) return std::string(line);
    const std::size_t hanging = indent == 0 ? 0 : indent + 3;
    std::string wrapped(line.substr(0, indent));
    std::size_t length = indent;
    bool lineStart = true;
    line.remove_prefix(indent);
    for (;;) {
        const std::size_t end = line.find(' ');
        const std::string_view word = line.substr(0, end);
        if (!lineStart && length + 1 + word.size() > width) {
            wrapped += '\n' + std::string(hanging, ' ');
            length = hanging;
            lineStart = true;
        }
        if (!lineStart) {
            wrapped += ' ';
            ++length;
        }
        wrapped += word;
        length += word.size();
        lineStart = false;
        if (end == std::string_view::npos) return wrapped;
        line.remove_prefix(end + 1);
    }
}

}  // namespace

std::string WrapText(std::string_view text, std::size_t width) {
    std::string wrapped;
    for (;;) {
        const std::size_t end = text.find('\n');
        wrapped += WrapLine(text.substr(0, end), width);
        if (end == std::string_view::npos) return wrapped;
        wrapped += '\n';
        text.remove_prefix(end + 1);
    }
}

HelpFormatter::HelpFormatter() { column_width(kOptionColumn); }

// The value's name is the option's text, set where the option is made; a flag has none.
std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    const std::string& text = option->get_option_text();
    return text.empty() ? std::string() : " " + text;
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
    return WrapText(option->get_description(), kWidth - kOptionColumn);
}
