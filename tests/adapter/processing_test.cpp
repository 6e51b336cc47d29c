// Audio through the adapter's processes, with the stand-in effect (a pure delay of a known
// latency; channel 1 at half level), through wrapper.so and the host simulator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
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
        SCOPED_TRACE(std::to_string(c.gestalt) + " " + std::to_string(c.quantum));
        EXPECT_EQ(fake.control->blockSize, c.expected);
        // And it renders in blocks of that size.
        fake.control->processCalls = 0;
        const Stereo out = run(*process, 300, 300);
        const int calls = (300 + c.expected - 1) / c.expected;
        ASSERT_EQ(fake.control->processCalls, calls);
        for (int call = 0; call < calls; ++call)
            EXPECT_EQ(fake.control->blockFrames[call],
                      std::min(c.expected, 300 - call * c.expected));
        for (std::size_t k = 0; k < 300; ++k) ASSERT_EQ(out.left[k], delayed(k, 64)) << k;
    }
}

// The master bypass is on when the host's latest value for it is above 0.
TEST_F(FakeHostTest, MasterBypassFollowsWhetherTheHostsValueIsAboveZero) {
    fake.control->latency = 0;
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    const std::pair<std::int32_t, bool> cases[] = {
        {INT32_MIN, false}, {-1, false}, {0, false}, {1, true}, {INT32_MAX, true}, {0, false}};
    for (const auto& [value, bypassed] : cases) {
        SCOPED_TRACE(value);
        ASSERT_EQ(process->setControl(1, value), kTessNoError);
        const Stereo out = run(*process, 64, 64);
        // Channel 1: the effect halves it, the bypass does not.
        for (std::size_t k = 0; k < 64; ++k)
            ASSERT_EQ(out.right[k], (bypassed ? -1.0f : -0.5f) * static_cast<float>(k + 1)) << k;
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

TEST_F(FakeHostTest, HostBuffersOfZeroAndBeyondTheFullCapacityWork) {
    fake.control->latency = 100;
    library->setMaximumQuantum(65536);
    // Two calls of 65,536 and 65,537 frames of one ramp; the second is longer than the work
    // buffers and is processed in pieces.
    const std::size_t total = 65536 + 65537;
    const std::vector<float> left = ramp(total + 100), right = ramp(total + 100, -1.0f);
    for (std::int32_t code4 : {code("KCVm"), code("KCVa")}) {
        const bool offline = code4 == code("KCVa");
        SCOPED_TRACE(offline ? "offline" : "real time");
        auto process = create(code4);
        ASSERT_NE(process, nullptr);
        std::vector<float> outLeft(total, -7.0f), outRight(total, -7.0f);
        const float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        EXPECT_EQ(process->render(inputs, 2, outputs, 2, 0), 0);
        std::size_t consumed = 0, produced = 0;
        if (offline) {
            // The pass's first block takes the latency and delivers nothing.
            process->offlinePassStart();
            EXPECT_EQ(process->render(inputs, 2, outputs, 2, 65536), 0);
            consumed = 100;
        }
        for (const std::size_t count : {std::size_t{65536}, std::size_t{65537}}) {
            const float* in[2] = {left.data() + consumed, right.data() + consumed};
            float* out[2] = {outLeft.data() + produced, outRight.data() + produced};
            ASSERT_EQ(process->render(in, 2, out, 2, static_cast<std::int32_t>(count)),
                      static_cast<std::int32_t>(count));
            consumed += count;
            produced += count;
        }
        // Real time: the input delayed by the latency; offline: aligned, the latency removed.
        for (std::size_t k = 0; k < produced; ++k) {
            const float expected = offline ? static_cast<float>(k + 1) : delayed(k, 100);
            ASSERT_EQ(outLeft[k], expected) << k;
            ASSERT_EQ(outRight[k], -0.5f * expected) << k;
        }
        EXPECT_EQ(produced, total);
    }
}

TEST_F(FakeHostTest, LatencyBeyondTheDelayLineIsClamped) {
    fake.control->latency = 70000;
    auto process = create(code("KCVm"));
    ASSERT_NE(process, nullptr);
    std::int32_t latency = 0;
    process->latency(&latency);
    EXPECT_EQ(latency, 65535);
    // Bypassed, the input arrives exactly 65,535 frames later, however the buffers fall.
    const Stereo out = run(*process, 65535 + 1000, 4096, {{0, true}});
    for (std::size_t k = 0; k < out.left.size(); ++k)
        ASSERT_EQ(out.left[k], delayed(k, 65535)) << k;
}

// The first block of an offline pass consumes exactly the latency and delivers nothing; then
// every call delivers what it consumes, and the host supplies the latency's frames more. A
// first call shorter than the latency consumes what it has, and the next the rest.
TEST_F(FakeHostTest, OfflinePassFirstBlockTakesTheLatencyThenEveryBlockDeliversWhatItTakes) {
    fake.control->latency = 64;
    auto process = create(code("KCVa"));
    ASSERT_NE(process, nullptr);
    struct Case {
        std::int32_t first;
        std::vector<std::int32_t> delivered;  // for the first calls: `first`, then 40 each
    };
    const Case cases[] = {
        {64, {0, 40, 40}},
        {1000, {0, 40, 40}},
        {40, {0, 0, 40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ASSERT_EQ(process->offlinePassStart(), kTessNoError);  // each pass starts over
        EXPECT_EQ(process->offlineInputNeed(1000), 1000);
        const std::vector<float> input = ramp(1064 + 1000);
        std::vector<float> output(input.size(), -7.0f);
        // The host written to that contract: while the latency is being taken, a call
        // consumes at most what remains of it.
        std::size_t consumed = 0, produced = 0, swallow = 64;
        std::vector<std::int32_t> delivered;
        for (int call = 0; consumed < static_cast<std::size_t>(process->offlineInputNeed(1000));
             ++call) {
            ASSERT_LT(call, 100);
            const std::size_t left = process->offlineInputNeed(1000) - consumed;
            const std::size_t count =
                std::min<std::size_t>(call == 0 ? static_cast<std::size_t>(c.first) : 40, left);
            ASSERT_LE(produced + count, output.size());  // a render delivers at most its input
            const float* in[1] = {input.data() + consumed};
            float* out[1] = {output.data() + produced};
            const std::int32_t got =
                process->render(in, 1, out, 1, static_cast<std::int32_t>(count));
            delivered.push_back(got);
            const std::size_t used = swallow > 0 ? std::min(swallow, count) : count;
            if (swallow > 0) swallow -= used;
            consumed += used;
            produced += static_cast<std::size_t>(got);
        }
        for (std::size_t i = 0; i < c.delivered.size(); ++i)
            EXPECT_EQ(delivered[i], c.delivered[i]) << i;
        EXPECT_EQ(process->offlineInputNeed(1000), 1064);
        EXPECT_EQ(consumed, 1064u);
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
    for (std::size_t k = 0; k < 50; ++k)
        ASSERT_EQ(output[k], 0.5f * static_cast<float>(k + 1)) << k;
}

// A state saved while audio runs (hosts save on their own): the blocks the effect skips meanwhile
// carry the input aligned by the latency, as bypass does, never the input itself.
TEST_F(FakeHostTest, BlocksSkippedWhileAStateIsSavedKeepTheAudioInTime) {
    fake.control->latency = 64;
    library->setMaximumQuantum(32);
    for (const std::int32_t code4 : {code("KCVs"), code("KCVa")}) {
        const bool offline = code4 == code("KCVa");
        SCOPED_TRACE(offline ? "offline" : "real time");
        auto process = create(code4);
        ASSERT_NE(process, nullptr);
        const std::size_t total = 2048, gapStart = 1024, gapEnd = 1536;
        const std::vector<float> input = ramp(total + 64);
        std::vector<float> output(total + 64, -7.0f);
        std::size_t consumed = 0, produced = 0;
        auto render = [&](std::size_t count) {
            const float* in[1] = {input.data() + consumed};
            float* out[1] = {output.data() + produced};
            const std::int32_t got =
                process->render(in, 1, out, 1, static_cast<std::int32_t>(count));
            consumed += count;
            produced += static_cast<std::size_t>(got);
        };
        if (offline) {
            process->offlinePassStart();
            render(64);
        }
        // Output frame k answers input frame k - 64 in real time and input frame k offline.
        auto dry = [&](std::size_t k) {
            return offline ? static_cast<float>(k + 1) : delayed(k, 64);
        };
        while (produced < gapStart) render(256);
        // The next 512 frames render while the state is being saved.
        struct During {
            std::function<void()> render;
            int calls = 0;
        } during{[&] { render(gapEnd - gapStart); }};
        fake.control->onProgramName = [](void* context) {
            auto* self = static_cast<During*>(context);
            if (self->calls++ == 0) self->render();
        };
        fake.control->onProgramNameContext = &during;
        EXPECT_FALSE(process->saveChunk(code("All ")).empty());
        fake.control->onProgramName = nullptr;
        ASSERT_EQ(during.calls, 1);
        ASSERT_EQ(produced, gapEnd);
        while (produced < total) render(256);
        for (std::size_t k = 0; k < total; ++k) {
            if (k >= gapStart && k < gapEnd) {
                ASSERT_EQ(output[k], dry(k)) << k;        // unprocessed, and in time
            } else if (k < gapEnd || k >= gapEnd + 64) {  // the effect's delay refills after it
                ASSERT_EQ(output[k], 0.5f * dry(k)) << k;
            }
        }
    }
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
