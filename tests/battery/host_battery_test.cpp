// The host battery: each build is driven through its binary interface the way strict hosts and
// validators drive a plug-in. Short by default; `scripts/test --long` runs the long form.
#include <xmmintrin.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <thread>

#include "tests/battery/battery_fixture.h"

namespace {

using Setting = std::pair<int, float>;

// A random sound setting over the build's processing indices; index 0 (Process) on.
std::vector<Setting> randomSetting(const BatteryBuild& build, unsigned seed) {
    // The generator is seeded from `seed` alone, so the same seed gives the same setting on every
    // call. The renders that are compared with each other therefore all receive identical values.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0, 1);
    std::vector<Setting> setting;
    for (int index : build.processingIndices) setting.push_back({index, value(random)});
    // Index 0 is pushed last. applySetting sends entries in order, so this entry decides Process
    // even though index 0 is also among the processing indices and got a random value above.
    setting.push_back({0, 1});
    return setting;
}

void applySetting(host::VstPlugin& plugin, const std::vector<Setting>& setting) {
    // Entries are sent in vector order. When an index appears twice, the later value is the last
    // one the plug-in receives.
    for (const auto& [index, value] : setting) plugin.setParameter(index, value);
}

// Values a careless host or a corrupt project sends, with ordinary ones in between.
float hostileValue(std::mt19937& random) {
    // Eleven values: NaN, both infinities, huge values of either sign, values just outside [0, 1],
    // the smallest subnormal, negative zero, and the two ends of the range.
    static const float odd[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, -0.5f, 1.5f,
                                std::numeric_limits<float>::denorm_min(), -0.0f, 0, 1};
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<float> value(0, 1);
    // Two of the ten kinds, about 20 % of calls, return one of the eleven odd values, chosen
    // uniformly. The rest return an ordinary uniform value in [0, 1).
    if (kind(random) < 2)
        return odd[std::uniform_int_distribution<std::size_t>(0, std::size(odd) - 1)(random)];
    return value(random);
}

TEST_P(BatteryTest, EveryRateBlockPatternWidthAndPlacementGivesTheSameCleanOutput) {
    const BatteryBuild& build = GetParam();
    // The short form keeps four rates that span the lowest to the highest. The long form adds the
    // rates in between.
    const std::vector<double> rates =
        longBattery() ? std::vector<double>{22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000}
                      : std::vector<double>{22050, 44100, 96000, 192000};
    const std::vector<std::vector<int>> patterns = {
        {1}, {17}, {64}, {512}, {4096}, {1, 17, 0, 64, 511, 4096, 3, 200}};
    const int settingCount = scaled(3, 10);
    const Stereo input = noise(static_cast<std::size_t>(scaled(6000, 20000)), 1.0, 3);
    long renders = 0;
    for (double rate : rates)
        for (int s = 0; s < settingCount; ++s) {
            const std::vector<Setting> setting = randomSetting(build, 100u + static_cast<unsigned>(s));
            // There is one reference per precision: index 0 for float, index 1 for double. The
            // first render of each precision (out of place, one-frame blocks) becomes its
            // reference.
            Stereo reference[2];
            for (bool useDouble : {false, true})
                for (bool inPlace : {false, true})
                    for (const std::vector<int>& blocks : patterns) {
                        // Each render gets a new instance with the same setting, so no state
                        // carries from one pattern or placement to the next.
                        auto plugin = loadBuild(build, rate);
                        ASSERT_NE(plugin, nullptr);
                        applySetting(*plugin, setting);
                        plugin->resume();
                        const Stereo out = render(*plugin, input, {blocks, useDouble, inPlace});
                        ++renders;
                        Stereo& first = reference[useDouble];
                        // An empty reference means this is the first render for this precision. It
                        // is checked against the bound once, and every later render only has to
                        // match it.
                        if (first.size() == 0) {
                            OutputCheck check{build.outputBound};
                            check.see(out);
                            ASSERT_TRUE(check.clean()) << rate << " Hz setting " << s << ": " << check.describe();
                            first = out;
                            continue;
                        }
                        // The comparison is exact, with no tolerance. Block pattern and in-place
                        // buffers must not change a single sample within one precision.
                        for (std::size_t i = 0; i < out.size(); ++i)
                            ASSERT_TRUE(out.left[i] == first.left[i] && out.right[i] == first.right[i])
                                << rate << " Hz setting " << s << (useDouble ? " double" : " float")
                                << (inPlace ? " in place" : "") << " blocks " << blocks[0] << "...: frame " << i;
                    }
        }
    std::printf("%ld renders at %zu rates\n", renders, rates.size());
}

TEST_P(BatteryTest, AutomationBetweenSubBlocksNeverAllocatesLocksOrLeavesTheBounds) {
    const BatteryBuild& build = GetParam();
    // The block size given at load is 32, the same as kBlock used for every process call below.
    auto plugin = loadBuild(build, 48000, 32);
    ASSERT_NE(plugin, nullptr);
    plugin->resume();
    constexpr int kBlock = 32;
    const int calls = scaled(6000, 60000);
    const Stereo input = noise(static_cast<std::size_t>(calls) * kBlock, 1.0, 9);
    std::mt19937 random(21);
    // The host's indices, and indices no host should send.
    std::vector<int> indices = indexRange(0, build.parameterCount - 1);
    // These indices lie outside the host's range: one below zero, exactly one past the end,
    // further past, and the int extremes. Setting them must neither crash nor disturb output or
    // stored values.
    for (int odd : {-1, build.parameterCount, build.parameterCount + 7, 1000, INT_MAX, INT_MIN})
        indices.push_back(odd);
    // Indices are picked uniformly from the parameterCount valid ones plus the six invalid ones.
    std::uniform_int_distribution<std::size_t> pick(0, indices.size() - 1);
    // Zero to three changes happen before each block. Some blocks see no automation and others see
    // several changes at once.
    std::uniform_int_distribution<int> howMany(0, 3);
    std::vector<float> outL(kBlock), outR(kBlock), inL(kBlock), inR(kBlock);
    std::vector<double> outLD(kBlock), outRD(kBlock), inLD(kBlock), inRD(kBlock);
    OutputCheck check{build.outputBound};
    long allocations = 0, locks = 0, changes = 0;
    for (int call = 0; call < calls; ++call) {
        for (int n = howMany(random); n > 0; --n, ++changes) plugin->setParameter(indices[pick(random)], hostileValue(random));
        const auto start = static_cast<std::size_t>(call) * kBlock;
        for (std::size_t i = 0; i < kBlock; ++i) {
            // Both float and double copies of the same frames are filled every call. The
            // alternating entry points therefore see one continuous signal.
            inLD[i] = input.left[start + i], inRD[i] = input.right[start + i];
            inL[i] = static_cast<float>(inLD[i]), inR[i] = static_cast<float>(inRD[i]);
        }
        // Only the process call lies inside the counting window. The setParameter calls and buffer
        // copies above it fall outside.
        realtime_counter::start();
        // Even calls use the float entry point and odd calls use the double one, on the same
        // running instance.
        if (call % 2 == 0) {
            float* inputs[2] = {inL.data(), inR.data()};
            float* outputs[2] = {outL.data(), outR.data()};
            plugin->process(inputs, outputs, kBlock);
        } else {
            double* inputs[2] = {inLD.data(), inRD.data()};
            double* outputs[2] = {outLD.data(), outRD.data()};
            plugin->processDouble(inputs, outputs, kBlock);
        }
        realtime_counter::stop();
        allocations += realtime_counter::allocations();
        locks += realtime_counter::locks();
        for (std::size_t i = 0; i < kBlock; ++i) {
            // Each sample is read from whichever precision's buffer this call wrote.
            check.see(call % 2 == 0 ? outL[i] : outLD[i]);
            check.see(call % 2 == 0 ? outR[i] : outRD[i]);
        }
    }
    std::printf("%d process calls, %ld parameter changes: %s\n", calls, changes, check.describe().c_str());
    EXPECT_TRUE(check.clean()) << check.describe();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    // After the hostile values, every valid index must read back within [0, 1]. A stored NaN fails
    // both comparisons and shows up here.
    for (int index = 0; index < build.parameterCount; ++index) {
        const float value = plugin->getParameter(index);
        EXPECT_TRUE(value >= 0 && value <= 1) << "index " << index << " reads " << value;
    }
}

TEST_P(BatteryTest, ProgramsAndNamesAtAbsurdIndicesStayInsideTheirBuffers) {
    const BatteryBuild& build = GetParam();
    auto plugin = loadBuild(build);
    ASSERT_NE(plugin, nullptr);
    // Both counts must match the row, since the host sizes its arrays from them.
    EXPECT_EQ(plugin->effect()->numPrograms, build.programCount);
    EXPECT_EQ(plugin->effect()->numParams, build.parameterCount);
    plugin->resume();
    // A text, where one is written, must end within the limit the interface gives the host,
    // whatever the index.
    const auto textEndsWithin = [&](VstInt32 opcode, VstInt32 index, std::size_t limit) {
        char buffer[512];
        // The buffer is filled with the sentinel 0x7f. A changed first byte means the opcode wrote
        // a text.
        std::memset(buffer, 0x7f, sizeof buffer);
        plugin->dispatch(opcode, index, 0, buffer);
        const bool written = buffer[0] != 0x7f;
        if (written) {
            // A terminator within the first limit + 1 bytes means the text has at most `limit`
            // characters.
            EXPECT_NE(std::memchr(buffer, 0, limit + 1), nullptr) << "opcode " << opcode << " index " << index;
        }
        // Checked whether or not a text was written: the byte just after limit + 1 bytes must
        // still hold the sentinel.
        EXPECT_EQ(buffer[limit + 1], 0x7f) << "opcode " << opcode << " index " << index << " wrote past its limit";
    };
    // programCount and parameterCount are each one past the last valid index.
    const VstInt32 absurd[] = {-1, INT_MIN, INT_MAX, build.programCount, build.parameterCount, 100000};
    for (VstInt32 index : absurd) {
        plugin->dispatch(effSetProgram, 0, index);
        const VstIntPtr selected = plugin->dispatch(effGetProgram);
        // After any request, the reported program must be a valid one. With programCount 1, only 0
        // passes.
        EXPECT_TRUE(selected >= 0 && selected < build.programCount) << index;
        textEndsWithin(effGetProgramNameIndexed, index, kVstMaxProgNameLen);
        // Parameter texts: the interface allows 8 characters, which hosts often exceed; no
        // text may run past the program-name size.
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
            textEndsWithin(opcode, index, kVstMaxProgNameLen);
    }
    // Valid indices get the same text checks, so a normal name or display is held to the limit
    // too.
    for (VstInt32 index = 0; index < build.parameterCount; ++index)
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
            textEndsWithin(opcode, index, kVstMaxProgNameLen);
    const std::string longName(1000, 'n');
    // The name is 1000 characters long, far past the limit. The plug-in has to truncate it, both
    // in what it returns and in what it stores.
    plugin->dispatch(effSetProgramName, 0, 0, const_cast<char*>(longName.c_str()));
    textEndsWithin(effGetProgramName, 0, kVstMaxProgNameLen);
    EXPECT_LE(plugin->programName().size(), std::size_t{kVstMaxProgNameLen});
    // Still processes.
    OutputCheck check{build.outputBound};
    // Default render options are used, after all the absurd calls, to show the instance still
    // produces bounded, clean output.
    check.see(render(*plugin, noise(4096, 1, 4), {}));
    EXPECT_TRUE(check.clean()) << check.describe();
}

// A host saves every parameter and sets them again in a new instance: what it reads back is a
// fixed point, and the restored instance sounds the same.
TEST_P(BatteryTest, StateReadBackAfterARandomWalkRestoresTheSameSound) {
    const BatteryBuild& build = GetParam();
    auto walked = loadBuild(build);
    ASSERT_NE(walked, nullptr);
    std::mt19937 random(77);
    // The walk only touches valid indices. Invalid ones are covered by the automation test.
    std::uniform_int_distribution<int> pick(0, build.parameterCount - 1);
    const int steps = scaled(4000, 40000);
    long readBacks = 0;
    for (int step = 0; step < steps; ++step) {
        const int index = pick(random);
        // A hostile value goes in. What reads back must be finite and in [0, 1], and sending that
        // value again must read back exactly the same: a fixed point.
        walked->setParameter(index, hostileValue(random));
        const float read = walked->getParameter(index);
        ASSERT_TRUE(std::isfinite(read) && read >= 0 && read <= 1) << "index " << index << " reads " << read;
        walked->setParameter(index, read);
        ASSERT_EQ(walked->getParameter(index), read) << "index " << index << " at step " << step;
        ++readBacks;
    }
    std::vector<float> saved;
    // This snapshot is what a host would save: one value per valid index, in index order.
    for (int index = 0; index < build.parameterCount; ++index) saved.push_back(walked->getParameter(index));

    auto restored = loadBuild(build);
    ASSERT_NE(restored, nullptr);
    // Values are restored in index order. If one parameter's meaning depended on another's being
    // set first, the exact read-back below would show it.
    for (int index = 0; index < build.parameterCount; ++index) restored->setParameter(index, saved[static_cast<std::size_t>(index)]);
    for (int index = 0; index < build.parameterCount; ++index, ++readBacks)
        EXPECT_EQ(restored->getParameter(index), saved[static_cast<std::size_t>(index)]) << "index " << index;
    // Both instances are resumed only after their values are in place.
    for (auto* plugin : {walked.get(), restored.get()}) plugin->resume();
    const Stereo input = noise(16384, 1, 8);
    const Stereo a = render(*walked, input, {});
    const Stereo b = render(*restored, input, {});
    // Only the left channel is compared, frame by frame and exactly.
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a.left[i], b.left[i]) << i;
    std::printf("%ld exact read-backs\n", readBacks);
}

// After suspend, a rate or block-size change and resume, the instance sounds exactly like a
// new one at the new rate: nothing from before leaks through.
TEST_P(BatteryTest, SuspendResumeRateAndBlockChangesWhileRunningStartAfresh) {
    const BatteryBuild& build = GetParam();
    const std::vector<Setting> setting = randomSetting(build, 5);
    auto running = loadBuild(build, 44100, 512);
    ASSERT_NE(running, nullptr);
    applySetting(*running, setting);
    running->resume();
    const Stereo input = noise(12000, 1, 6);
    struct Change {
        double rate;
        int block;
        bool suspendFirst;
    };
    // Two of the five changes skip suspend, so a rate and block-size change arrives while the
    // instance is still running. The rates run from 22050 to 192000 and the blocks from 1 to 4096.
    const Change changes[] = {{48000, 64, true}, {96000, 1, true}, {22050, 4096, false},
                              {192000, 17, true}, {44100, 512, false}};
    const int rounds = scaled(1, 4);
    for (int round = 0; round < rounds; ++round)
        for (const Change& change : changes) {
            // Playing the input before each change fills every delay line and detector. Anything
            // not cleared by resume would then make `a` differ from `b`.
            render(*running, input, {{change.block}});  // loud audio in every ring
            if (change.suspendFirst) running->suspend();
            running->setSampleRate(static_cast<float>(change.rate));
            running->setBlockSize(change.block);
            running->resume();
            auto fresh = loadBuild(build, change.rate, change.block);
            ASSERT_NE(fresh, nullptr);
            applySetting(*fresh, setting);
            fresh->resume();
            // Latency reported after the change must equal that of an instance created at the new
            // rate and block size.
            EXPECT_EQ(running->latency(), fresh->latency()) << change.rate;
            const Stereo a = render(*running, input, {{change.block}});
            const Stereo b = render(*fresh, input, {{change.block}});
            OutputCheck check{build.outputBound};
            check.see(a);
            EXPECT_TRUE(check.clean()) << change.rate << ": " << check.describe();
            // Both channels must match the fresh instance exactly, frame by frame.
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_TRUE(a.left[i] == b.left[i] && a.right[i] == b.right[i])
                    << change.rate << " Hz, blocks of " << change.block << ": frame " << i;
        }
}

TEST_P(BatteryTest, ParametersAndProgramsFromTwoOtherThreadsWhileProcessing) {
    const BatteryBuild& build = GetParam();
    auto plugin = loadBuild(build, 44100, 512);
    ASSERT_NE(plugin, nullptr);
    plugin->resume();
    // The raw effect pointer lets the two other threads call the entry points directly, bypassing
    // the host wrapper.
    AEffect* const effect = plugin->effect();
    std::atomic<bool> running{true};
    std::atomic<long> changes{0};
    std::thread automation([&] {
        std::mt19937 random(31);
        std::uniform_int_distribution<int> pick(0, build.parameterCount - 1);
        long count = 0;
        // Relaxed ordering is enough here: the flag only tells each loop when to stop.
        for (; running.load(std::memory_order_relaxed); ++count)
            effect->setParameter(effect, pick(random), hostileValue(random));
        // Each thread adds its count once at the end, so the shared atomic is written only twice.
        changes += count;
    });
    std::thread programs([&] {
        std::mt19937 random(32);
        // Programs are drawn from -1 to programCount, so both ends fall one step outside the valid
        // range.
        std::uniform_int_distribution<int> program(-1, build.programCount);
        std::uniform_int_distribution<int> pick(0, build.parameterCount - 1);
        long count = 0;
        char text[256];
        for (; running.load(std::memory_order_relaxed); ++count) {
            // Every fiftieth iteration changes the program. The other iterations only read
            // displays and values.
            if (count % 50 == 0) effect->dispatcher(effect, effSetProgram, 0, program(random), nullptr, 0);
            effect->dispatcher(effect, effGetParamDisplay, pick(random), 0, text, 0);
            effect->getParameter(effect, pick(random));
        }
        changes += count;
    });
    OutputCheck check{build.outputBound};
    const Stereo input = noise(44100, 1, 12);
    const auto seconds = std::chrono::duration<double>(longBattery() ? 30 : 2);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; std::chrono::steady_clock::now() - start < seconds; ++round)
        check.see(render(*plugin, input, {{512}, round % 2 == 1}));
    // The flag is cleared before both joins, and `changes` is read only after the joins.
    running = false;
    automation.join();
    programs.join();
    std::printf("%ld calls from the other threads: %s\n", changes.load(), check.describe().c_str());
    EXPECT_TRUE(check.clean()) << check.describe();
}

// Long silence after loud audio: the output stays normal (no subnormal tail) in every
// setting, and the plug-in leaves the host's floating-point control flags as they were.
TEST_P(BatteryTest, LongSilenceAfterLoudAudioStaysNormal) {
    const BatteryBuild& build = GetParam();
    const int seconds = scaled(3, 28);
    for (unsigned s = 0; s < static_cast<unsigned>(scaled(3, 8)); ++s) {
        auto plugin = loadBuild(build, 44100, 512);
        ASSERT_NE(plugin, nullptr);
        applySetting(*plugin, randomSetting(build, 300 + s));
        plugin->resume();
        // The low six bits of MXCSR are the sticky exception flags, which processing may set.
        // Masking them off compares only the control bits: rounding, exception masks,
        // flush-to-zero and denormals-are-zero.
        const unsigned flags = _mm_getcsr() & ~0x3fu;  // control bits, not the sticky status bits
        OutputCheck check{build.outputBound};
        check.see(render(*plugin, noise(44100, 1, s), {}));
        // 44100 zero frames make one second at this rate. It is rendered `seconds` times after one
        // second of loud noise.
        const Stereo silence{std::vector<double>(44100), std::vector<double>(44100)};
        for (int second = 0; second < seconds; ++second) check.see(render(*plugin, silence, {}));
        EXPECT_TRUE(check.clean()) << "setting " << s << ": " << check.describe();
        // Whatever flags the plug-in sets while processing, the host's control bits must be back
        // as they were when the call returns.
        EXPECT_EQ(_mm_getcsr() & ~0x3fu, flags) << "setting " << s;
    }
}

// Each row of batteryBuilds() runs every test in this suite, and buildName labels each instance
// with the row's name.
INSTANTIATE_TEST_SUITE_P(Builds, BatteryTest, ::testing::ValuesIn(batteryBuilds()), buildName);

}  // namespace
