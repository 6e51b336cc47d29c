// Processing never allocates: the replaced global operator new counts every allocation made
// while the counter is armed, and every kernel runs many blocks with every FAT and meter setting.
#include <gtest/gtest.h>

#include "tests/effect/dsp/signal_path_fixture.h"
#include "tests/support/realtime_counter.h"

namespace {

using namespace testing_dsp;

// Shows the counter registers an ordinary allocation, so the zero counts in the next test carry
// weight.
TEST(Allocation, CounterSeesAnAllocation) {
    realtime_counter::start();
    auto* probe = new std::vector<double>(16);
    realtime_counter::stop();
    delete probe;
    EXPECT_GE(realtime_counter::allocations(), 1);
}

// The noise and output buffers are allocated before the counter is armed, so only allocations made
// by processing are counted.
TEST(Allocation, ProcessingNeverAllocates) {
    constexpr int kBlock = 512;
    const std::vector<double> left = noise(kBlock * 8, 0.8, 11), right = noise(kBlock * 8, 0.8, 12);
    const std::vector<float> leftFloat(left.begin(), left.end()), rightFloat(right.begin(), right.end());
    std::vector<double> outL(kBlock), outR(kBlock);
    std::vector<float> outLFloat(kBlock), outRFloat(kBlock);
    // Each kernel runs with FAT off and on and with metering off and on, on a path built for that
    // combination alone.
    for (const KernelChoice& kernel : kKernels) {
        for (int fat : {0, 1}) {
            for (int metering : {0, 1}) {
                ProcessingValues values = defaultPreset();
                choose(values, kernel);
                values.oversample = fat;
                values.autoRelease = 1;
                values.meterType = metering ? 1.0f : 0.0f;
                auto path = makePath(values, 44100);
                path->meters.meterEnabled = metering;
                realtime_counter::start();
                for (int block = 0; block < 64; ++block) {
                    // The 64 blocks cycle through eight slices of the noise.
                    const std::size_t at = static_cast<std::size_t>(block % 8) * kBlock;
                    path->process(left.data() + at, right.data() + at, outL.data(), outR.data(), kBlock, 44100);
                    // The float block shrinks from 512 to 449 frames over the loop, covering
                    // uneven block lengths.
                    path->process(leftFloat.data() + at, rightFloat.data() + at, outLFloat.data(),
                                  outRFloat.data(), kBlock - block, 44100);
                }
                realtime_counter::stop();
                EXPECT_EQ(realtime_counter::allocations(), 0) << kernel.name << " FAT " << fat << " meters " << metering;
            }
        }
    }
}

}  // namespace
