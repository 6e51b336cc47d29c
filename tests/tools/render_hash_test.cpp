// The renderer's float output for a fixed signal under a dozen settings, as hashes of the output
// bits: presets, FAT, three bands, FineTune, the stereo modes and both builds. A change meant
// to keep the sound, in the effect or in the tool, must keep every one of them.
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/tools/render_fixture.h"

namespace {

using render_fixture::Audio;

struct Case {
    const char* name;
    const char* arguments;
    bool classic;
    std::uint64_t hash;
};

// clang-format off
constexpr Case kCases[] = {
    {"Defaults", "", false, 0x7b4d9afc483d3154ull},
    {"Fat", "--fat", false, 0x18c3220ef7debfdbull},
    {"MultiBand", "--set Mode=multi --set Drive=8 --set LowSat=4 --set HighRel=4", false, 0x206f19809c4270d4ull},
    {"MultiBandFat", "--set Mode=multi --set Drive=8 --fat", false, 0xfcf5b5bc7cb7d32aull},
    {"FinalizePreset", "--preset \"Mix Finalize 1\"", false, 0xf37ffd1e98818075ull},
    {"MultiBandLimiterPresetFat", "--preset 15 --fat", false, 0xba8859846a43631ull},
    {"GuitarPreset", "--preset \"Guitar Track\"", false, 0xf9f7e8f818c39c30ull},
    {"FineTuneDrive", "--set FineTune=25 --set Drive=5 --set Output=-2", false, 0x4346a4b41f9e6302ull},
    {"BrickwallCeiling", "--set Brickwall=on --set Ceiling=-4 --set Drive=6", false, 0x89dcf61f9d62dbf7ull},
    {"LeftOnlyMono", "--set \"L R=l\" --set \"Mono Stereo=mono\"", false, 0x330cffd533691497ull},
    {"AutoLongUnlinked", "--set Auto=on --set Long=on --set Speed=80 --set Link=unlinked --set Drive=9", false, 0xbcba3ca476cfc7a9ull},
    {"ClassicPreset", "--preset \"Mix Finalize 2\"", true, 0x94f116a765e94808ull},
    {"ClassicMultiBand", "--set Mode=multi --set LowSat=3 --set HighRel=2 --set Drive=7", true, 0x34a89971f69d5bc5ull},
};
// clang-format on

// FNV-1a over the bytes of the output's float samples.
std::uint64_t hashOf(const Audio& audio) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const double sample : audio.interleaved) {
        const float value = static_cast<float>(sample);
        unsigned char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        for (const unsigned char byte : bytes) {
            hash ^= byte;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

class RenderHash : public render_fixture::RenderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RenderHash, FloatOutputKeepsItsBits) {
    const Case& c = GetParam();
    // Half a second of a decaying two-tone signal, loud enough to drive every stage.
    Audio input = render_fixture::music(2, 44100, 22050, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (double& sample : input.interleaved) sample *= 2.2;
    render_fixture::writeFile(path("in.wav"), input);
    const std::string plugin = c.classic ? CALORVANE_CLASSIC_PLUGIN_PATH : CALORVANE_PLUGIN_PATH;
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("out.wav")) + " --bits float " + c.arguments, plugin),
              0)
        << log();
    const Audio output = render_fixture::readFile(path("out.wav"));
    ASSERT_EQ(output.frames(), input.frames());
    EXPECT_EQ(hashOf(output), c.hash) << c.name << ": 0x" << std::hex << hashOf(output);
}

INSTANTIATE_TEST_SUITE_P(Settings, RenderHash, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
