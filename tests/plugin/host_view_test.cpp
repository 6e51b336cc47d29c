// Everything a host can read of each build, written out as text and compared with a stored copy:
// identity, flags, latency at each rate band, every index's name, label, properties, value and
// display text at a spread of values under every FineTune setting, the program names, and the
// callbacks construction and a preset-free session send. Any change that is meant to leave the
// host's view alone must leave this text alone.
//
// To see a difference: the test writes what it read beside the build (host-view-<build>.txt).
// After a deliberate change, CALORVANE_UPDATE_HOST_VIEW=1 rewrites the stored copies.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "effect/model/param_index.h"
#include "tests/plugin/plugin_fixture.h"

namespace {

namespace fs = std::filesystem;

// Seven probe values across the normalised range, each set on every index to record what the
// plug-in keeps and shows.
constexpr float kValues[] = {0.0f, 0.2f, 0.333f, 0.5f, 0.667f, 0.8f, 1.0f};
// Four FineTune settings; each gets its own freshly loaded plug-in in hostView, so no state leaks
// between them.
constexpr float kFineTunes[] = {0.0f, 1.0f / 3, 2.0f / 3, 1.0f};
// Beyond the announced parameters: the global settings, the editor's own indices, nothing.
constexpr int kLastIndexRead = 70;

// Nine significant digits tell any two floats apart, so a change in the last bit of a value shows
// up in the text.
std::string hex(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Writes every recorded callback with its opcode, index, value and opt, marking those sent during
// construction so they read apart from later ones.
void writeCallbacks(std::ostringstream& out, const host::VstPlugin& plugin) {
    for (const host::CallbackRecord& record : plugin.callbacks())
        out << "  callback " << record.opcode << " " << record.index << " " << record.value << " " << hex(record.opt)
            << (record.fromConstruction ? " (construction)" : "") << "\n";
}

// The ids line prints the AEffect fields directly. Everything else here is asked through dispatch,
// and each answer is written even when it is zero.
void writeIdentity(std::ostringstream& out, host::VstPlugin& plugin) {
    AEffect* effect = plugin.effect();
    out << "effect " << plugin.effectName() << " | " << plugin.vendorString() << " | " << plugin.productString()
        << "\n";
    out << "ids " << effect->uniqueID << " " << effect->version << " flags " << effect->flags << " params "
        << effect->numParams << " programs " << effect->numPrograms << " pins " << effect->numInputs << "/"
        << effect->numOutputs << "\n";
    out << "vendor version " << plugin.dispatch(effGetVendorVersion) << " vst " << plugin.dispatch(effGetVstVersion)
        << " category " << plugin.dispatch(effGetPlugCategory) << "\n";
    // Pins 0 to 2 are asked for, so the text also records the answer for any pin beyond the
    // announced ones.
    for (int pin = 0; pin < 3; ++pin) {
        VstPinProperties in{}, outPin{};
        const auto hasIn = plugin.dispatch(effGetInputProperties, pin, 0, &in);
        const auto hasOut = plugin.dispatch(effGetOutputProperties, pin, 0, &outPin);
        out << "pin " << pin << " " << hasIn << " '" << in.label << "' " << in.flags << " " << hasOut << " '"
            << outPin.label << "' " << outPin.flags << "\n";
    }
    for (const char* question : {"receiveVstTimeInfo", "plugAsChannelInsert", "plugAsSend", "bypass", "x"})
        out << "canDo " << question << " " << plugin.dispatch(effCanDo, 0, 0, const_cast<char*>(question)) << "\n";
    void* chunk = nullptr;
    out << "chunk " << plugin.dispatch(effGetChunk, 0, 0, &chunk) << "\n";
    out << "program " << plugin.dispatch(effGetProgram) << " '" << plugin.programName() << "'\n";
    for (int program = 0; program < 2; ++program) {
        // Prefilled with "?", so an unanswered query shows as '?' instead of an empty or stale
        // name.
        char name[64] = "?";
        const auto answered = plugin.dispatch(effGetProgramNameIndexed, program, 0, name);
        out << "program name " << program << " " << answered << " '" << name << "'\n";
    }
    // Each rate is set between suspend and resume. The plug-in stays at 192000 afterwards, the
    // rate at which the index lines that follow are read.
    for (const float rate : {22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f}) {
        plugin.suspend();
        plugin.setSampleRate(rate);
        plugin.resume();
        out << "latency at " << rate << " " << plugin.latency() << "\n";
    }
}

// One line per index: name, label, automatable answer and properties, with the property fields
// written only when the plug-in reports them, then the current value and display text.
void writeIndex(std::ostringstream& out, host::VstPlugin& plugin, int index) {
    VstParameterProperties properties{};
    const auto hasProperties = plugin.dispatch(effGetParameterProperties, index, 0, &properties);
    out << "index " << index << " '" << plugin.parameterName(index) << "' '" << plugin.parameterLabel(index)
        << "' automatable " << plugin.dispatch(effCanBeAutomated, index) << " properties " << hasProperties;
    if (hasProperties != 0)
        out << " " << properties.flags << " " << properties.minInteger << ".." << properties.maxInteger << " "
            << properties.stepInteger << "/" << properties.largeStepInteger;
    out << " now " << hex(plugin.getParameter(index)) << " '" << plugin.parameterDisplay(index) << "'\n";
}

// The first block reports a freshly constructed plug-in. Its scope ends before the loop, so that
// plug-in and its settings are gone before the next one loads.
std::string hostView(const Build& build) {
    std::ostringstream out;
    {
        TempSettings settings;
        auto plugin = loadPlugin({}, build.path);
        // The short text cannot match a stored view, so a failed load fails the comparison.
        if (plugin == nullptr) return "load failed";
        writeCallbacks(out, *plugin);
        plugin->clearCallbacks();
        writeIdentity(out, *plugin);
        for (int index = 0; index <= kLastIndexRead; ++index) writeIndex(out, *plugin, index);
    }
    // Fresh TempSettings and a fresh load per FineTune, so values written under one setting never
    // carry into the next.
    for (const float fine : kFineTunes) {
        TempSettings settings;
        auto plugin = loadPlugin({}, build.path);
        if (plugin == nullptr) return "load failed";
        plugin->setParameter(build.fineTune, fine);
        out << "FineTune " << hex(fine) << "\n";
        for (int index = 0; index <= kLastIndexRead; ++index) {
            // Skipped so that FineTune keeps the setting under test for every other index.
            if (index == build.fineTune) continue;
            for (const float value : kValues) {
                // Cleared before each set, so the callbacks listed under a value are only those
                // that set caused.
                plugin->clearCallbacks();
                plugin->setParameter(index, value);
                out << "  " << index << "=" << hex(value) << " -> " << hex(plugin->getParameter(index)) << " '"
                    << plugin->parameterDisplay(index) << "' program '" << plugin->programName() << "'\n";
                writeCallbacks(out, *plugin);
            }
        }
        // A final pass shows the state that the whole series of sets left behind.
        out << "after\n";
        for (int index = 0; index <= kLastIndexRead; ++index) writeIndex(out, *plugin, index);
    }
    return out.str();
}

class HostView : public ::testing::TestWithParam<Build> {};

TEST_P(HostView, IsTheStoredOne) {
    const Build& build = GetParam();
    const std::string view = hostView(build);
    const fs::path stored = fs::path(CALORVANE_SOURCE_DIR) / "tests/plugin/host_view" / (std::string(build.name) + ".txt");
    // With the variable set, the stored copy is rewritten first and then read back, so the
    // comparison that follows passes.
    if (std::getenv("CALORVANE_UPDATE_HOST_VIEW") != nullptr) {
        fs::create_directories(stored.parent_path());
        std::ofstream(stored, std::ios::binary) << view;
    }
    std::ifstream in(stored, std::ios::binary);
    // A missing stored copy reads as empty and fails the comparison.
    const std::string expected(std::istreambuf_iterator<char>(in), {});
    if (view != expected) {
        // The text actually read goes beside the build, named for it, so the two files can be
        // diffed directly.
        const fs::path seen = fs::path(CALORVANE_BUILD_DIR) / ("host-view-" + std::string(build.name) + ".txt");
        std::ofstream(seen, std::ios::binary) << view;
        FAIL() << "the host's view of " << build.name << " changed: diff " << stored << " " << seen;
    }
}

// One test case per entry in kBuilds, named by buildName.
INSTANTIATE_TEST_SUITE_P(Builds, HostView, ::testing::ValuesIn(kBuilds), buildName);

}  // namespace
