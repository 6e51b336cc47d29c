// Loads a built plug-in through the test host, with the settings store in a temp folder.
// Tests that hold for both builds run over kBuilds, one table of what each build announces.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "host/vst_host.h"
#include "tests/support/temp_settings.h"

// What a host sees of one build, and where the build keeps the parameters that moved.
struct Build {
    const char* name;  // test-name suffix
    const char* path;
    const char* effectName;
    const char* productString;
    VstInt32 uniqueId;
    int numParams;
    std::array<int, 3> latency;  // below 50 kHz, below 100 kHz, above
    int fat, longRelease, brickwall, meterScale, leftRight, fineTune;
    float lowSatTopDecibels;  // LowSat at 1.0, as the host's text shows it
};

inline const Build kBuilds[] = {
    {"Main", CALORVANE_PLUGIN_PATH, "KYT Calorvane2", "KYT Calorvane2 - analog saturation & compression emulator",
     fourCharCode("KKCV"), 42, {639, 1151, 2175}, 26, 27, 29, 25, 30, 24, 12},
    {"Classic", CALORVANE_CLASSIC_PLUGIN_PATH, "KYT Calorvane",
     "KYT Calorvane - analog saturation & compression emulator", fourCharCode("KkCV"), 48, {127, 255, 511}, 31, 32, 34, 35, 36,
     28, 6},
};

inline std::string buildName(const ::testing::TestParamInfo<Build>& info) { return info.param.name; }

inline std::unique_ptr<host::VstPlugin> loadPlugin(const host::HostConfig& config = {},
                                                   const char* path = CALORVANE_PLUGIN_PATH) {
    std::string error;
    auto plugin = host::VstPlugin::load(path, config, &error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = loadPlugin();
        ASSERT_NE(plugin, nullptr);
    }
    TempSettings settings;
    std::unique_ptr<host::VstPlugin> plugin;
};

// The same test for every build.
class BuildTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        plugin = loadPlugin({}, GetParam().path);
        ASSERT_NE(plugin, nullptr);
    }
    TempSettings settings;
    std::unique_ptr<host::VstPlugin> plugin;
};
