// A fixed signal through every kernel, with and without FAT, in single and double precision,
// through the built plug-in: the hashes of the output bits. Any change to the signal path that
// is meant to keep the sound must keep these; the oversampler and the kernels avoid fused
// multiply-add so they hold on every x86-64 processor.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effect/model/param_index.h"
#include "tests/plugin/plugin_fixture.h"

namespace {

// One routing of the signal path. Its four floats are written to Process, Mode, MonoStereo and
// Link before rendering, and name becomes the first part of the key looked up in kExpected.
struct Kernel {
    const char* name;
    float process, mode, monoStereo, link;
};
// Seven routings. Through leaves Process at 0, so its hashes cover the path with processing off;
// the others cross single or multi band with mono, linked and unlinked detection. A new entry here
// needs four new lines in kExpected, or the test fails and prints each missing line.
constexpr Kernel kKernels[] = {
    {"Through", 0, 0, 1, 1},        {"SingleMono", 1, 0, 0, 1},  {"SingleLinked", 1, 0, 1, 1},
    {"SingleUnlinked", 1, 0, 1, 0}, {"MultiMono", 1, 1, 0, 1},   {"MultiLinked", 1, 1, 1, 1},
    {"MultiUnlinked", 1, 1, 1, 0},
};

// FNV-1a over the bytes of both output channels.
template <typename Sample>
std::uint64_t hashOf(const std::vector<Sample>& left, const std::vector<Sample>& right) {
    // This is the 64-bit FNV-1a offset basis. Because the raw bytes of the samples are hashed,
    // float and double outputs never share a hash and need separate entries.
    std::uint64_t hash = 14695981039346656037ull;
    // Left is hashed in full before right, so swapped channels give a different hash.
    for (const auto* channel : {&left, &right}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(channel->data());
        // This counts bytes, not samples: 22050 float frames are 88200 bytes per channel, and
        // double frames are twice that.
        for (std::size_t i = 0; i < channel->size() * sizeof(Sample); ++i) {
            // The xor comes before the multiply, which is the FNV-1a order. Swapping the two lines
            // changes every recorded value.
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// Noise with a sine under it and a loud burst, so every detector, envelope and limiter moves.
// Half-way through, settings change between two blocks (dynamics, filters, release mode).
template <typename Sample>
std::uint64_t render(host::VstPlugin& plugin) {
    // Half a second at 44.1 kHz is 22050 frames: 43 full blocks of 512 and a last block of 34.
    constexpr int kFrames = 44100 / 2;
    constexpr int kBlock = 512;
    // The seed is fixed so every run feeds the same input. Left and right draw alternately from
    // one engine, so reordering the two assignments changes both channels.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.2);
    std::vector<Sample> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        // Frames 6000 to 8999 (about 68 ms at 44.1 kHz) are four times louder, so the detectors
        // and limiter are driven hard.
        const double burst = i >= 6000 && i < 9000 ? 4 : 1;
        // Each channel gets its own sine rate and amplitude (about 140 Hz against 218 Hz at 44.1
        // kHz). That keeps the channels unlike, so linked and unlinked detection give different
        // output.
        inL[static_cast<std::size_t>(i)] = static_cast<Sample>(burst * (noise(random) + 0.3 * std::sin(i * 0.02)));
        inR[static_cast<std::size_t>(i)] = static_cast<Sample>(burst * (noise(random) + 0.2 * std::sin(i * 0.031)));
    }
    for (int start = 0; start < kFrames; start += kBlock) {
        // 10240 is exactly 20 × 512, so the change lands between block 19 and block 20. A value
        // that is not a multiple of kBlock would never match start.
        if (start == 10240) {
            plugin.setParameter(Param::Speed, 0.3f);
            plugin.setParameter(Param::Auto, 1);
            plugin.setParameter(Param::HighFreq, 0.5f);
        }
        // Only the final block is short, at 34 frames.
        const int count = std::min(kBlock, kFrames - start);
        const auto at = static_cast<std::size_t>(start);
        Sample* inputs[2] = {inL.data() + at, inR.data() + at};
        Sample* outputs[2] = {outL.data() + at, outR.data() + at};
        // The entry point is chosen at compile time, so the float call is never instantiated for
        // double.
        if constexpr (sizeof(Sample) == sizeof(double))
            plugin.processDouble(inputs, outputs, count);
        else
            plugin.process(inputs, outputs, count);
    }
    return hashOf(outL, outR);
}

// A recorded hash, keyed by the same kernel/FAT-or-plain/width string the test builds.
struct Expected {
    const char* name;
    std::uint64_t hash;
};
// Kernel/FAT or plain/32 or 64 bit.
constexpr Expected kExpected[] = {
    {"Through/plain/32bit", 0x8053742a524d62c9ull},
    {"Through/plain/64bit", 0x76337a1139e8ba88ull},
    {"Through/FAT/32bit", 0xcdd46747c713ca6dull},
    {"Through/FAT/64bit", 0xe66558d93b0f9ceeull},
    {"SingleMono/plain/32bit", 0x9a5abfb7bae90cdcull},
    {"SingleMono/plain/64bit", 0x4a38e250ebdad5c4ull},
    {"SingleMono/FAT/32bit", 0x1be14524e295e557ull},
    {"SingleMono/FAT/64bit", 0xd19d3967acd50a5ull},
    {"SingleLinked/plain/32bit", 0x3b633b7ee60422cull},
    {"SingleLinked/plain/64bit", 0x1ab1bcb48ad5958ull},
    {"SingleLinked/FAT/32bit", 0xec793625eccd6ff1ull},
    {"SingleLinked/FAT/64bit", 0x8f3ef5b260f4584cull},
    {"SingleUnlinked/plain/32bit", 0x50a3a8eda6d59bbfull},
    {"SingleUnlinked/plain/64bit", 0x5160283202b06abfull},
    {"SingleUnlinked/FAT/32bit", 0xf90ae04f6bec897ull},
    {"SingleUnlinked/FAT/64bit", 0xcb40d77986f94888ull},
    {"MultiMono/plain/32bit", 0x9d436919fcb111d1ull},
    {"MultiMono/plain/64bit", 0x6e5d752b83851861ull},
    {"MultiMono/FAT/32bit", 0x770b0c3590b298f0ull},
    {"MultiMono/FAT/64bit", 0x119986dcaf06a1e9ull},
    {"MultiLinked/plain/32bit", 0xc14e7e6fc596949cull},
    {"MultiLinked/plain/64bit", 0x2d08c8929f5a34d8ull},
    {"MultiLinked/FAT/32bit", 0x99c5e24af0d358abull},
    {"MultiLinked/FAT/64bit", 0x8b47fdc06b28f35bull},
    {"MultiUnlinked/plain/32bit", 0xb737f59be90b1cd6ull},
    {"MultiUnlinked/plain/64bit", 0x373192117bda81f5ull},
    {"MultiUnlinked/FAT/32bit", 0x646955e60e0b91a5ull},
    {"MultiUnlinked/FAT/64bit", 0xce82572ba4b0b1edull},
};

// Each of the 7 × 2 × 2 = 28 combinations loads a fresh instance, so no envelope or filter state
// carries over from the previous render.
TEST(OutputHash, EveryKernelFatAndPrecisionGivesTheRecordedBits) {
    TempSettings settings;
    for (const Kernel& kernel : kKernels) {
        for (const bool fat : {false, true}) {
            for (const bool wide : {false, true}) {
                auto plugin = loadPlugin();
                ASSERT_NE(plugin, nullptr);
                plugin->setRecording(false);
                // The rate is fixed because latency band and filters depend on it; 44100 falls in
                // the lowest band.
                plugin->setSampleRate(44100);
                const std::pair<int, float> values[] = {
                    {Param::Process, kernel.process}, {Param::Mode, kernel.mode},
                    {Param::MonoStereo, kernel.monoStereo}, {Param::Link, kernel.link},
                    {Param::FAT, fat ? 1.0f : 0.0f}, {Param::Drive, 0.7f}, {Param::Knee, 0.4f},
                    {Param::Release, 0.6f}, {Param::LowAdjust, 0.6f}, {Param::HighAdjust, 0.4f},
                    {Param::Mix, 0.9f}, {Param::LR, 0.5f}, {Param::LowSat, 0.3f}, {Param::HighRel, 0.7f},
                };
                // All parameters are set before resume, so the first processed block already runs
                // with them.
                for (const auto& [index, value] : values) plugin->setParameter(index, value);
                plugin->resume();
                // Float and double renders use separate instances with identical settings, not one
                // instance rendered twice.
                const std::uint64_t hash = wide ? render<double>(*plugin) : render<float>(*plugin);
                const std::string name =
                    std::string(kernel.name) + (fat ? "/FAT" : "/plain") + (wide ? "/64bit" : "/32bit");
                const Expected* expected = nullptr;
                for (const Expected& e : kExpected)
                    if (name == e.name) expected = &e;
                // A missing combination fails and prints a ready-to-paste entry. The loop goes on,
                // so one run lists every missing line.
                if (expected == nullptr) {
                    ADD_FAILURE() << "no hash recorded: {\"" << name << "\", 0x" << std::hex << hash << "ull},";
                    continue;
                }
                // On a mismatch the message is the replacement entry, in kExpected's own hex
                // format.
                EXPECT_EQ(hash, expected->hash) << "{\"" << name << "\", 0x" << std::hex << hash << "ull},";
            }
        }
    }
}

}  // namespace
