/*
 * Checks that the window's command line takes at most one --port, as its own word followed by a
 * value or joined to it by '=', with the value kept as given; a missing or empty value, a second
 * --port or any other argument leaves the port empty and gives an error that starts with the
 * reason and contains the usage line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WindowCommandLine.h"

namespace {

TEST(WindowCommandLine, TakesOnePortInEitherFormAndRefusesAnythingElse) {
    struct Case {
        std::vector<std::string> arguments;
        std::string port;
        std::string errorStart;  // empty: no error
    };
    // "--port=x" after --port is the value, not a second option; "--port=" with nothing after it
    // counts as no value.
    const Case cases[] = {
        {{}, "", ""},
        {{"--port", "COM6"}, "COM6", ""},
        {{"--port=/dev/ttyUSB1"}, "/dev/ttyUSB1", ""},
        {{"--port", "--port=x"}, "--port=x", ""},  // a value is taken as it is
        {{"--port"}, "", "--port needs the port's name."},
        {{"--port="}, "", "--port needs the port's name."},
        {{"--port", "COM6", "--port", "COM7"}, "", "--port can be given once."},
        {{"COM6"}, "", "'COM6' is not understood."},
        {{"--yes"}, "", "'--yes' is not understood."},
    };
    for (const Case& c : cases) {
        const WindowCommandLine line = ParseWindowCommandLine(c.arguments);
        EXPECT_EQ(line.port, c.port) << testing::PrintToString(c.arguments);
        // Only the start of the error is compared, since the usage line follows the reason.
        EXPECT_EQ(line.error.substr(0, c.errorStart.size()), c.errorStart) << line.error;
        EXPECT_EQ(line.error.empty(), c.errorStart.empty()) << line.error;
        if (!line.error.empty()) {
            EXPECT_NE(line.error.find("Usage: flash-updater [--port DEV]"), std::string::npos);
        }
    }
}

}  // namespace
