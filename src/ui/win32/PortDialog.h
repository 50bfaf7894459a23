#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "app/PortSelection.h"

// The "Port..." dialog of template IDD_PORT_DIALOG: the ports with what the system knows of each,
// "All ports (search)" first. Returns the line chosen; nothing when the operator cancelled.
std::optional<size_t> AskForPort(HINSTANCE instance, HWND owner, const std::vector<PortSelection::Entry>& entries,
                                 size_t current);
