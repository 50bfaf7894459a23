/*
 * Checks the order in which ports are hunted: a chosen port is tried alone, or not at all if it is
 * not listed; otherwise every listed port is tried, with the last one to answer moved to the
 * front.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/PortPreference.h"

namespace {

TEST(HuntOrder, TheChosenPortAloneElseAllWithTheOneThatAnsweredLastFirst) {
    struct Case {
        PortPreference preference;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {{"", ""}, {4, 5, 6}},     {{"COM5", ""}, {5}},       {{"COM5", "COM6"}, {5}},
        {{"COM9", ""}, {}},  // not listed: no other port answers in its place
        {{"", "COM6"}, {6, 4, 5}}, {{"", "COM4"}, {4, 5, 6}}, {{"", "COM9"}, {4, 5, 6}},
    };
    const PortNameOf nameOf = [](int32_t number) { return "COM" + std::to_string(number); };
    for (const Case& c : cases)
        EXPECT_EQ(HuntOrder({4, 5, 6}, nameOf, c.preference), c.order)
            << "'" << c.preference.chosen << "' '" << c.preference.lastAnswered << "'";
    // With no ports listed, a remembered port adds nothing.
    EXPECT_TRUE(HuntOrder({}, nameOf, {"", "COM6"}).empty());
}

}  // namespace
