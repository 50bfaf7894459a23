// The lists as JSON for scripts: every entry with all its fields, what is unknown as null.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "journal/Journal.h"
#include "platform/PortEnumerator.h"
#include "ui/console/ListingJson.h"

namespace {

using nlohmann::json;

class TwoPorts : public PortEnumerator {
public:
    std::vector<int32_t> UsablePorts() override { return {1, 2}; }
    std::string PortName(int32_t number) const override { return "/dev/ttyUSB" + std::to_string(number - 1); }
    std::string PortDescription(int32_t number) const override { return number == 1 ? "ch341-uart" : ""; }
};

TEST(ListingJson, PortsByNumberWithTheirDevices) {
    TwoPorts ports;
    EXPECT_EQ(json::parse(PortListJson(ports, ports.UsablePorts())),
              json::parse(R"([{"number":1,"port":"/dev/ttyUSB0","description":"ch341-uart"},
                              {"number":2,"port":"/dev/ttyUSB1","description":null}])"));
    EXPECT_EQ(json::parse(PortListJson(ports, {})), json::array());
}

TEST(ListingJson, JournalsUsableOrNot) {
    JournalListing usable;
    usable.path = "/state/flash-updater/20261210-130603Z-VF1AB000000000001.journal";
    usable.usable = true;
    const std::string vin = "VF1AB000000000001";
    std::copy(vin.begin(), vin.end(), usable.header.vin.begin());
    usable.header.hardwareSerial = {0x12, 0x34, 0x56, 0x78};
    usable.header.startedAt = {2026, 12, 10, 13, 6, 3};
    usable.header.progress = JournalProgress::ProgrammingStarted;
    JournalListing damaged;
    damaged.path = "/state/flash-updater/x.journal";
    damaged.problem = "not a journal";
    JournalListing held;
    held.path = "/state/flash-updater/y.journal";
    held.inUse = true;

    const json list = json::parse(JournalListJson({usable, damaged, held}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["vin"], vin);
    EXPECT_TRUE(list[0]["hardwareSerial"].is_string());
    EXPECT_EQ(list[0]["startedAt"], "2026-12-10T13:06:03Z");
    EXPECT_EQ(list[0]["progress"], "programming started");
    EXPECT_TRUE(list[0]["problem"].is_null());
    EXPECT_EQ(list[1]["usable"], false);
    EXPECT_EQ(list[1]["problem"], "not a journal");
    EXPECT_TRUE(list[1]["vin"].is_null() && list[1]["startedAt"].is_null());
    EXPECT_EQ(list[2]["inUse"], true);
    for (const json& entry : list)
        for (const char* field :
             {"path", "usable", "inUse", "problem", "vin", "hardwareSerial", "startedAt", "progress"})
            EXPECT_TRUE(entry.contains(field)) << field;
}

}  // namespace
