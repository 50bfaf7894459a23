/*
 * Checks that sim::ParseEcuSimArguments turns a list of command-line words into an EcuSimConfig,
 * filling the simulated ECU's identity, key variant, timing, faults and run flags. It also checks
 * that malformed or out-of-range values are refused with a non-empty error message. --help,
 * --version and the usage text are checked as well.
 */
#include <gtest/gtest.h>

#include "FlashUpdaterVersion.h"
#include "sim/EcuSimArguments.h"

namespace {

// The parser fills config and returns true, or returns false with a message in error.
bool Parse(std::vector<std::string_view> args, sim::EcuSimConfig& config, std::string& error) {
    return sim::ParseEcuSimArguments(args, config, error);
}

TEST(EcuSimArguments, EveryFixedOptionReachesTheModel) {
    sim::EcuSimConfig c;
    std::string error;
    // --pace and --once take no value, and every other option here is followed by its value.
    ASSERT_TRUE(Parse({"--model-code",
                       "17",
                       "--variant",
                       "2",
                       "--date",
                       "Oct  2 2012",
                       "--time",
                       "14:02:37",
                       "--software-version",
                       "477E",
                       "--key-variant",
                       "2",
                       "--erase-ms",
                       "0",
                       "--boot-ms",
                       "250",
                       "--pace",
                       "--fault",
                       "drop@3D,nth=5",
                       "--fault",
                       "nrc=80@20",
                       "--seed",
                       "99",
                       "--once",
                       "--report",
                       "out.json",
                       "--flash-size",
                       "0x50000",
                       "--switch-ms",
                       "400"},
                      c, error))
        << error;
    EXPECT_EQ(c.options.identity.modelCode, 17);
    EXPECT_EQ(c.options.identity.variant, 2);
    EXPECT_EQ(c.options.identity.date, "Oct  2 2012");
    EXPECT_EQ(c.options.identity.time, "14:02:37");
    EXPECT_EQ(c.options.identity.version, "477E");
    EXPECT_EQ(c.options.keyVariant, 2);
    EXPECT_EQ(c.options.eraseMs, 0u);
    EXPECT_EQ(c.options.bootMs, 250u);
    EXPECT_TRUE(c.options.paceLine);
    ASSERT_EQ(c.options.faults.size(), 2u);
    // The fault rule nrc=80@20 gives code 0x80, so its number is read as hex.
    EXPECT_EQ(c.options.faults[1].code, 0x80);
    EXPECT_EQ(c.options.seed, 99u);
    EXPECT_TRUE(c.once);
    EXPECT_EQ(c.reportPath, "out.json");
    EXPECT_EQ(c.options.flashSize, 0x50000u);
    EXPECT_EQ(c.options.switchMs, 400u);
}

TEST(EcuSimArguments, TheEcusIdentityOptions) {
    sim::EcuSimConfig c;
    std::string error;
    // A 17-character VIN is accepted, while a 16-character one is refused in the list below.
    ASSERT_TRUE(Parse({"--vin", "WVWZZZ1KZAW000123", "--keep-identity", "--no-history"}, c, error)) << error;
    EXPECT_EQ(c.options.vin, "WVWZZZ1KZAW000123");
    EXPECT_TRUE(c.options.keepIdentity);
    EXPECT_TRUE(c.options.noHistory);
    sim::EcuSimConfig blank;
    // An empty --vin is still accepted, and it is read as an empty string.
    ASSERT_TRUE(Parse({"--vin", ""}, blank, error)) << error;
    EXPECT_EQ(blank.options.vin, "");
    sim::EcuSimConfig none;
    ASSERT_TRUE(Parse({}, none, error));
    // With no arguments the VIN is unset and both identity flags stay off.
    EXPECT_FALSE(none.options.vin || none.options.keepIdentity || none.options.noHistory);
}

TEST(EcuSimArguments, WithoutPaceBytesLeaveAtOnce) {
    sim::EcuSimConfig c;
    std::string error;
    ASSERT_TRUE(Parse({}, c, error));
    EXPECT_FALSE(c.options.paceLine);
}

TEST(EcuSimArguments, RefusesWhatTheModelCannotBe) {
    // Among the refused values: model codes 256 and 0x1FF, where 17 and 010 pass; a date with one
    // space before the 2, which is only ten characters; a time without seconds; a three-character
    // version; switch-ms 401, where 400 passes; flash size 0x20000, where 0x50000 and 0x60000
    // pass; --seed with no value; and the unknown --verbose.
    for (const std::vector<std::string_view>& args :
         std::vector<std::vector<std::string_view>>{{"--model-code", "256"},
                                                    {"--date", "Oct 2 2012"},
                                                    {"--time", "14:02"},
                                                    {"--software-version", "477"},
                                                    {"--key-variant", "3"},
                                                    {"--key-variant", "0"},
                                                    {"--switch-ms", "401"},
                                                    {"--flash-size", "0x20000"},
                                                    {"--adapter-version", "12a"},
                                                    {"--fault", "explode"},
                                                    {"--seed"},
                                                    {"--verbose"},
                                                    {"--erase-ms", "-1"},
                                                    {"--model-code", "0x1FF"},
                                                    {"--key-variant", "both"},
                                                    {"--fault", "cut,count=2"},
                                                    {"--vin", "WVWZZZ1KZAW00012"}}) {
        sim::EcuSimConfig c;
        std::string error;
        // args[0] names the option that was expected to fail.
        EXPECT_FALSE(Parse(args, c, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

// --version is the program's; the ECU's software version has an option of its own.
TEST(EcuSimArguments, VersionIsTheProgramsOwn) {
    sim::EcuSimConfig c;
    std::string error;
    ASSERT_TRUE(Parse({"--version"}, c, error)) << error;
    EXPECT_TRUE(c.version);
    // The string literal and the version macro are joined at compile time into one string.
    EXPECT_EQ(sim::EcuSimVersion(), "ecu-sim " FLASH_UPDATER_VERSION);
    sim::EcuSimConfig ecu;
    ASSERT_TRUE(Parse({"--software-version", "477E"}, ecu, error)) << error;
    // --software-version sets only the ECU's version and never the version flag.
    EXPECT_FALSE(ecu.version);
    EXPECT_EQ(ecu.options.identity.version, "477E");
}

TEST(EcuSimArguments, NumbersInDecimalOrHexAndAnEcuThatRefusesBothKeys) {
    sim::EcuSimConfig c;
    std::string error;
    ASSERT_TRUE(Parse({"--model-code", "010", "--flash-size", "0x60000", "--key-variant", "none"}, c, error)) << error;
    // "010" gives 10, so the leading zero does not make it octal.
    EXPECT_EQ(c.options.identity.modelCode, 10) << "a leading zero is not octal";
    EXPECT_EQ(c.options.flashSize, 0x60000u);
    // The word none gives key variant 0, even though the number 0 is refused in the list above.
    EXPECT_EQ(c.options.keyVariant, 0);
}

TEST(EcuSimArguments, HelpListsEveryOptionAndTheFaultGrammar) {
    sim::EcuSimConfig c;
    std::string error;
    ASSERT_TRUE(Parse({"--help"}, c, error));
    EXPECT_TRUE(c.help);
    const std::string usage = sim::EcuSimUsage();
    // The usage text must name each of these options and the fault words junk-before, on=pending
    // and repeat=N.
    for (const char* option : {"--model-code", "--variant", "--date", "--time", "--software-version", "--version",
                               "--key-variant", "--erase-ms", "--boot-ms", "--pace", "--fault", "--seed", "--once",
                               "--report", "--switch-ms", "junk-before", "on=pending", "repeat=N"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
