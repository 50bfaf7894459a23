#pragma once

#include <string>
#include <vector>

// What the windows take on their command line: "--port DEV" (or "--port=DEV"), the port to hunt
// on alone, as a station's shortcut per adapter names it.
struct WindowCommandLine {
    std::string port;   // empty: the port the operator chose in the window, or all
    std::string error;  // set: the command line is not understood, and why
};

// `arguments` without the program's own name.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments);
