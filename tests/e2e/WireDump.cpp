/*
 * Appends one bench's frames, status texts and simulator report to a file named after the current
 * test. It writes only when FLASH_WIRE_DUMP names a folder and a test is running.
 */
#include "WireDump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

void DumpWireForComparison(const std::vector<SimulatedLine::WireFrame>& frames, const std::vector<std::string>& texts,
                           const sim::EcuReport& report) {
    const char* folder = std::getenv("FLASH_WIRE_DUMP");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (folder == nullptr || test == nullptr) return;
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised test names contain '/', which would otherwise be read as a subfolder.
    for (char& c : name)
        if (c == '/') c = '_';
    // The file is opened for appending, so several benches in one test add successive "== bench"
    // sections.
    std::ofstream out(std::string(folder) + "/" + name + ".wire", std::ios::app);
    out << "== bench\n";
    for (const SimulatedLine::WireFrame& frame : frames) {
        out << frame.baud;
        for (uint8_t b : frame.bytes) {
            char hex[4];
            // Each frame is one line: its baud rate, then each byte as a space and two upper-case
            // hex digits.
            std::snprintf(hex, sizeof hex, " %02X", b);
            out << hex;
        }
        out << '\n';
    }
    for (const std::string& text : texts) out << "status: " << text << '\n';
    out << sim::ReportJson(report) << '\n';
}
