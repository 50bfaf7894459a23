#pragma once

#include <string>

// --debug-file: the file is opened at the start, before the ECU is touched, and kept open; from
// then on every debug report of the run is appended through that open file (the debug file
// opener), so a report never waits on the file, nor goes to another file put under its name since.
// False with the reason (without the file's name) when it cannot serve.
bool OpenDebugFileAtStart(const std::string& path, std::string& reason);

// Debug reports go to private files (as OpenPrivateFile opens them), through the file opened at
// the start when it is theirs.
void AppendDebugReportsToPrivateFiles();
