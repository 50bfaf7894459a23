#pragma once

#include <functional>
#include <string>

#include "StorageContract.h"

// The storage under test is linked into the test program, and the flock(2), fsync(2) and read(2)
// it calls are the ones defined beside this: the system's, unless a test steers them for as long
// as what these return lives.

// flock behaves as on an NFS home, where it is emulated with fcntl locks and so takes an exclusive
// lock only on a descriptor open for writing; or fails with `error` (none when 0).
SteeredCalls FlockAs(bool onNfs, int error);
// fsync of a folder (`folders`) or of a regular file runs `before` once, then fails with `error`
// (none when 0).
SteeredCalls FsyncOf(bool folders, std::function<void()> before, int error);
// The first read of the file under `path` runs `during` before it reads.
SteeredCalls ReadOf(const std::string& path, std::function<void()> during);
