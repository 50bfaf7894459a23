/*
 * Checks the window program's arguments and returns either the one port name given or an error
 * text ending in the usage line.
 */
#include "app/WindowCommandLine.h"

namespace {

constexpr const char* kUsage = "Usage: flash-updater [--port DEV]";

}  // namespace

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments) {
    static const std::string kPortEquals = "--port=";
    WindowCommandLine line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string port;
        // The value is the next argument, and taking it advances i past it; a trailing "--port"
        // yields an empty port, which the empty-name check rejects.
        if (argument == "--port")
            port = i + 1 < arguments.size() ? arguments[++i] : std::string();
        else if (argument.starts_with(kPortEquals))
            port = argument.substr(kPortEquals.size());
        else
            return {{}, "'" + argument + "' is not understood.\n" + kUsage};
        if (port.empty()) return {{}, std::string("--port needs the port's name.\n") + kUsage};
        // A second port is refused in either spelling, e.g. "--port=A --port B".
        if (!line.port.empty()) return {{}, std::string("--port can be given once.\n") + kUsage};
        line.port = std::move(port);
    }
    return line;
}
