// calorvane-render: runs audio files through the effect plug-in the way a host does, with the
// plug-in's latency compensated so the output lines up with the input sample for sample.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <tuple>
#include <vector>

#include "effect/model/param_index.h"
#include "effect/presets/factory_presets.h"
#include "host/vst_host.h"
#include "platform/files.h"
#include "tools/common/name_suggestion.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_help.h"
#include "tools/render/audio_file.h"
#include "tools/render/loudness_meter.h"
#include "tools/render/output_format.h"
#include "tools/render/parameter_values.h"
#include "tools/render/preset_source.h"
#include "tools/render/render_options.h"
#include "tools/render/render_report.h"
#include "tools/render/resampler.h"
#include "tools/render/signal_statistics.h"

namespace {

constexpr std::size_t kBlockFrames = 512;
// Longer than a bass period, short enough to catch a compressed drum hit.
constexpr double kGainWindowSeconds = 0.05;

volatile std::sig_atomic_t interrupted = 0;
extern "C" void onInterrupt(int) { interrupted = 1; }

struct Failure {
    int code;
    std::string message;
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string findPlugin(const std::string& requested) {
    if (!requested.empty()) return requested;
    if (const char* fromEnvironment = std::getenv("CALORVANE_PLUGIN")) return fromEnvironment;
    if (platform::fileExists(CALORVANE_BUILT_PLUGIN)) return CALORVANE_BUILT_PLUGIN;
    const std::string installed = platform::userVstFolder() + "/KYT Calorvane2.so";
    const std::string classic = platform::userVstFolder() + "/KYT Calorvane.so";
    return platform::fileExists(installed) || !platform::fileExists(classic) ? installed : classic;
}

std::unique_ptr<host::VstPlugin> loadPlugin(const std::string& path, int sampleRate) {
    host::HostConfig config;
    config.blockSize = static_cast<VstIntPtr>(kBlockFrames);
    config.sampleRate = sampleRate;
    std::string error;
    auto plugin = host::VstPlugin::load(path, config, &error);
    if (plugin == nullptr) throw Failure{kExitFailure, "cannot load the plug-in: " + error};
    plugin->setRecording(false);
    const AEffect* effect = plugin->effect();
    if (effect->processReplacing == nullptr || effect->numInputs > 2 || effect->numOutputs > 2)
        throw Failure{kExitFailure, path + " is not a mono or stereo effect with 32-bit processing"};
    plugin->dispatch(effOpen);
    plugin->setSampleRate(static_cast<float>(sampleRate));
    plugin->setBlockSize(static_cast<VstInt32>(kBlockFrames));
    return plugin;
}

// The parameter table and the factory presets describe the layouts of the two builds; setting
// them on a plug-in that places its parameters elsewhere would quietly render something else.
// The layout the plug-in announces, or null.
const model::EffectVariant* knownLayout(host::VstPlugin& plugin) {
    for (const model::EffectVariant* variant : {&model::kMainVariant, &model::kClassicVariant}) {
        if (plugin.effect()->numParams != variant->numParams) continue;
        bool matches = true;
        for (VstInt32 index = 0; index < variant->numParams && matches; ++index)
            matches = hostNameMatches(index, plugin.parameterName(index), *variant);
        if (matches) return variant;
    }
    return nullptr;
}

struct EffectSetup {
    std::string presetName = "Current (the plug-in's defaults)";
    std::vector<ParameterSetting> applied;
};

double fineScaleOf(host::VstPlugin& plugin, const model::EffectVariant& layout) {
    const double percent = std::atof(plugin.parameterDisplay(model::hostIndexOf(layout, Param::FineTune)).c_str());
    return percent < 20 ? 0.125 : percent < 40 ? 0.25 : percent < 75 ? 0.5 : 1.0;
}

// Preset first, then --fat, then --set with FineTune ahead of the rest: it sets the dB ranges
// the other values are read in. Everything goes through setParameter, as a host's automation.
EffectSetup configure(host::VstPlugin& plugin, const RenderOptions& options) {
    EffectSetup setup;
    const bool changesParameters = !options.preset.empty() || !options.bank.empty() || options.fat ||
                                   !options.settings.empty();
    if (!changesParameters) return setup;
    const model::EffectVariant* layout = knownLayout(plugin);
    if (layout == nullptr)
        throw Failure{kExitUsage, plugin.effectName() + " places its parameters differently from KYT Calorvane2 " +
                                      "and KYT Calorvane; --preset, --bank, --fat and --set work only with those"};
    std::string error;
    std::optional<PresetRecord> preset;
    if (!options.preset.empty()) preset = presetFromArgument(options.preset, &error, *layout);
    if (!options.bank.empty()) preset = presetFromBank(options.bank, options.slot, &error, *layout);
    if ((!options.preset.empty() || !options.bank.empty()) && !preset) throw Failure{kExitUsage, error};
    if (preset) {
        setup.presetName = preset->name;
        // Older files carry fewer values: the rest stay as they are, as when the effect loads them.
        for (int index = 0; index < preset->valueCount; ++index)
            plugin.setParameter(index, preset->values[static_cast<std::size_t>(index)]);
        char name[32] = {};
        preset->name.copy(name, preset_file::kNameField);
        plugin.dispatch(effSetProgramName, 0, 0, name);
    }
    if (options.fat) {
        if (!model::hasParameter(*layout, Param::FAT))
            throw Failure{kExitUsage, plugin.effectName() + " has no oversampling: --fat does not apply"};
        plugin.setParameter(model::hostIndexOf(*layout, Param::FAT), 1);
    }

    std::vector<std::string> ordered;
    for (const std::string& text : options.settings)
        if (parameterIndexByName(text.substr(0, text.find('='))) == Param::FineTune) ordered.push_back(text);
    for (const std::string& text : options.settings)
        if (parameterIndexByName(text.substr(0, text.find('='))) != Param::FineTune) ordered.push_back(text);
    for (const std::string& text : ordered) {
        const auto setting = parseParameterSetting(text, fineScaleOf(plugin, *layout), &error, *layout);
        if (!setting) throw Failure{kExitUsage, error};
        plugin.setParameter(setting->index, setting->normalized);
        setup.applied.push_back(*setting);
    }
    return setup;
}

struct RenderResult {
    SignalLevels input, output;
    LevelReport inputLoudness, outputLoudness;
    double largestGainReductionDb = 0;
    std::size_t frames = 0;
    double pluginSeconds = 0;
};

void showProgress(std::size_t done, std::int64_t total, int* shownPercent) {
    if (total <= 0) return;
    const int percent = static_cast<int>(std::min<std::int64_t>(100, 100 * static_cast<std::int64_t>(done) / total));
    if (percent == *shownPercent) return;
    *shownPercent = percent;
    std::fprintf(stderr, "\r[%-40s] %3d%%", std::string(static_cast<std::size_t>(percent * 40 / 100), '#').c_str(),
                 percent);
}

LevelReport levelReport(const SignalLevels& levels, const LoudnessMeter& meter) {
    LevelReport report;
    report.samplePeak = levels.peak();
    report.rms = levels.rms();
    report.nonFiniteSamples = levels.nonFiniteSamples();
    report.truePeak = std::max(meter.truePeak(), levels.peak());
    report.integratedLufs = meter.integratedLufs();
    report.loudnessRangeLu = meter.loudnessRangeLu();
    return report;
}

// Streams the file through the plug-in block by block. The first `latency` output samples are
// dropped and the input is followed by `latency` samples of silence to flush the tail, so output
// sample n answers input sample n and both have the same length.
//
// With `outputRate` other than the input's, the effect's output is converted to it (after the
// gain reduction is measured, which compares input and output window by window) and written
// and measured at that rate.
template <typename Sample>
RenderResult render(host::VstPlugin& plugin, AudioReader& reader, AudioWriter& writer, bool progress,
                    int outputRate) {
    const int channels = reader.format().channels;
    const auto width = static_cast<std::size_t>(channels);
    const auto latency = static_cast<std::size_t>(std::max(0, plugin.latency()));
    RenderResult result;
    GainReductionMeter gainReduction(
        static_cast<std::size_t>(kGainWindowSeconds * reader.format().sampleRate));
    LoudnessMeter inputLoudness(channels, reader.format().sampleRate);
    LoudnessMeter outputLoudness(channels, outputRate);
    std::unique_ptr<Resampler> resampler;
    if (outputRate != reader.format().sampleRate)
        resampler = std::make_unique<Resampler>(channels, reader.format().sampleRate, outputRate);
    std::vector<double> converted;
    std::size_t framesToFile = 0;
    std::string error;
    // Writes, then measures the samples as the writer leaves them: as the file holds them.
    const auto emit = [&](double* samples, std::size_t frames) {
        if (frames > 0 && !writer.write(samples, frames, &error)) throw Failure{kExitFailure, error};
        result.output.add(samples, frames, channels);
        outputLoudness.add(samples, frames);
        framesToFile += frames;
    };

    std::vector<double> fileIn(kBlockFrames * width), fileOut(kBlockFrames * width);
    std::vector<Sample> inL(kBlockFrames), inR(kBlockFrames), outL(kBlockFrames), outR(kBlockFrames);
    Sample* inputs[2] = {inL.data(), inR.data()};
    Sample* outputs[2] = {outL.data(), outR.data()};
    std::size_t framesRead = 0, framesWritten = 0, framesProcessed = 0;
    bool inputEnded = false;
    int shownPercent = -1;

    while (!inputEnded || framesWritten < framesRead) {
        if (interrupted) throw Failure{kExitFailure, "interrupted; nothing written"};
        std::size_t got = 0;
        if (!inputEnded) {
            if (!reader.read(fileIn.data(), kBlockFrames, &got, &error)) throw Failure{kExitFailure, error};
            inputEnded = got < kBlockFrames;
            result.input.add(fileIn.data(), got, channels);
            inputLoudness.add(fileIn.data(), got);
            gainReduction.addInput(fileIn.data(), got, channels);
            framesRead += got;
        }
        for (std::size_t i = 0; i < kBlockFrames; ++i) {
            const bool present = i < got;
            inL[i] = static_cast<Sample>(present ? fileIn[i * width] : 0.0);
            inR[i] = static_cast<Sample>(present ? fileIn[i * width + width - 1] : 0.0);  // mono feeds both
        }
        const Clock::time_point before = Clock::now();
        if constexpr (sizeof(Sample) == sizeof(float))
            plugin.process(inputs, outputs, static_cast<VstInt32>(kBlockFrames));
        else
            plugin.processDouble(inputs, outputs, static_cast<VstInt32>(kBlockFrames));
        result.pluginSeconds += secondsSince(before);

        // This block holds output samples framesProcessed - latency onwards.
        const std::size_t first = std::max(framesProcessed, latency);
        const std::size_t end = std::min(framesProcessed + kBlockFrames, framesRead + latency);
        std::size_t count = 0;
        for (std::size_t position = first; position < end; ++position, ++count) {
            const std::size_t i = position - framesProcessed;
            fileOut[count * width] = static_cast<double>(outL[i]);
            if (channels == 2) fileOut[count * width + 1] = static_cast<double>(outR[i]);
        }
        framesProcessed += kBlockFrames;
        for (std::size_t i = 0; i < count * width; ++i)
            if (!std::isfinite(fileOut[i]))
                throw Failure{kExitFailure, "the effect produced samples that are not numbers; nothing written"};
        if (resampler) {
            gainReduction.addOutput(fileOut.data(), count, channels);
            resampler->process(fileOut.data(), count, &converted);
            emit(converted.data(), converted.size() / width);
        } else {
            emit(fileOut.data(), count);
            gainReduction.addOutput(fileOut.data(), count, channels);
        }
        framesWritten += count;
        if (progress) showProgress(framesWritten, reader.announcedFrames(), &shownPercent);
    }
    if (resampler) {
        resampler->flush(&converted);
        emit(converted.data(), converted.size() / width);
    }
    if (progress) std::fprintf(stderr, "\n");
    result.frames = framesToFile;
    result.largestGainReductionDb = gainReduction.largestReductionDb();
    result.inputLoudness = levelReport(result.input, inputLoudness);
    result.outputLoudness = levelReport(result.output, outputLoudness);
    return result;
}

// The loudness target and true-peak ceiling: the gain in dB that brings `effect` to the target,
// held back where it would take the true peak over the ceiling; alone, the ceiling only turns
// down. Fills `delivery`.
void chooseGain(const RenderOptions& options, const LevelReport& effect, LoudnessDelivery* delivery) {
    delivery->asked = true;
    delivery->effect = effect;
    delivery->hasTarget = options.targetLufs.has_value();
    delivery->hasCeiling = options.maxTruePeakDb.has_value();
    delivery->targetLufs = options.targetLufs.value_or(0);
    delivery->maxTruePeakDb = options.maxTruePeakDb.value_or(0);
    double gainDb = 0;
    // Silence has no loudness to bring anywhere.
    if (options.targetLufs && std::isfinite(effect.integratedLufs)) gainDb = *options.targetLufs - effect.integratedLufs;
    const double peakDb = decibelsOf(effect.truePeak);
    if (options.maxTruePeakDb && std::isfinite(peakDb) && peakDb + gainDb > *options.maxTruePeakDb)
        gainDb = *options.maxTruePeakDb - peakDb;
    delivery->gainDb = gainDb;
    if (options.targetLufs && std::isfinite(effect.integratedLufs))
        delivery->shortfallLu = std::max(0.0, *options.targetLufs - (effect.integratedLufs + gainDb));
}

// The second pass of a delivery: the effect's output, scaled, into the final file, measured as
// the file holds it.
LevelReport applyGain(AudioReader& effectOutput, AudioWriter& writer, double gainDb) {
    const int channels = effectOutput.format().channels;
    const double gain = std::pow(10.0, gainDb / 20);
    std::vector<double> block(kBlockFrames * static_cast<std::size_t>(channels));
    SignalLevels levels;
    LoudnessMeter loudness(channels, effectOutput.format().sampleRate);
    std::string error;
    for (;;) {
        if (interrupted) throw Failure{kExitFailure, "interrupted; nothing written"};
        std::size_t got = 0;
        if (!effectOutput.read(block.data(), kBlockFrames, &got, &error)) throw Failure{kExitFailure, error};
        for (std::size_t i = 0; i < got * static_cast<std::size_t>(channels); ++i) block[i] *= gain;
        if (got > 0 && !writer.write(block.data(), got, &error)) throw Failure{kExitFailure, error};
        levels.add(block.data(), got, channels);
        loudness.add(block.data(), got);
        if (got < kBlockFrames) break;
    }
    return levelReport(levels, loudness);
}

// Removes a file when it goes out of scope.
struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() {
        if (!path.empty()) platform::removeFile(path);
    }
};

int listPresets(bool json) {
    if (json) {
        std::printf("[");
        for (int slot = 0; slot < kPresetSlotCount; ++slot)
            std::printf("%s\n  {\"slot\": %d, \"name\": %s}", slot == 0 ? "" : ",", slot,
                        jsonString(factoryPresetName(slot)).c_str());
        std::printf("\n]\n");
        return 0;
    }
    for (int slot = 0; slot < kPresetSlotCount; ++slot) std::printf("%3d  %s\n", slot, factoryPresetName(slot));
    return 0;
}

std::string fourCharacters(VstInt32 code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<std::uint32_t>(code) >> shift) & 0xff);
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

int listParams(const RenderOptions& options, const std::string& pluginPath) {
    constexpr int kListingRate = 44100;
    auto plugin = loadPlugin(pluginPath, kListingRate);
    const EffectSetup setup = configure(*plugin, options);
    plugin->resume();
    const AEffect* effect = plugin->effect();
    std::printf("Effect:    %s\nVendor:    %s\nProduct:   %s\nVersion:   %ld\nUnique id: %s\n",
                plugin->effectName().c_str(), plugin->vendorString().c_str(), plugin->productString().c_str(),
                static_cast<long>(plugin->dispatch(effGetVendorVersion)), fourCharacters(effect->uniqueID).c_str());
    std::printf("Latency:   %d samples at %d Hz\nInputs/outputs: %d/%d   Program: %s\n\n", plugin->latency(),
                kListingRate, effect->numInputs, effect->numOutputs, plugin->programName().c_str());
    if (!setup.applied.empty() || setup.presetName.rfind("Current (", 0) != 0)
        std::printf("After the preset and settings given:\n");
    std::printf("%5s  %-14s %-14s %-8s %s\n", "index", "name", "display", "label", "value");
    const model::EffectVariant* layout = knownLayout(*plugin);
    for (VstInt32 index = 0; index < effect->numParams; ++index) {
        // A parameter the host sees without a name ("-") still has one for --set.
        const std::string setName = layout != nullptr ? setNameAt(index, *layout) : "";
        const bool namedOtherwise = !setName.empty() && !sameName(setName, plugin->parameterName(index));
        std::printf("%5d  %-14s %-14s %-8s %.4f%s\n", index, ("\"" + plugin->parameterName(index) + "\"").c_str(),
                    ("\"" + plugin->parameterDisplay(index) + "\"").c_str(),
                    ("\"" + plugin->parameterLabel(index) + "\"").c_str(),
                    static_cast<double>(plugin->getParameter(index)),
                    namedOtherwise ? ("   (--set " + setName + ")").c_str() : "");
    }
    if (layout != nullptr) {
        std::printf("\n--set accepts:\n");
        for (const std::string& line : acceptedParameters(*layout)) std::printf("  %s\n", line.c_str());
    }
    return 0;
}

// The settings a render would use, checked before any audio is touched (an unknown preset or
// setting fails once, not once per file of a batch), as a preset record for --save-preset.
struct ResolvedSettings {
    PresetRecord record;
    preset_file::FileLayout layout{model::kMainVariant.numParams};  // the plug-in's record length
};

ResolvedSettings resolveSettings(const RenderOptions& options, const std::string& pluginPath) {
    constexpr int kSettingsRate = 44100;
    auto plugin = loadPlugin(pluginPath, kSettingsRate);
    configure(*plugin, options);
    ResolvedSettings resolved;
    PresetRecord& record = resolved.record;
    if (options.savePreset.empty()) return resolved;
    const model::EffectVariant* layout = knownLayout(*plugin);
    if (layout == nullptr)
        throw Failure{kExitUsage, "--save-preset writes KYT Calorvane2 and KYT Calorvane presets; " +
                                      plugin->effectName() + " places its parameters differently"};
    resolved.layout = preset_file::FileLayout{layout->numParams};
    // Named after the file, as the plug-in's preset bar will show it.
    std::string name = options.savePreset.substr(options.savePreset.find_last_of('/') + 1);
    name = name.substr(0, name.size() - 4);
    record.name = name.substr(0, preset_file::kNameField);
    for (int index = 0; index < Param::PresetCount; ++index)
        record.values[static_cast<std::size_t>(index)] = plugin->getParameter(index);
    return resolved;
}

void savePreset(const OutputFile& output, const ResolvedSettings& resolved) {
    std::string error;
    if (!output.write(preset_file::serializePreset(resolved.record, resolved.layout), &error))
        throw Failure{kExitFailure, error};
}

// Every file the run reads: none of them may be written.
OutputRules outputRules(const RenderOptions& options) {
    OutputRules rules;
    rules.overwrite = options.overwrite;
    rules.inputs = options.inputs;
    if (!options.bank.empty()) rules.inputs.push_back(options.bank);
    if (!options.preset.empty() && platform::fileExists(options.preset)) rules.inputs.push_back(options.preset);
    return rules;
}

OutputFile checkedOutput(const std::string& path, const OutputRules& rules) {
    std::string error;
    const auto output = checkOutput(path, rules, &error);
    if (!output) throw Failure{kExitUsage, error};
    return *output;
}

// Renders one file. Every refusal (output type, input, settings) comes before the output is
// created, and a failure after that leaves nothing behind.
FileReport renderFile(const RenderOptions& options, const std::string& input, const OutputFile& target,
                      const std::string& pluginPath, bool progressBar) {
    FileReport report;
    const std::string& output = target.given;
    report.input = input;
    report.output = output == "-" ? "(standard output)" : output;
    std::string error;
    // A device or pipe named without an extension gets WAV, as standard output does.
    const bool plainName = output.find('.', output.find_last_of('/') + 1) == std::string::npos;
    const std::string typeName = target.streamed() && plainName ? "-" : output;
    if (!containerForPath(typeName, &error)) throw Failure{kExitUsage, error};
    // A reader that goes away must give an error here, not kill the process before it has
    // removed its temporary file.
    if (target.streamed()) std::signal(SIGPIPE, SIG_IGN);
    const auto reader = AudioReader::open(input, &error);
    if (!reader) throw Failure{kExitUsage, error};
    if (!reader->warning().empty()) report.warnings.push_back(reader->warning());
    AudioFormat outputFormat = reader->format();
    outputFormat.sampleRate = options.rate > 0 ? options.rate : reader->format().sampleRate;
    const auto format = outputFormatFor(typeName, reader->format().format, options.width, outputFormat.sampleRate,
                                        reader->format().channels, &error);
    if (!format) throw Failure{kExitUsage, error};
    outputFormat.format = *format;

    auto plugin = loadPlugin(pluginPath, reader->format().sampleRate);
    if (options.useDouble && ((plugin->effect()->flags & effFlagsCanDoubleReplacing) == 0 ||
                              plugin->effect()->processDoubleReplacing == nullptr))
        throw Failure{kExitUsage, plugin->effectName() + " has no 64-bit processing; render without --double"};
    const EffectSetup setup = configure(*plugin, options);
    plugin->resume();

    // Created last: every usage error above leaves no trace on disk.
    const auto writer = AudioWriter::create(target, outputFormat, options.dither, &error, &reader->metadata());
    if (!writer) throw Failure{kExitUsage, error};

    const bool progress = progressBar && !options.quiet && platform::isTerminal(2);
    const Clock::time_point start = Clock::now();
    const auto renderInto = [&](AudioWriter& into) {
        return options.useDouble ? render<double>(*plugin, *reader, into, progress, outputFormat.sampleRate)
                                 : render<float>(*plugin, *reader, into, progress, outputFormat.sampleRate);
    };
    RenderResult result;
    if (!options.targetLufs && !options.maxTruePeakDb) {
        result = renderInto(*writer);
    } else {
        // The gain depends on the whole output: the effect's output is kept whole in 64-bit
        // float, measured, then scaled into the file.
        OutputFile effectFile;
        effectFile.given = effectFile.path =
            platform::temporaryNameBeside(platform::temporaryFolder() + "/calorvane-effect.w64");
        RemovedAtEnd removeEffectFile{effectFile.path};
        const AudioFormat effectFormat{reader->format().channels, outputFormat.sampleRate,
                                       SF_FORMAT_W64 | SF_FORMAT_DOUBLE};
        const auto effectWriter = AudioWriter::create(effectFile, effectFormat, false, &error);
        if (!effectWriter) throw Failure{kExitFailure, error};
        result = renderInto(*effectWriter);
        if (!effectWriter->commit(&error)) throw Failure{kExitFailure, error};
        chooseGain(options, result.outputLoudness, &report.delivery);
        const auto effectOutput = AudioReader::open(effectFile.path, &error);
        if (!effectOutput) throw Failure{kExitFailure, error};
        result.outputLoudness = applyGain(*effectOutput, *writer, report.delivery.gainDb);
    }
    if (!writer->commit(&error)) throw Failure{kExitFailure, error};

    report.rendered = true;
    report.wallSeconds = secondsSince(start);
    report.pluginSeconds = result.pluginSeconds;
    report.format = describeFormat(outputFormat.format);
    report.sampleRate = outputFormat.sampleRate;
    report.channels = reader->format().channels;
    report.frames = result.frames;
    report.presetName = setup.presetName;
    report.fat = options.fat;
    for (const ParameterSetting& setting : setup.applied) report.settings.push_back(setting.text);
    report.in = result.inputLoudness;
    report.out = result.outputLoudness;
    report.largestGainReductionDb = result.largestGainReductionDb;
    report.latencySamples = plugin->latency();
    return report;
}

std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// DIR/NAME for every input, NAME being the input's file name with --output-type's extension.
std::vector<OutputFile> batchOutputs(const RenderOptions& options, const OutputRules& rules) {
    if (!platform::fileExists(options.outputDirectory + "/."))
        throw Failure{kExitUsage, "--output-dir " + options.outputDirectory + " is not a folder"};
    std::vector<OutputFile> outputs;
    for (const std::string& input : options.inputs) {
        std::string name = fileNameOf(input);
        if (!options.outputType.empty()) {
            const auto dot = name.find_last_of('.');
            name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "." + options.outputType;
        }
        std::string output = options.outputDirectory + "/" + name;
        std::string error;
        if (!containerForPath(output, &error)) throw Failure{kExitUsage, error};
        if (platform::sameFile(input, output))
            throw Failure{kExitUsage, input + " would be written over itself; choose another --output-dir"};
        const OutputFile checked = checkedOutput(output, rules);
        for (std::size_t i = 0; i < outputs.size(); ++i)
            if (sameDestination(outputs[i], checked))
                throw Failure{kExitUsage, options.inputs[i] + " and " + input + " would both be written to " + output +
                                              "; nothing rendered"};
        outputs.push_back(checked);
    }
    return outputs;
}

FileReport renderOneOfBatch(const RenderOptions& options, std::size_t index, const std::vector<OutputFile>& outputs,
                            const std::string& pluginPath, bool progressBar) {
    FileReport report;
    try {
        return renderFile(options, options.inputs[index], outputs[index], pluginPath, progressBar);
    } catch (const Failure& failure) {
        report.exitCode = failure.code;
        report.error = failure.message;
    } catch (const std::exception& exception) {
        report.exitCode = kExitFailure;
        report.error = exception.what();
    }
    report.input = options.inputs[index];
    report.output = outputs[index].given;
    return report;
}

// Every file of a batch, `--jobs` at a time, each in its own plug-in instance. Lines are printed
// in the order of the inputs as soon as a file and all before it are done; with several jobs a
// single line on standard error counts the files instead of a bar per file. After Ctrl-C no new
// file starts and only the files that were started are reported.
std::vector<FileReport> renderBatch(const RenderOptions& options, const std::vector<OutputFile>& outputs,
                                    const std::string& pluginPath) {
    const std::size_t count = options.inputs.size();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t jobs = std::min<std::size_t>(count, options.jobs > 0 ? static_cast<std::size_t>(options.jobs) : cores);
    const bool counting = jobs > 1 && !options.quiet && !options.json && platform::isTerminal(2);
    std::vector<std::optional<FileReport>> done(count);
    std::mutex mutex;
    std::size_t next = 0, printed = 0, finished = 0;
    const auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (next >= count || interrupted) return;
                index = next++;
            }
            FileReport report = renderOneOfBatch(options, index, outputs, pluginPath, jobs == 1);
            const std::lock_guard<std::mutex> lock(mutex);
            done[index] = std::move(report);
            ++finished;
            if (counting) std::fprintf(stderr, "\r%*s\r", 40, "");
            for (; printed < count && done[printed]; ++printed)
                if (!options.json && (!options.quiet || !done[printed]->rendered)) {
                    printBatchLine(done[printed]->rendered ? stdout : stderr, *done[printed]);
                    std::fflush(stdout);  // the lines on standard error stay in their place
                }
            if (counting && finished < count) std::fprintf(stderr, "%zu of %zu files done", finished, count);
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t job = 1; job < jobs; ++job) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    // After Ctrl-C: the lines of files that ended after a gap.
    std::vector<FileReport> reports;
    for (std::size_t index = 0; index < count; ++index) {
        if (!done[index]) continue;
        if (index >= printed && !options.json && (!options.quiet || !done[index]->rendered))
            printBatchLine(done[index]->rendered ? stdout : stderr, *done[index]);
        reports.push_back(std::move(*done[index]));
    }
    return reports;
}

int run(const RenderOptions& options) {
    if (options.listPresets) return listPresets(options.json);
    const std::string pluginPath = findPlugin(options.plugin);
    if (options.listParams) return listParams(options, pluginPath);

    if (!options.savePreset.empty() &&
        (options.savePreset.size() < 5 || !sameName(options.savePreset.substr(options.savePreset.size() - 4), ".kyt")))
        throw Failure{kExitUsage, "--save-preset writes a .kyt file, not " + options.savePreset};
    const bool batch = !options.outputDirectory.empty();
    const OutputRules rules = outputRules(options);
    std::vector<OutputFile> outputs;
    if (batch)
        outputs = batchOutputs(options, rules);
    else if (!options.inputs.empty())
        outputs.push_back(checkedOutput(options.output, rules));
    const bool saving = !options.savePreset.empty();
    std::optional<OutputFile> presetOutput;
    if (saving) {
        OutputRules presetRules = rules;
        presetRules.extensions = {"kyt"};
        presetOutput = checkedOutput(options.savePreset, presetRules);
        for (const OutputFile& output : outputs)
            if (sameDestination(output, *presetOutput))
                throw Failure{kExitUsage, "--save-preset " + options.savePreset + " is also the audio output"};
    }
    const ResolvedSettings resolved = batch || saving ? resolveSettings(options, pluginPath) : ResolvedSettings{};
    if (options.inputs.empty()) {  // only the preset was asked for
        savePreset(*presetOutput, resolved);
        return kExitSuccess;
    }

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    if (!batch) {
        const FileReport report = renderFile(options, options.inputs.front(), outputs.front(), pluginPath, true);
        if (saving) savePreset(*presetOutput, resolved);
        // With the audio on standard output, everything else goes to standard error.
        std::FILE* stream = options.output == "-" ? stderr : stdout;
        if (options.json)
            std::fprintf(stream, "%s\n", reportJson(report).c_str());
        else if (!options.quiet)
            printSummary(stream, report);
        return kExitSuccess;
    }

    const Clock::time_point start = Clock::now();
    const std::vector<FileReport> reports = renderBatch(options, outputs, pluginPath);
    // Written for the files that went well; when none did, there is nothing to reproduce.
    const bool anyRendered = std::any_of(reports.begin(), reports.end(), [](const auto& r) { return r.rendered; });
    if (saving && anyRendered) savePreset(*presetOutput, resolved);
    if (options.json)
        std::printf("%s\n", batchJson(reports).c_str());
    else if (!options.quiet)
        printBatchTotal(stdout, reports, secondsSince(start));
    for (const FileReport& report : reports)
        if (!report.rendered) return kExitFailure;
    return interrupted ? kExitFailure : kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string help = renderHelp();
    if (const auto answered = answerHelpOrVersion(argc, argv, "calorvane-render", help.c_str())) return *answered;
    std::string error;
    const auto options = parseRenderOptions(argc, argv, &error);
    // With --json a script reads the error where it reads the summary: standard output, unless
    // the audio goes there.
    const bool json = wantsJson(argc, argv);
    bool audioOnStandardOutput = options && options->output == "-";
    if (!options)  // unparsed: the output is the last "-" that could be one
        for (int i = 2; i < argc; ++i) audioOnStandardOutput |= std::string(argv[i]) == "-";
    const auto fail = [&](const std::string& message, int code) {
        std::fprintf(stderr, "calorvane-render: %s\n", message.c_str());
        if (json) {
            std::FILE* stream = audioOnStandardOutput ? stderr : stdout;
            std::fprintf(stream, "%s\n", errorJson(message, code).c_str());
        }
        return code;
    };
    if (!options) {
        if (!json)
            std::fprintf(stderr, "calorvane-render: %s\nusage: calorvane-render IN OUT [options]   (--help lists them)\n",
                         error.c_str());
        return json ? fail(error, kExitUsage) : kExitUsage;
    }
    try {
        return run(*options);
    } catch (const Failure& failure) {
        return fail(failure.message, failure.code);
    } catch (const std::exception& exception) {
        return fail(exception.what(), kExitFailure);
    }
}
