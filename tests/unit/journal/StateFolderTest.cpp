/*
 * Checks how the state folder is derived from its inputs: on POSIX an absolute xdgStateHome is
 * used, otherwise an absolute home with .local/state beneath it, and any other input gives an
 * empty string; on Windows a fully qualified base gets FlashUpdater appended.
 */
#include <gtest/gtest.h>

#include "journal/StateFolder.h"

namespace {

TEST(StateFolder, PosixRules) {
    const struct {
        const char* xdgStateHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/var/state", "/home/op", "/var/state/flash-updater"},
        {"/var/state/", "/home/op", "/var/state/flash-updater"},
        {nullptr, "/home/op", "/home/op/.local/state/flash-updater"},
        {"", "/home/op/", "/home/op/.local/state/flash-updater"},
        {"relative/state", "/home/op", "/home/op/.local/state/flash-updater"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    // The failure message prints both inputs, with (unset) for a null, so a failing case can be
    // told apart.
    for (const auto& c : cases)
        EXPECT_EQ(PosixStateFolder(c.xdgStateHome, c.home), c.folder)
            << (c.xdgStateHome ? c.xdgStateHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(StateFolder, WindowsRules) {
    EXPECT_EQ(WindowsStateFolder("C:\\Users\\op\\AppData\\Local"), "C:\\Users\\op\\AppData\\Local\\FlashUpdater");
    EXPECT_EQ(WindowsStateFolder("C:\\Users\\op\\AppData\\Local\\"), "C:\\Users\\op\\AppData\\Local\\FlashUpdater");
    EXPECT_EQ(WindowsStateFolder("\\\\server\\home\\op"), "\\\\server\\home\\op\\FlashUpdater");
    // A base written with forward slashes keeps them; only the joining separator is a backslash.
    EXPECT_EQ(WindowsStateFolder("d:/state"), "d:/state\\FlashUpdater");
    // As on POSIX, a folder that is not fully qualified is no folder: it would move with the
    // current folder.
    for (const char* notQualified : {"", "relative", "C:relative", "\\rooted", "C:", "\\\\"})
        EXPECT_EQ(WindowsStateFolder(notQualified), "") << notQualified;
    EXPECT_EQ(WindowsStateFolder(nullptr), "");
}

}  // namespace
