// The host battery through the Tessarine adapter: wrapper.so, loaded by the host simulator
// exactly as the host loads it, runs the effect of its row. Every type, quantum and host buffer
// pattern; hostile control values between buffers; state read-back; controls from other
// threads; rate changes while running.
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

#include "host/tessarine/tessarine_host.h"
#include "tests/battery/battery_fixture.h"

namespace {

// The host looks types up by an int32 code, so the adapter type's code goes through fourCharCode
// before typeIndex sees it.
std::int32_t typeCode(const AdapterType& type) { return fourCharCode(type.code); }

// The process is declared after the library, so it is destroyed first, while the library that
// created it is still open; swapping the two fields would reverse that order.
struct AdapterRun {
    std::unique_ptr<tessarine::PlugInLibrary> library;
    std::unique_ptr<tessarine::HostedProcess> process;
};

// On any failure this returns a run with a null process, after recording a non-fatal failure. Each
// caller must check the process itself.
AdapterRun openAdapter(const AdapterBuild& build, const AdapterType& type, double rate,
                       std::int32_t quantum = 512) {
    AdapterRun run;
    std::string error;
    run.library = tessarine::PlugInLibrary::open(build.wrapperPath, TESSARINE_ENGINE_FOLDER, &error);
    EXPECT_NE(run.library, nullptr) << error;
    if (run.library == nullptr) return run;
    // The maximum quantum is set on the library before createProcess, so the new process is made
    // under that limit.
    run.library->setMaximumQuantum(quantum);
    TessStatus status = 0;
    run.process = run.library->createProcess(run.library->typeIndex(typeCode(type)), rate, &status);
    EXPECT_NE(run.process, nullptr) << type.name << ": status " << status;
    // Without the effect the adapter still builds a process, with its bypass control alone.
    if (run.process != nullptr && run.process->controlCount() != build.effect().parameterCount + 1) {
        ADD_FAILURE() << "the adapter did not load the effect: " << run.process->controlCount() << " controls";
        run.process.reset();
    }
    return run;
}

// Host values over the whole int32 range for the controls that shape the sound, the effect's
// Process control on.
using ControlSetting = std::vector<std::pair<std::int32_t, std::int32_t>>;
// A fixed seed gives the same setting on every call. Each test compares processes that were given
// one setting, so the values must repeat exactly.
ControlSetting randomControls(const AdapterBuild& build, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> value(INT32_MIN, INT32_MAX);
    ControlSetting setting;
    for (int index : build.effect().processingIndices) setting.push_back({build.controlOf(index), value(random)});
    // Pushed after the random values, so applyControls sends it last.
    setting.push_back({build.controlOf(0), INT32_MAX});
    return setting;
}

// Entries are sent in vector order; if a control number appears twice, the later value is the one
// left standing.
void applyControls(tessarine::HostedProcess& process, const ControlSetting& setting) {
    for (const auto& [number, value] : setting) process.setControl(number, value);
}

// Renders `input` in host buffers cycling through `buffers` and answers what the host receives,
// widened to double. A real-time type gives a frame for every frame it takes; the offline type
// drops its latency at the start and asks for as much more input, which is silence here.
Stereo renderThrough(tessarine::HostedProcess& process, const AdapterType& type, const Stereo& input,
                     const std::vector<int>& buffers) {
    const std::size_t frames = input.size();
    // The scratch buffers are sized for the largest entry, so every call fits. `buffers` must not
    // be empty.
    const std::size_t largest = static_cast<std::size_t>(*std::max_element(buffers.begin(), buffers.end()));
    std::vector<float> inL(largest), inR(largest), outL(largest), outR(largest);
    const float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    Stereo output;
    if (type.offline) process.offlinePassStart();
    // For a real-time type `needed` stays at `frames`. With 1000 frames and {512}, the calls take
    // 512 frames and then 488.
    std::size_t consumed = 0, needed = frames;
    // Offline: the first latency-many input frames deliver nothing, and a call that reaches
    // their end consumes only up to it.
    std::int32_t latency = 0;
    if (type.offline) process.latency(&latency);
    // While `swallow` is above zero, each call is capped at the frames still to swallow. With a
    // latency of 100 and {512}, the first call renders only 100 frames.
    std::size_t swallow = static_cast<std::size_t>(latency);
    // The input need grows by the latency only once the first block is done.
    for (std::size_t call = 0; consumed < needed || swallow > 0; ++call) {
        // A 0 in the pattern makes a zero-frame render call. Nothing is consumed, but `call` still
        // moves on to the next entry, so the loop keeps going.
        const std::size_t count = std::min(static_cast<std::size_t>(buffers[call % buffers.size()]),
                                           swallow > 0 ? swallow : needed - consumed);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = consumed + i;
            // Frames past the end of `input` are fed as silence. These are the extra input the
            // offline type asks for.
            inL[i] = at < frames ? static_cast<float>(input.left[at]) : 0.0f;
            inR[i] = at < frames ? static_cast<float>(input.right[at]) : 0.0f;
        }
        const std::int32_t got = process.render(inputs, type.channels, outputs, type.channels,
                                                static_cast<std::int32_t>(count));
        const std::size_t used = swallow > 0 ? std::min(count, swallow) : count;
        if (swallow > 0) swallow -= used;
        consumed += used;
        // The offline need is read again after every call, because it changes once the latency has
        // been swallowed.
        if (type.offline) needed = static_cast<std::size_t>(process.offlineInputNeed(static_cast<std::int32_t>(frames)));
        // Output is capped at `frames`, so any surplus from the last call is dropped. A mono type
        // gets zeros in the right channel.
        for (std::int32_t i = 0; i < got && output.size() < frames; ++i) {
            output.left.push_back(outL[static_cast<std::size_t>(i)]);
            output.right.push_back(type.channels == 2 ? outR[static_cast<std::size_t>(i)] : 0.0);
        }
    }
    return output;
}

// Each test holds its own TempSettings for as long as it runs.
class AdapterBatteryTest : public ::testing::TestWithParam<AdapterBuild> {
protected:
    TempSettings settings;
};

// For each type, rate and setting, the first combination is checked for clean output and becomes
// the reference. Every later quantum and buffer pattern must match it bit for bit. In the short
// form that is 2 rates × 2 settings × 3 quanta × 5 patterns = 60 renders per type.
TEST_P(AdapterBatteryTest, EveryTypeRateQuantumAndBufferPatternGivesTheSameCleanOutput) {
    const AdapterBuild& build = GetParam();
    const std::vector<double> rates = longBattery() ? std::vector<double>{22050, 44100, 48000, 96000, 192000}
                                                    : std::vector<double>{44100, 96000};
    const std::vector<std::int32_t> quanta = {32, 64, 512};
    const std::vector<std::vector<int>> patterns = {{1}, {17}, {512}, {4096}, {1, 17, 0, 64, 511, 3000, 3, 200}};
    const Stereo input = noise(static_cast<std::size_t>(scaled(6000, 20000)), 1.0, 13);
    long renders = 0;
    for (const AdapterType& type : build.types)
        for (double rate : rates)
            for (int s = 0; s < scaled(2, 6); ++s) {
                // The seeds depend only on `s`, so setting `s` is the same for every type and
                // rate.
                const ControlSetting setting = randomControls(build, 200u + static_cast<unsigned>(s));
                // The reference is reset for each setting, because different settings sound
                // different.
                Stereo reference;
                for (std::int32_t quantum : quanta)
                    for (const std::vector<int>& buffers : patterns) {
                        // A new process for each combination, so no state carries over from the
                        // previous render.
                        AdapterRun run = openAdapter(build, type, rate, quantum);
                        ASSERT_NE(run.process, nullptr);
                        applyControls(*run.process, setting);
                        const Stereo out = renderThrough(*run.process, type, input, buffers);
                        ++renders;
                        ASSERT_EQ(out.size(), input.size()) << type.name << " quantum " << quantum;
                        if (reference.size() == 0) {
                            OutputCheck check{build.effect().outputBound};
                            check.see(out);
                            ASSERT_TRUE(check.clean()) << type.name << " " << rate << " Hz setting " << s << ": "
                                                       << check.describe();
                            reference = out;
                            continue;
                        }
                        for (std::size_t i = 0; i < out.size(); ++i)
                            ASSERT_TRUE(out.left[i] == reference.left[i] && out.right[i] == reference.right[i])
                                << type.name << " " << rate << " Hz setting " << s << " quantum " << quantum
                                << " buffers " << buffers[0] << "...: frame " << i;
                    }
            }
    std::printf("%ld renders\n", renders);
}

// One process takes random control numbers and values before each 32-frame render. The allocation
// and lock counters cover only the render calls.
TEST_P(AdapterBatteryTest, HostileControlValuesBetweenBuffersNeverAllocateLockOrLeaveTheBounds) {
    const AdapterBuild& build = GetParam();
    const AdapterType& type = build.types.front();
    // The quantum equals kBuffer, so every render is exactly one quantum.
    AdapterRun run = openAdapter(build, type, 48000, 32);
    ASSERT_NE(run.process, nullptr);
    constexpr std::size_t kBuffer = 32;
    const int calls = scaled(6000, 60000);
    // Each call reads its own 32-frame slice, at offset call × 32.
    const Stereo input = noise(static_cast<std::size_t>(calls) * kBuffer, 1.0, 19);
    std::mt19937 random(23);
    // Every control including the master bypass, and numbers no host should send.
    std::vector<std::int32_t> numbers;
    for (std::int32_t number = 1; number <= run.process->controlCount(); ++number) numbers.push_back(number);
    // These numbers are 0, negative, one past the last control, and far out of range; the process
    // must ignore them or survive them.
    for (std::int32_t odd : {0, -1, run.process->controlCount() + 1, 1000, INT32_MAX, INT32_MIN}) numbers.push_back(odd);
    std::uniform_int_distribution<std::size_t> pick(0, numbers.size() - 1);
    std::uniform_int_distribution<std::int32_t> value(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> howMany(0, 3);
    std::vector<float> inL(kBuffer), inR(kBuffer), outL(kBuffer), outR(kBuffer);
    const float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    OutputCheck check{build.effect().outputBound};
    long allocations = 0, locks = 0, changes = 0;
    for (int call = 0; call < calls; ++call) {
        // Between 0 and 3 changes per buffer. `changes` counts the skipped bypass picks too,
        // because `continue` still runs the increment.
        for (int n = howMany(random); n > 0; --n, ++changes) {
            const std::int32_t number = numbers[pick(random)];
            // The bypass rarely, so the effect is heard most of the time.
            if (number == 1 && call % 64 != 0) continue;
            run.process->setControl(number, value(random));
        }
        for (std::size_t i = 0; i < kBuffer; ++i) {
            inL[i] = static_cast<float>(input.left[static_cast<std::size_t>(call) * kBuffer + i]);
            inR[i] = static_cast<float>(input.right[static_cast<std::size_t>(call) * kBuffer + i]);
        }
        // The counters bracket only render, so any allocation done by setControl is not charged to
        // the render.
        realtime_counter::start();
        run.process->render(inputs, type.channels, outputs, type.channels, kBuffer);
        realtime_counter::stop();
        allocations += realtime_counter::allocations();
        locks += realtime_counter::locks();
        for (std::size_t i = 0; i < kBuffer; ++i) check.see(outL[i]), check.see(outR[i]);
    }
    std::printf("%d renders, %ld control changes: %s\n", calls, changes, check.describe().c_str());
    EXPECT_TRUE(check.clean()) << check.describe();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

// A host saves the project after a random walk of its controls and opens it in a new process:
// the controls come back and the restored process sounds the same.
TEST_P(AdapterBatteryTest, StateReadBackAfterARandomWalkRestoresTheSameSound) {
    const AdapterBuild& build = GetParam();
    const AdapterType& type = build.types.front();
    AdapterRun walked = openAdapter(build, type, 44100);
    ASSERT_NE(walked.process, nullptr);
    std::mt19937 random(41);
    // Control 1 is left out of the walk, so the saved state is taken with the bypass untouched.
    std::uniform_int_distribution<std::int32_t> number(2, walked.process->controlCount());
    std::uniform_int_distribution<std::int32_t> value(INT32_MIN, INT32_MAX);
    // No audio is rendered during the walk. At read-back, the two processes differ only in their
    // controls.
    for (int step = 0; step < scaled(2000, 20000); ++step) walked.process->setControl(number(random), value(random));
    const std::vector<tessarine::SavedChunk> state = walked.process->saveState();
    ASSERT_FALSE(state.empty());

    AdapterRun restored = openAdapter(build, type, 44100);
    ASSERT_NE(restored.process, nullptr);
    ASSERT_TRUE(restored.process->loadState(state));
    // The comparison covers every control, including the bypass, which the walk never touched.
    for (std::int32_t control = 1; control <= walked.process->controlCount(); ++control)
        EXPECT_EQ(restored.process->controlValue(control), walked.process->controlValue(control)) << control;
    const Stereo input = noise(16384, 1, 43);
    // Both processes render the same input in 512-frame calls, so their outputs can be compared
    // exactly.
    const Stereo a = renderThrough(*walked.process, type, input, {512});
    const Stereo b = renderThrough(*restored.process, type, input, {512});
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(a.left[i] == b.left[i] && a.right[i] == b.right[i]) << "frame " << i;
}

// One thread writes random controls and another reads control values, text and state, while the
// main thread renders. Only the output checks are made; no allocation or lock count is taken here.
TEST_P(AdapterBatteryTest, ControlsAndStateReadsFromTwoOtherThreadsWhileRendering) {
    const AdapterBuild& build = GetParam();
    const AdapterType& type = build.types.front();
    AdapterRun run = openAdapter(build, type, 44100);
    ASSERT_NE(run.process, nullptr);
    tessarine::HostedProcess& process = *run.process;
    std::atomic<bool> running{true};
    std::atomic<long> calls{0};
    std::thread automation([&] {
        std::mt19937 random(51);
        std::uniform_int_distribution<std::int32_t> number(2, process.controlCount());
        std::uniform_int_distribution<std::int32_t> value(INT32_MIN, INT32_MAX);
        long count = 0;
        // A relaxed load is enough because the flag only asks the thread to stop. The count is
        // added to `calls` once, when the thread leaves.
        for (; running.load(std::memory_order_relaxed); ++count) process.setControl(number(random), value(random));
        calls += count;
    });
    std::thread reader([&] {
        std::mt19937 random(52);
        std::uniform_int_distribution<std::int32_t> number(1, process.controlCount());
        long count = 0;
        for (; running.load(std::memory_order_relaxed); ++count) {
            const std::int32_t control = number(random);
            process.controlText(control, process.controlValue(control));
            // State is saved on the first read and on every 100th after it.
            if (count % 100 == 0) process.saveState();
        }
        calls += count;
    });
    OutputCheck check{build.effect().outputBound};
    const Stereo input = noise(44100, 1, 53);
    const auto seconds = std::chrono::duration<double>(longBattery() ? 30 : 2);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < seconds) check.see(renderThrough(process, type, input, {512}));
    // The flag is cleared before the joins, so both loops end and the joins return.
    running = false;
    automation.join();
    reader.join();
    std::printf("%ld calls from the other threads: %s\n", calls.load(), check.describe().c_str());
    EXPECT_TRUE(check.clean()) << check.describe();
}

// After the host changes the rate while running, the process sounds exactly like a new one at
// the new rate, and its latency is the new one.
TEST_P(AdapterBatteryTest, RateChangesWhileRunningStartAfresh) {
    const AdapterBuild& build = GetParam();
    const AdapterType& type = build.types.front();
    // The same setting goes to the running process and to each fresh one, so only the rate history
    // differs between them.
    const ControlSetting setting = randomControls(build, 61);
    AdapterRun running = openAdapter(build, type, 44100);
    ASSERT_NE(running.process, nullptr);
    applyControls(*running.process, setting);
    const Stereo input = noise(12000, 1, 62);
    for (double rate : {48000.0, 96000.0, 22050.0, 192000.0, 44100.0}) {
        renderThrough(*running.process, type, input, {512});  // loud audio in every ring
        // The rate change must report success before the running process is compared with a fresh
        // one.
        ASSERT_EQ(running.process->sampleRateChanged(rate), kTessNoError);
        AdapterRun fresh = openAdapter(build, type, rate);
        ASSERT_NE(fresh.process, nullptr);
        applyControls(*fresh.process, setting);
        std::int32_t latencyRunning = 0, latencyFresh = 0;
        running.process->latency(&latencyRunning);
        fresh.process->latency(&latencyFresh);
        // The latency is compared before any audio, so it reflects only the rate change.
        EXPECT_EQ(latencyRunning, latencyFresh) << rate;
        // Both processes render the same input. Any leftover from the loud pass before the rate
        // change would show up as a difference.
        const Stereo a = renderThrough(*running.process, type, input, {512});
        const Stereo b = renderThrough(*fresh.process, type, input, {512});
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_TRUE(a.left[i] == b.left[i] && a.right[i] == b.right[i]) << rate << " Hz: frame " << i;
    }
}

// Each instance of the suite is named after its build.
std::string adapterName(const ::testing::TestParamInfo<AdapterBuild>& info) { return info.param.name; }

// One instance for each entry of adapterBuilds(); every TEST_P above runs once per build.
INSTANTIATE_TEST_SUITE_P(Adapter, AdapterBatteryTest, ::testing::ValuesIn(adapterBuilds()), adapterName);

}  // namespace
