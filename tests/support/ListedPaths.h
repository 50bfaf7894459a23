#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Storage.h"

// The files of the storage's folder, sorted, for a test that expects the listing to work.
inline std::vector<std::string> ListedPaths(Storage& storage) {
    std::vector<std::string> paths;
    std::string reason;
    EXPECT_TRUE(storage.List(paths, reason)) << reason;
    std::sort(paths.begin(), paths.end());
    return paths;
}
