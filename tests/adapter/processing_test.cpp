// Audio through the adapter's processes, with the stand-in effect (a pure delay of a known
// latency; channel 1 at half level), through wrapper.so and the host simulator.
#include <gtest/gtest.h>

#include <vector>

#include "adapter/framework/control_value.h"
#include "tests/adapter/adapter_fixture.h"

namespace {

struct Stereo {
    std::vector<float> left, right;
};

// Runs `total` frames of the ramp through `process` in engine buffers of `buffer` frames,
// switching master bypass at the frames listed.
Stereo run(tessarine::HostedProcess& process, std::size_t total, std::size_t buffer,
           std::vector<std::pair<std::size_t, bool>> switches = {}) {
    const std::vector<float> inLeft = ramp(total), inRight = ramp(total, -1.0f);
    Stereo out{std::vector<float>(total), std::vector<float>(total)};
    for (std::size_t start = 0; start < total; start += buffer) {
        for (const auto& [frame, on] : switches)
            if (frame == start) process.setControl(1, StateToControlValue(on ? 1 : 0));
        const auto frames = static_cast<std::int32_t>(std::min(buffer, total - start));
        const float* inputs[2] = {inLeft.data() + start, inRight.data() + start};
        float* outputs[2] = {out.left.data() + start, out.right.data() + start};
        EXPECT_EQ(process.render(inputs, 2, outputs, 2, frames), frames);
    }
    return out;
}

// Frame k of the ramp delayed by `latency` (0 before the signal arrives).
float delayed(std::size_t k, int latency) {
    return k < static_cast<std::size_t>(latency) ? 0.0f : static_cast<float>(k - latency + 1);
}

}  // namespace

TEST_F(FakeHostTest, RealTimeBuffersAreCutIntoQuantumBlocks) {
    library->setMaximumQuantum(32);
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    fake.control->processCalls = 0;
    run(*process, 512, 512);
    EXPECT_EQ(fake.control->processCalls, 16);
    for (int call = 0; call < 16; ++call) EXPECT_EQ(fake.control->blockFrames[call], 32);

    fake.control->processCalls = 0;
    run(*process, 100, 100);
    ASSERT_EQ(fake.control->processCalls, 4);
    EXPECT_EQ(fake.control->blockFrames[0], 32);
    EXPECT_EQ(fake.control->blockFrames[2], 32);
    EXPECT_EQ(fake.control->blockFrames[3], 4);
}

TEST_F(FakeHostTest, EngineQuantumIsAskedAndKeptWithinTheBuffers) {
    struct Case {
        std::int32_t gestalt, quantum, expected;
    };
    const Case cases[] = {{1, 64, 64}, {1, 65536, 65536}, {1, 70000, 65536},
                          {1, 0, 32},  {1, -5, 32},       {0, 512, 32}};
    for (const Case& c : cases) {
        library->setQuantumGestalt(c.gestalt);
        library->setMaximumQuantum(c.quantum);
        auto process = create(code("KCVm"));
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(fake.control->blockSize, c.expected) << c.gestalt << " " << c.quantum;
        fake.control->processCalls = 0;
        run(*process, 300, 300);  // and it renders
        EXPECT_GE(fake.control->processCalls, 1);
    }
}

TEST_F(FakeHostTest, BypassIsDelayedByTheLatencySoSwitchingNeverShiftsTheAudio) {
    fake.control->latency = 64;
    library->setMaximumQuantum(32);
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    std::int32_t latency = 0;
    ASSERT_EQ(process->latency(&latency), kTessNoError);
    EXPECT_EQ(latency, 64);
    // On at 512, off at 1536, on again at 2000 (inside no block boundary of 32 frames).
    const Stereo out = run(*process, 4096, 512, {{512, true}, {1536, false}, {2048, true}});
    for (std::size_t k = 0; k < 4096; ++k) {
        ASSERT_EQ(out.left[k], delayed(k, 64)) << k;
        const bool bypassed = (k >= 512 && k < 1536) || k >= 2048;
        // Channel 1: the effect halves it, the bypass does not.
        ASSERT_EQ(out.right[k], (bypassed ? -1.0f : -0.5f) * delayed(k, 64)) << k;
    }
}

TEST_F(FakeHostTest, LatencyZeroBypassIsTheSameFrame) {
    fake.control->latency = 0;
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    const Stereo out = run(*process, 256, 100, {{0, true}});
    for (std::size_t k = 0; k < 256; ++k) ASSERT_EQ(out.left[k], static_cast<float>(k + 1));
}

TEST_F(FakeHostTest, HostBypassedRenderDelaysWithoutCallingTheEffect) {
    fake.control->latency = 10;
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    fake.control->processCalls = 0;
    const std::vector<float> left = ramp(100), right = ramp(100, -1.0f);
    std::vector<float> outLeft(100), outRight(100);
    const float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    EXPECT_EQ(process->renderBypassed(inputs, 2, outputs, 2, 100), 100);
    EXPECT_EQ(fake.control->processCalls, 0);
    for (std::size_t k = 0; k < 100; ++k) ASSERT_EQ(outRight[k], -delayed(k, 10));
}

TEST_F(FakeHostTest, MonoTypeFeedsBothChannelsAndOutputsChannelOne) {
    fake.control->latency = 5;
    auto process = create(code("KCVs"));
    ASSERT_NE(process, nullptr);
    const std::vector<float> input = ramp(200);
    std::vector<float> output(200);
    const float* inputs[1] = {input.data()};
    float* outputs[1] = {output.data()};
    EXPECT_EQ(process->render(inputs, 1, outputs, 1, 200), 200);
    for (std::size_t k = 0; k < 200; ++k) ASSERT_EQ(output[k], 0.5f * delayed(k, 5)) << k;
}

TEST_F(FakeHostTest, KeyChannelsCarryTheSelectedKeyInputOrZeros) {
    fake.control->numInputs = 4;
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    const std::vector<float> left = ramp(64), right = ramp(64), key(64, 0.25f);
    std::vector<float> outLeft(64), outRight(64);
    const float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    process->render(inputs, 2, outputs, 2, 64);
    EXPECT_EQ(fake.control->keyMagnitude, 0.0);
    process->render(inputs, 2, outputs, 2, 64, key.data());
    EXPECT_EQ(fake.control->keyMagnitude, 2 * 64 * 0.25);  // both key channels
}

TEST_F(FakeHostTest, HostBuffersOfZeroAndOfTheFullCapacityWork) {
    fake.control->latency = 100;
    library->setMaximumQuantum(65536);
    for (std::int32_t code4 : {code("KCVm"), code("KCVa")}) {
        auto process = create(code4);
        ASSERT_NE(process, nullptr);
        const std::vector<float> left = ramp(65537), right = ramp(65537);
        std::vector<float> outLeft(65537), outRight(65537);
        const float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        EXPECT_EQ(process->render(inputs, 2, outputs, 2, 0), 0);
        if (code4 == code("KCVa")) process->offlinePassStart();
        const std::int32_t produced = process->render(inputs, 2, outputs, 2, 65536);
        EXPECT_EQ(produced, code4 == code("KCVa") ? 65536 - 100 : 65536);
        EXPECT_EQ(outLeft[1000], code4 == code("KCVa") ? 1001.0f : 901.0f);
        // Longer than the work buffers: processed in pieces, nothing overruns.
        EXPECT_EQ(process->render(inputs, 2, outputs, 2, 65537), 65537);
    }
}

TEST_F(FakeHostTest, LatencyBeyondTheDelayLineIsClamped) {
    fake.control->latency = 70000;
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    std::int32_t latency = 0;
    process->latency(&latency);
    EXPECT_EQ(latency, 65535);
    const Stereo out = run(*process, 1024, 256, {{0, true}});
    EXPECT_EQ(out.left[1000], 0.0f);  // still inside the delay
}

TEST_F(FakeHostTest, OfflinePassDropsExactlyTheLatencyAndAsksForAsMuchMoreInput) {
    fake.control->latency = 64;
    auto process = create(code("KCVa"));
    ASSERT_NE(process, nullptr);
    for (int pass = 0; pass < 2; ++pass) {  // a second pass starts over
        ASSERT_EQ(process->offlinePassStart(), kTessNoError);
        EXPECT_EQ(process->offlineInputNeed(1000), 1000);
        const std::vector<float> input = ramp(1064);
        std::vector<float> output(1064, -7.0f);
        const float* inputs[1] = {input.data()};
        float* outputs[1] = {output.data()};
        // Blocks of 40: the first one lies wholly inside the latency and delivers nothing.
        std::size_t consumed = 0, produced = 0;
        std::vector<std::int32_t> delivered;
        while (consumed < 1064) {
            const auto count =
                static_cast<std::int32_t>(std::min<std::size_t>(40, 1064 - consumed));
            const float* in[1] = {inputs[0] + consumed};
            float* out[1] = {outputs[0] + produced};
            const std::int32_t got = process->render(in, 1, out, 1, count);
            delivered.push_back(got);
            consumed += static_cast<std::size_t>(count);
            produced += static_cast<std::size_t>(got);
        }
        EXPECT_EQ(delivered[0], 0);
        EXPECT_EQ(delivered[1], 16);
        EXPECT_EQ(process->offlineInputNeed(1000), 1064);
        ASSERT_EQ(produced, 1000u);
        for (std::size_t k = 0; k < 1000; ++k)
            ASSERT_EQ(output[k], 0.5f * static_cast<float>(k + 1)) << k;
    }
}

TEST_F(FakeHostTest, OfflineWithoutLatencyDeliversEveryBlock) {
    fake.control->latency = 0;
    auto process = create(code("KCVa"));
    ASSERT_NE(process, nullptr);
    process->offlinePassStart();
    const std::vector<float> input = ramp(50);
    std::vector<float> output(50);
    const float* inputs[1] = {input.data()};
    float* outputs[1] = {output.data()};
    EXPECT_EQ(process->render(inputs, 1, outputs, 1, 50), 50);
    EXPECT_EQ(process->offlineInputNeed(1000), 1000);
    EXPECT_EQ(output[0], 0.5f);
}

TEST_F(FakeHostTest, SampleRateChangesReachTheEffectWithinItsRange) {
    auto process = create(code("KCVm"), 8000);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(fake.control->sampleRate, 44100.0f);
    process->sampleRateChanged(384000);
    EXPECT_EQ(fake.control->sampleRate, 44100.0f);
    process->sampleRateChanged(48000);
    EXPECT_EQ(fake.control->sampleRate, 48000.0f);
}

TEST_F(FakeHostTest, BypassDelayFollowsALatencyThatChangesWithTheSampleRate) {
    fake.control->latency = 64;
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    fake.control->latency = 20;  // what the effect reports after the next resume
    process->sampleRateChanged(96000);
    std::int32_t latency = 0;
    process->latency(&latency);
    EXPECT_EQ(latency, 20);
    const Stereo out = run(*process, 300, 100, {{0, true}});
    for (std::size_t k = 0; k < 300; ++k) ASSERT_EQ(out.left[k], delayed(k, 20)) << k;
}

TEST_F(FakeHostTest, MalformedConnectionsRenderNothing) {
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    std::vector<float> samples(64);
    TessRenderIo io{};
    io.inputCount = 2;
    io.inputs[0] = {samples.data(), 64};
    io.inputs[1] = {nullptr, 64};
    io.outputCount = 2;
    io.outputs[0] = {samples.data(), 64};
    io.outputs[1] = {samples.data(), 64};
    EXPECT_EQ(process->renderIo(&io, false), 0);
    io.inputs[1] = {samples.data(), 64};
    io.outputs[1] = {samples.data(), 10};  // no room for the block
    EXPECT_EQ(process->renderIo(&io, false), 0);
    io.inputs[0].frames = -3;
    EXPECT_EQ(process->renderIo(&io, false), 0);
    EXPECT_EQ(process->renderIo(nullptr, false), 0);
}
