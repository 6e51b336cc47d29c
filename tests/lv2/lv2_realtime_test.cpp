// run() through the built bundle allocates and locks nothing: controls moved between blocks
// (FineTune, switches that clear the rings, FAT), messages renaming the preset, odd block sizes.
#include <gtest/gtest.h>

#include <string>

#include "tests/lv2/lv2_host.h"
#include "tests/support/realtime_counter.h"
#include "tests/support/temp_settings.h"

namespace {

constexpr const char* kUris[] = {"http://www.kytheral.com/lv2/calorvane2", "http://www.kytheral.com/lv2/calorvane"};

TEST(Lv2Realtime, RunNeverAllocatesNorLocks) {
    TempSettings settings;
    lv2_host::World world(CALORVANE_LV2_BUNDLE);
    for (const char* uri : kUris) {
        SCOPED_TRACE(uri);
        lv2_host::Instance instance(world, world.plugin(uri), 48000);
        ASSERT_TRUE(instance.ok());
        const bool hasFat = instance.hasPort("FAT");
        instance.runQuietly(64);
        realtime_counter::start();
        int step = 0;
        for (std::uint32_t block : {512u, 1u, 63u, 64u, 65u, 1000u, 0u, 4096u}) {
            ++step;
            instance.port("Drive") = static_cast<float>(step) - 4;
            instance.port("FineTune") = step % 2 == 0 ? 50.0f : 100.0f;
            instance.port("Mode") = static_cast<float>(step % 2);
            instance.port("Release") = 0.5f + 0.25f * static_cast<float>(step);
            if (hasFat) instance.port("FAT") = static_cast<float>(step / 2 % 2);
            if (step % 3 == 0) instance.sendString("Take " + std::string(1, static_cast<char>('0' + step)));
            instance.runQuietly(block);
        }
        realtime_counter::stop();
        // sendString builds its text before the run: strings that short live in place.
        EXPECT_EQ(realtime_counter::allocations(), 0);
        EXPECT_EQ(realtime_counter::locks(), 0);
    }
}

TEST(Lv2Realtime, CountingSeesThePluginsAllocations) {
    // The counter must see allocations made inside the plug-in, or the test above proves nothing.
    TempSettings settings;
    lv2_host::World world(CALORVANE_LV2_BUNDLE);
    const LilvPlugin* plugin = world.plugin(kUris[0]);
    ASSERT_NE(plugin, nullptr);
    realtime_counter::start();
    LilvInstance* instance = lilv_plugin_instantiate(plugin, 44100, world.urids.features);
    realtime_counter::stop();
    ASSERT_NE(instance, nullptr);
    EXPECT_GT(realtime_counter::allocations(), 0);
    lilv_instance_free(instance);
}

}  // namespace
