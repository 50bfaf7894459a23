// ecu-sim: the simulated interface adapter and ECU on a pseudo-terminal.
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "PtyServer.h"
#include "sim/EcuSimArguments.h"

// Builds the simulator from the arguments, serves it on a pseudo-terminal until the server
// returns, then writes the report if a path was given. Exit status 2 means bad arguments and 1
// means the server could not open or the report could not be written.
int main(int argc, char** argv) {
    // argv[0], the program's own path, is left out, so the parser sees only the options.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    sim::EcuSimConfig config;
    std::string error;
    if (!sim::ParseEcuSimArguments(args, config, error)) {
        std::fprintf(stderr, "ecu-sim: %s\n", error.c_str());
        return 2;
    }
    if (config.help) {
        std::fputs(sim::EcuSimUsage().c_str(), stdout);
        return 0;
    }
    if (config.version) {
        std::printf("%s\n", sim::EcuSimVersion().c_str());
        return 0;
    }

    sim::Simulator simulator(config.options);
    // Trace lines show seconds with three decimals in a 10-wide field: 1234567 µs prints as "
    // 1.235".
    if (config.trace)
        simulator.SetTrace([](uint64_t atUs, const std::string& line) {
            std::fprintf(stderr, "%10.3f %s\n", double(atUs) / 1e6, line.c_str());
        });
    sim::PtyServer server(simulator, {config.once, config.trace});
    if (!server.Open(error)) {
        std::fprintf(stderr, "ecu-sim: %s\n", error.c_str());
        return 1;
    }
    // The slave path goes to stdout, flushed, so a caller reading the pipe learns where to connect
    // before Run blocks.
    std::printf("%s\n", server.SlavePath().c_str());
    std::fflush(stdout);
    server.Run();

    // The report is written only after Run returns, so it covers the whole session.
    if (!config.reportPath.empty()) {
        std::ofstream report(config.reportPath, std::ios::trunc);
        report << sim::ReportJson(simulator.Report());
        if (!report) {
            std::fprintf(stderr, "ecu-sim: cannot write %s\n", config.reportPath.c_str());
            return 1;
        }
    }
    return 0;
}
