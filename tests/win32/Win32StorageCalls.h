#pragma once

#include <functional>
#include <string>

#include "StorageContract.h"

// The storage under test is linked into this program and calls FlushFileBuffers, ReadFile,
// SetFileInformationByHandle and MoveFileExW through import pointers defined beside this: the
// system's functions, unless a test steers them for as long as what these return lives.

// FlushFileBuffers fails (ERROR_WRITE_FAULT) for the file under `path` (UTF-8), or for every other
// file.
SteeredCalls FlushFailing(const std::string& path, bool underThePath);
// The first ReadFile of the file under `path` runs `during` before it reads.
SteeredCalls ReadFileOf(const std::string& path, std::function<void()> during);
// A rename over an open file is refused (ERROR_INVALID_PARAMETER), as before Windows 10 1709, off
// NTFS and under Wine; the next MoveFileExW runs `before` first.
SteeredCalls NoRenameOverOpenFiles(std::function<void()> before);
