// The built bundle through lilv, as an LV2 host loads it: both plug-ins, their ports and presets,
// and renders that must equal calorvane-render's through the VST face bit for bit once the
// reported latency is taken off.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "effect/lv2/lv2_ports.h"
#include "effect/model/param_index.h"
#include "effect/presets/factory_presets.h"
#include "tests/lv2/lv2_host.h"
#include "tests/tools/render_fixture.h"

namespace {

// The two plug-ins' URIs; the render tests choose the VST binary by comparing a case's pointer
// with kMainUri, so cases must hold these constants and not copies of the text.
constexpr const char* kMainUri = "http://www.kytheral.com/lv2/calorvane2";
constexpr const char* kClassicUri = "http://www.kytheral.com/lv2/calorvane";

using render_fixture::Audio;

// Gives an empty string for a null node, so a missing name or label compares unequal to the
// expected text instead of passing a null pointer on.
std::string nodeText(const LilvNode* node) {
    return node != nullptr ? lilv_node_as_string(node) : "";
}

class Lv2BundleTest : public render_fixture::RenderTest {
protected:
    // Each test builds its own World, which loads only the built bundle and removes its temporary
    // search-path folder when the test ends.
    lv2_host::World world{CALORVANE_LV2_BUNDLE};

    // A missing URI records a non-fatal failure that names it and still returns null, so callers
    // that use the plug-in must check or ASSERT first.
    const LilvPlugin* plugin(const char* uri) {
        const LilvPlugin* found = world.plugin(uri);
        EXPECT_NE(found, nullptr) << uri;
        return found;
    }

    // Renders `audio` through the LV2 plug-in after `configure`; returns it interleaved with the
    // reported latency taken off the start, and that latency.
    template <typename Configure>
    std::vector<double> renderLv2(const char* uri, const Audio& audio, Configure configure,
                                  int* latency = nullptr) {
        // The instance's controls start at the plug-in's defaults; configure runs before any
        // audio, so presets and port writes apply from the first block.
        lv2_host::Instance instance(world, plugin(uri), audio.rate);
        EXPECT_TRUE(instance.ok());
        if (!instance.ok()) return {};
        // A fatal ASSERT inside configure returns only from the lambda: the test is marked failed,
        // but rendering still goes on.
        configure(instance);
        // The fixture's audio is interleaved doubles while the LV2 ports take planar floats, so
        // each frame's two samples are split into left and right.
        std::vector<float> left(audio.frames()), right(audio.frames()), outLeft, outRight;
        for (std::size_t i = 0; i < audio.frames(); ++i) {
            left[i] = static_cast<float>(audio.interleaved[2 * i]);
            right[i] = static_cast<float>(audio.interleaved[2 * i + 1]);
        }
        instance.process(left, right, outLeft, outRight);
        // Read after processing, because the plug-in writes its latency output during run. That
        // many look-ahead frames are dropped: the main plug-in at 44100 Hz reports 639, so 1000
        // frames in would leave 361 frames, 722 values.
        const auto delay = static_cast<std::size_t>(instance.port("latency"));
        if (latency != nullptr) *latency = static_cast<int>(delay);
        std::vector<double> result;
        for (std::size_t i = delay; i < audio.frames(); ++i) {
            result.push_back(outLeft[i]);
            result.push_back(outRight[i]);
        }
        return result;
    }

    // calorvane-render's float output of `audio` with `arguments`, cut to `samples` values.
    std::vector<double> renderVst(const Audio& audio, const std::string& arguments,
                                  const std::string& vst, std::size_t samples) {
        // The same samples are written to disk, so calorvane-render reads exactly what the LV2
        // side processed.
        render_fixture::writeFile(path("in.wav"), audio);
        EXPECT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("out.wav")) +
                             " --bits float --quiet --overwrite " + arguments,
                         vst),
                  0)
            << log();
        Audio out = render_fixture::readFile(path("out.wav"));
        // A longer renderer output is cut to the LV2 length. A shorter one is left as it is, and
        // the callers' size assertions catch it.
        if (out.interleaved.size() > samples) out.interleaved.resize(samples);
        return out.interleaved;
    }

    std::string presetUri(const char* uri, const std::string& name) {
        // Looked up by label. A missing name gives an empty URI, on which applyPreset then fails.
        const auto presets = world.presets(plugin(uri));
        const auto found = presets.find(name);
        EXPECT_NE(found, presets.end()) << name;
        return found != presets.end() ? found->second : "";
    }

    // Index of the first unequal sample, compared exactly with no tolerance. {1,2,3} against
    // {1,5,3} gives 1, and equal vectors give their size, 3. When the lengths differ but the
    // shared part matches, it gives the shorter length.
    static std::size_t firstDifference(const std::vector<double>& a, const std::vector<double>& b) {
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) return i;
        return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
    }
};

// One loop over both plug-ins. SCOPED_TRACE tags each failure with the plug-in name, and an ASSERT
// ends the whole test at the first plug-in that fails to load, verify or instantiate.
TEST_F(Lv2BundleTest, BothPluginsLoadWithTheirIdentityAndPorts) {
    struct Expected {
        const char* uri;
        const char* name;
        bool hasFat;
    };
    for (const Expected& expected : {Expected{kMainUri, "KYT Calorvane2", true},
                                     Expected{kClassicUri, "KYT Calorvane", false}}) {
        SCOPED_TRACE(expected.name);
        const LilvPlugin* found = plugin(expected.uri);
        ASSERT_NE(found, nullptr);
        // lilv_plugin_verify rejects a plug-in whose description lilv finds invalid, so the checks
        // below read a well-formed description.
        ASSERT_TRUE(lilv_plugin_verify(found));
        LilvNode* name = lilv_plugin_get_name(found);
        EXPECT_EQ(nodeText(name), expected.name);
        lilv_node_free(name);
        EXPECT_EQ(nodeText(lilv_plugin_class_get_uri(lilv_plugin_get_class(found))),
                  "http://lv2plug.in/ns/lv2core#CompressorPlugin");
        LilvNodes* required = lilv_plugin_get_required_features(found);
        EXPECT_EQ(lilv_nodes_size(required), 0u) << "no host should need a feature to load it";
        lilv_nodes_free(required);
        LilvNode* hardRt = world.uri(LV2_CORE__hardRTCapable);
        EXPECT_TRUE(lilv_plugin_has_feature(found, hardRt));
        lilv_node_free(hardRt);
        LilvNode* reports = world.uri(LV2_CORE__reportsLatency);
        // lilv reports latency when one of the plug-in's output ports is declared as reporting it.
        EXPECT_TRUE(lilv_plugin_has_latency(found));
        lilv_node_free(reports);

        // A live instance indexes every port by symbol, outputs included, so one lookup covers
        // controls, meters and the latency port alike.
        lv2_host::Instance instance(world, found, 44100);
        ASSERT_TRUE(instance.ok());
        for (const char* symbol :
             {"Process",    "Mode",        "MonoStereo", "Link",      "Drive",     "Knee",
              "Speed",      "Release",     "HighAdjust", "LowAdjust", "HighFreq",  "LowFreq",
              "Mix",        "Ceiling",     "Output",     "LowSat",    "MidSat",    "HighSat",
              "LowRel",     "MidRel",      "HighRel",    "Meters",    "MeterType", "FineTune",
              "MeterScale", "Long",        "Auto",       "Brickwall", "LR",        "latency",
              "meter_left", "meter_right", "over_left",  "over_right"})
            EXPECT_TRUE(instance.hasPort(symbol)) << symbol;
        EXPECT_EQ(instance.hasPort("FAT"), expected.hasFat);
        EXPECT_FALSE(instance.hasPort("MeterDelay"));
    }
}

// Labels are gathered into a map keyed by each point's value, so they are compared in ascending
// value order whatever order lilv yields them; Meters must read Pre, GainRed, Post as its values
// rise.
TEST_F(Lv2BundleTest, SwitchesAndChoicesNameTheirPositions) {
    const LilvPlugin* found = plugin(kMainUri);
    ASSERT_NE(found, nullptr);
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Mode", {"Single Band", "Multi Band"}},
        {"Process", {"Off", "On"}},
        {"Meters", {"Pre", "GainRed", "Post"}},
        {"LR", {"Both", "Left", "Right"}},
        {"FineTune", {"12.5 %", "25.0 %", "50.0 %", "100.0 %"}},
    };
    for (const auto& [symbol, labels] : expected) {
        SCOPED_TRACE(symbol);
        // The port is looked up by symbol through a temporary string node, which is freed as soon
        // as the lookup is done.
        LilvNode* symbolNode = lilv_new_string(world.world, symbol.c_str());
        const LilvPort* port = lilv_plugin_get_port_by_symbol(found, symbolNode);
        lilv_node_free(symbolNode);
        ASSERT_NE(port, nullptr);
        LilvScalePoints* points = lilv_port_get_scale_points(found, port);
        std::map<float, std::string> byValue;
        LILV_FOREACH(scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            byValue[lilv_node_as_float(lilv_scale_point_get_value(point))] =
                nodeText(lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(points);
        std::vector<std::string> shown;
        for (const auto& entry : byValue) shown.push_back(entry.second);
        EXPECT_EQ(shown, labels);
    }
}

TEST_F(Lv2BundleTest, LatencyPortReportsTheLookAheadAtEachRate) {
    struct Case {
        const char* uri;
        double rate;
        int latency;
    };
    // Each plug-in at three rates, each with the exact latency expected at that rate.
    const Case cases[] = {{kMainUri, 44100, 639},    {kMainUri, 96000, 1151},
                          {kMainUri, 192000, 2175},  {kClassicUri, 44100, 127},
                          {kClassicUri, 96000, 255}, {kClassicUri, 192000, 511}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.uri) + " at " + std::to_string(c.rate));
        lv2_host::Instance instance(world, plugin(c.uri), c.rate);
        ASSERT_TRUE(instance.ok());
        EXPECT_EQ(instance.port("latency"), static_cast<float>(c.latency))
            << "known before the first run, when hosts align their tracks";
        // Zeroed before a run, so the second check proves that run writes the value rather than
        // leaving it over from instantiation.
        instance.port("latency") = 0;
        std::vector<float> silence(64, 0.0f), outLeft, outRight;
        instance.process(silence, silence, outLeft, outRight);
        EXPECT_EQ(instance.port("latency"), static_cast<float>(c.latency));
    }
}

TEST_F(Lv2BundleTest, EveryFactoryPresetIsListedUnderItsName) {
    for (const char* uri : {kMainUri, kClassicUri}) {
        const auto presets = world.presets(plugin(uri));
        // A size equal to kPresetSlotCount plus one entry for each slot's name means the listed
        // labels are exactly the factory names, given that those names are distinct.
        EXPECT_EQ(presets.size(), static_cast<std::size_t>(kPresetSlotCount)) << uri;
        for (int slot = 0; slot < kPresetSlotCount; ++slot)
            EXPECT_EQ(presets.count(factoryPresetName(slot)), 1u)
                << uri << ": " << factoryPresetName(slot);
    }
}

// The same file and settings through both faces.
TEST_F(Lv2BundleTest, RenderEqualsTheRendererBitForBitAfterTheLatency) {
    // what names the case in traces. ports are written after the preset, so they override it.
    // arguments give the renderer the same settings on its command line.
    struct Case {
        const char* what;
        const char* uri;
        int rate;
        const char* preset;
        std::map<std::string, float> ports;
        const char* arguments;
    };
    const Case cases[] = {
        {"start values", kMainUri, 44100, nullptr, {}, ""},
        {"three bands, FAT and Drive",
         kMainUri,
         48000,
         "Mix Finalize 1",
         {{"FAT", 1}, {"Drive", 3}},
         "--preset \"Mix Finalize 1\" --fat --set Drive=3dB"},
        // The ports hold dB: Drive set before FineTune still means 6 dB.
        {"FineTune 50 %, Drive and Ceiling",
         kMainUri,
         96000,
         "Default",
         {{"Mode", 1}, {"Drive", 6}, {"Ceiling", -3}, {"FineTune", 50}},
         "--preset Default --set Mode=multi --set FineTune=50 --set Drive=6dB --set Ceiling=-3dB"},
        {"classic, left channel, Speed",
         kClassicUri,
         44100,
         "Guitar Track",
         {{"LR", 1}, {"Speed", 20}},
         "--preset \"Guitar Track\" --set LR=l --set Speed=20"},
        {"classic, mono, multi-band",
         kClassicUri,
         88200,
         "Default",
         {{"MonoStereo", 0}, {"Mode", 1}, {"HighSat", 4.5f}},
         "--preset Default --set \"Mono Stereo=mono\" --set Mode=multi --set HighSat=4.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Generated music at the case's rate, stored as float, so both faces read the same values.
        const Audio audio =
            render_fixture::music(2, c.rate, 20000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        int latency = 0;
        const std::vector<double> lv2 = renderLv2(
            c.uri, audio,
            [&](lv2_host::Instance& instance) {
                if (c.preset != nullptr) {
                    ASSERT_TRUE(instance.applyPreset(presetUri(c.uri, c.preset)));
                }
                for (const auto& [symbol, value] : c.ports) instance.port(symbol) = value;
            },
            &latency);
        // A positive latency means the trimming in renderLv2 is exercised, so the comparison also
        // checks that the kept frames line up with the renderer's output.
        ASSERT_GT(latency, 0);
        const std::vector<double> vst = renderVst(
            audio, c.arguments,
            c.uri == kMainUri ? CALORVANE_PLUGIN_PATH : CALORVANE_CLASSIC_PLUGIN_PATH, lv2.size());
        ASSERT_EQ(vst.size(), lv2.size());
        const std::size_t at = firstDifference(lv2, vst);
        // gtest builds this message only when the check fails, so at is then below lv2.size() and
        // both indexed reads are in range.
        EXPECT_EQ(at, lv2.size()) << "first difference at sample " << at << ": " << lv2[at]
                                  << " vs " << vst[at];
        double peak = 0;
        for (double sample : lv2) peak = std::max(peak, std::abs(sample));
        // Two silent renders would match trivially, so the output must reach an audible level.
        EXPECT_GT(peak, 0.01) << "the comparison must see sound";
    }
}

// Choosing a preset in the host's list sounds as selecting its slot does in the VST face.
TEST_F(Lv2BundleTest, EveryPresetSoundsAsItsSlotInTheVstFace) {
    // One shorter file serves every slot of both plug-ins, and each slot gets a fresh instance
    // through renderLv2.
    const Audio audio = render_fixture::music(2, 44100, 6000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (const char* uri : {kMainUri, kClassicUri}) {
        for (int slot = 0; slot < kPresetSlotCount; ++slot) {
            SCOPED_TRACE(std::string(uri) + ": " + factoryPresetName(slot));
            const std::vector<double> lv2 =
                renderLv2(uri, audio, [&](lv2_host::Instance& instance) {
                    // Start from another preset, as a user would switch between them.
                    ASSERT_TRUE(instance.applyPreset(
                        presetUri(uri, factoryPresetName((slot + 7) % kPresetSlotCount))));
                    ASSERT_TRUE(instance.applyPreset(presetUri(uri, factoryPresetName(slot))));
                });
            const std::vector<double> vst =
                renderVst(audio, "--preset " + std::to_string(slot),
                          uri == kMainUri ? CALORVANE_PLUGIN_PATH : CALORVANE_CLASSIC_PLUGIN_PATH,
                          lv2.size());
            ASSERT_EQ(vst.size(), lv2.size());
            EXPECT_EQ(firstDifference(lv2, vst), lv2.size());
        }
    }
}

// A session saved and opened again: the same output, and the working preset's name back.
TEST_F(Lv2BundleTest, SavedStateRestoresTheSoundAndThePresetName) {
    const Audio audio = render_fixture::music(2, 48000, 12000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Filled inside the first render's configure step and owned here; it is freed only after the
    // reopened instance has applied it.
    LilvState* saved = nullptr;
    const std::vector<double> first = renderLv2(kMainUri, audio, [&](lv2_host::Instance& instance) {
        ASSERT_TRUE(instance.applyPreset(presetUri(kMainUri, "Mix Finalize 2")));
        instance.port("Drive") = 5.5f;
        instance.port("FineTune") = 25;
        instance.port("FAT") = 1;
        // Saved after the overrides, so the state holds the preset's name together with edited
        // port values, not the preset as listed.
        saved = instance.saveState();
    });
    ASSERT_NE(saved, nullptr);
    char* text =
        lilv_state_to_string(world.world, &world.urids.mapFeature, &world.urids.unmapFeature, saved,
                             "urn:test:session", nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("Mix Finalize 2"), std::string::npos) << text;
    lilv_free(text);

    std::string reopenedText;
    const std::vector<double> reopened =
        renderLv2(kMainUri, audio, [&](lv2_host::Instance& instance) {
            // A fresh instance gets the state before any audio. Saving again checks that the name
            // survives a restore, not only the first save.
            ASSERT_TRUE(instance.applyState(saved));
            LilvState* again = instance.saveState();
            char* againText =
                lilv_state_to_string(world.world, &world.urids.mapFeature,
                                     &world.urids.unmapFeature, again, "urn:test:session", nullptr);
            reopenedText = againText != nullptr ? againText : "";
            lilv_free(againText);
            lilv_state_free(again);
        });
    lilv_state_free(saved);
    EXPECT_NE(reopenedText.find("Mix Finalize 2"), std::string::npos) << reopenedText;
    ASSERT_EQ(reopened.size(), first.size());
    // Equal output shows that both the port values and the plug-in's own properties came back.
    EXPECT_EQ(firstDifference(reopened, first), first.size());
}

}  // namespace

namespace {

// The message ports: the editor renames the working preset and asks for its name; the name
// goes out after every change, a restored state included.
TEST_F(Lv2BundleTest, MessagesCarryTheWorkingPresetsName) {
    lv2_host::World& lv2 = world;
    lv2_host::Instance instance(lv2, plugin(kMainUri), 44100);
    ASSERT_TRUE(instance.ok());
    // A run without process(), so the audio ports read the instance's own silence buffers.
    instance.run(64);
    ASSERT_FALSE(instance.received().empty()) << "the name goes out after instantiation";
    EXPECT_EQ(instance.received().back(), "Current");

    instance.sendString("Bus Glue");
    instance.run(64);
    EXPECT_EQ(instance.received().back(), "Bus Glue");
    instance.sendString("");
    instance.run(64);
    EXPECT_EQ(instance.received().back(), "Bus Glue") << "an empty name only asks";
    // A run with nothing queued must add nothing to the received list.
    const std::size_t before = instance.received().size();
    instance.run(64);
    EXPECT_EQ(instance.received().size(), before) << "nothing goes out unasked";

    // The name set by message travels in the saved state into a new instance, which sends it on
    // its first run.
    LilvState* saved = instance.saveState();
    ASSERT_NE(saved, nullptr);
    lv2_host::Instance reopened(lv2, plugin(kMainUri), 44100);
    ASSERT_TRUE(reopened.applyState(saved));
    lilv_state_free(saved);
    reopened.run(64);
    EXPECT_EQ(reopened.received().back(), "Bus Glue");

    // A preset chosen in the host's list is named after its slot.
    ASSERT_TRUE(reopened.applyPreset(presetUri(kMainUri, "Snare Drum Track")));
    reopened.run(64);
    EXPECT_EQ(reopened.received().back(), "Snare Drum Track");
}

}  // namespace

namespace {

// The editor's preset bar writes "Track Tape Fast" (LowFreq 0.2, which no port value gives
// back) as ports and the exact value as a message: it then sounds as the slot in the VST face,
// and would not without the message.
TEST_F(Lv2BundleTest, AnExactValueMessageMakesAnEditorsPresetExact) {
    const Audio audio = render_fixture::music(2, 44100, 6000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::map<std::string, float> fast;
    {
        // A scoped instance used only to read the values the preset sets; it is destroyed before
        // the renders start.
        lv2_host::Instance source(world, plugin(kMainUri), 44100);
        ASSERT_TRUE(source.applyPreset(presetUri(kMainUri, "Track Tape Fast")));
        // Every port is copied, outputs included, though only the five symbols written below are
        // read.
        for (const auto& [symbol, index] : source.portSymbols()) fast[symbol] = source.port(symbol);
    }
    const auto asTheEditorDoes = [&](bool withMessage) {
        return renderLv2(kMainUri, audio, [&](lv2_host::Instance& instance) {
            // Starts from another preset, then overwrites five ports with the Fast preset's
            // values, as the editor's preset bar does.
            ASSERT_TRUE(instance.applyPreset(presetUri(kMainUri, "Track Tape Normal")));
            for (const char* symbol : {"Link", "Speed", "HighAdjust", "HighFreq", "LowFreq"})
                instance.port(symbol) = fast.at(symbol);
            if (withMessage) {
                // Names the LowFreq port by index and carries both its port value and the exact
                // 0.2.
                const lv2face::ExactValueMessage exact{instance.portIndex("LowFreq"),
                                                       fast.at("LowFreq"), 0.2f, 0, 1};
                // Queued as an atom whose type is the mapped key, so it reaches the plug-in in the
                // render's first block.
                instance.sendAtom(world.urids.map(lv2face::kExactValuesKey), &exact, sizeof exact);
            }
        });
    };
    const std::vector<double> withMessage = asTheEditorDoes(true);
    const std::vector<double> withoutMessage = asTheEditorDoes(false);
    const std::vector<double> vst =
        renderVst(audio, "--preset \"Track Tape Fast\"", CALORVANE_PLUGIN_PATH, withMessage.size());
    ASSERT_EQ(vst.size(), withMessage.size());
    EXPECT_EQ(firstDifference(withMessage, vst), vst.size());
    // Without the message the render must differ; otherwise the test would not show that the
    // message matters.
    EXPECT_NE(firstDifference(withoutMessage, vst), vst.size())
        << "the port value alone is a float step off";
}

// The editor's rear panel sends a machine-wide setting as a message: the running instance takes
// it at once (a VU reference moves the needle, as it does in the VST face); a message for any
// other parameter, or out of range, changes nothing.
TEST_F(Lv2BundleTest, AGlobalSettingMessageReachesTheRunningInstance) {
    // Half a second of sine at 44100 Hz with amplitude 0.5, fed to both inputs.
    std::vector<float> tone(22050);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(0.1425f * static_cast<float>(i));
    // Each call builds a new instance, so no message can carry over between cases. The left meter
    // output is read after the whole tone has run.
    const auto needleAfter = [&](const lv2face::GlobalSettingMessage* message) {
        lv2_host::Instance instance(world, plugin(kMainUri), 44100);
        EXPECT_TRUE(instance.ok());
        instance.port("Meters") = 0;    // Pre
        instance.port("MeterType") = 0;  // VU
        if (message != nullptr)
            instance.sendAtom(world.urids.map(lv2face::kGlobalSettingKey), message, sizeof *message);
        std::vector<float> outLeft, outRight;
        instance.process(tone, tone, outLeft, outRight);
        return instance.port("meter_left");
    };
    const float untouched = needleAfter(nullptr);
    // The tone must move the needle, or the comparisons below would hold on a resting meter.
    EXPECT_GT(untouched, 0.1f);
    const lv2face::GlobalSettingMessage reference{Param::VuRefer, 0.9f};
    EXPECT_NE(needleAfter(&reference), untouched);
    for (const lv2face::GlobalSettingMessage ignored : {lv2face::GlobalSettingMessage{Param::Drive, 0.9f},
                                                        lv2face::GlobalSettingMessage{Param::VuRefer, 1.5f},
                                                        lv2face::GlobalSettingMessage{Param::VuRefer, NAN}})
        EXPECT_EQ(needleAfter(&ignored), untouched) << ignored.parameter << " " << ignored.normalized;
}

}  // namespace
