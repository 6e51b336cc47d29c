// Processing through the built plug-in never allocates: every kernel, FAT on and off, both
// sample widths, odd block lengths and parameter changes between blocks.
#include <vector>

#include "tests/plugin/plugin_fixture.h"
#include "tests/support/realtime_counter.h"

namespace {

// One row of normalised parameter values that selects a kernel: `what` names the row in failure
// messages, and the five floats go to parameters 0, 1, 2, 3 and 30, in that order.
struct KernelSetting {
    const char* what;
    float process, mode, monoStereo, link, leftRight;
};

// The plug-in is opened and resumed before any counting, and each kernel's parameters are written
// before start(), so the counted window holds only the processing calls that follow each change.
TEST(Realtime, ProcessingNeverAllocates) {
    TempSettings settings;
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->setRecording(false);
    plugin->dispatch(effOpen);
    plugin->resume();

    const KernelSetting kernels[] = {
        {"through", 0, 0, 1, 1, 0},         {"single linked", 1, 0, 1, 1, 0},
        {"single unlinked", 1, 0, 1, 0, 0}, {"multi linked", 1, 1, 1, 1, 0},
        {"multi unlinked", 1, 1, 1, 0, 0},  {"single mono left", 1, 0, 0, 1, 0.5f},
        {"multi mono right", 1, 1, 0, 1, 1},
    };
    std::vector<float> in(1000, 0.5f), outLeft(1000), outRight(1000);
    std::vector<double> inDouble(1000, 0.5), outDoubleLeft(1000), outDoubleRight(1000);
    // Overwrites the 0.5 fill with a square wave of period 50 frames, 25 samples at 0.9 then 25 at
    // -0.9, so both sample widths get the same values.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = inDouble[i] = (i % 50 < 25) ? 0.9 : -0.9;

    for (const KernelSetting& kernel : kernels)
        for (float fat : {0.0f, 1.0f}) {
            plugin->setParameter(0, kernel.process);
            plugin->setParameter(1, kernel.mode);
            plugin->setParameter(2, kernel.monoStereo);
            plugin->setParameter(3, kernel.link);
            plugin->setParameter(30, kernel.leftRight);
            plugin->setParameter(26, fat);
            realtime_counter::start();
            // Every block starts at the beginning of the buffers, so the 1000-frame block exactly
            // fills them; 63 and 65 sit either side of 64, and 0 passes an empty block.
            for (int block : {512, 1, 63, 64, 65, 1000, 0}) {
                // Both input channels read the same buffer, while the outputs are kept apart.
                float* inputs[2] = {in.data(), in.data()};
                float* outputs[2] = {outLeft.data(), outRight.data()};
                plugin->process(inputs, outputs, block);
                double* inputsDouble[2] = {inDouble.data(), inDouble.data()};
                double* outputsDouble[2] = {outDoubleLeft.data(), outDoubleRight.data()};
                plugin->processDouble(inputsDouble, outputsDouble, block);
            }
            realtime_counter::stop();
            EXPECT_EQ(realtime_counter::allocations(), 0) << kernel.what << " FAT " << fat;
        }
}

TEST(Realtime, CountingSeesThePluginsAllocations) {
    // The counter must see allocations made inside the plug-in, or the test above proves nothing.
    TempSettings settings;
    realtime_counter::start();
    auto plugin = loadPlugin();
    realtime_counter::stop();
    ASSERT_NE(plugin, nullptr);
    EXPECT_GT(realtime_counter::allocations(), 0);
}

}  // namespace
