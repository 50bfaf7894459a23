#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>
#include <string_view>

// `text` broken into lines of at most `width` characters at its blanks (a longer word stands on a
// line of its own); its own line breaks and blanks are kept, and the continuations of an
// indented line are indented further.
std::string WrapText(std::string_view text, std::size_t width);

// --help for a person: each option with the name of its value alone (not the parser's notes on
// types, ranges and exclusions, which the descriptions say in words), and the descriptions
// wrapped beside the options so that the help fits a terminal 80 columns wide.
class HelpFormatter final : public CLI::Formatter {
public:
    static constexpr std::size_t kWidth = 80;
    HelpFormatter();

    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_option_desc(const CLI::Option* option) const override;
};
