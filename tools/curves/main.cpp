// calorvane-curves: draws what the controls do to the sound, measured through the built plug-in
// the way a host runs it, so the pictures are the effect's own arithmetic and never drift from
// it: the static gain curve for several Knee and Drive settings, and how the gain recovers after
// a loud passage for Speed, Release, Long and Auto. Writes SVG files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "host/vst_host.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_help.h"
#include "tools/render/parameter_values.h"

namespace {

// Printed unchanged by `answerHelpOrVersion` for --help or -h.
constexpr const char* kHelp =
    "calorvane-curves: measures what the controls do, through the built plug-in, and draws it as\n"
    "SVG pictures: the gain curve for several Knee and Drive settings (knee.svg, drive.svg) and\n"
    "how the gain recovers after a loud passage for Speed, Release, Long and Auto (release.svg,\n"
    "release-modes.svg).\n"
    "\n"
    "usage: calorvane-curves OUTPUT_FOLDER [--plugin PATH] [--overwrite]\n"
    "       calorvane-curves --help | --version\n"
    "\n"
    "  --plugin PATH    the plug-in to measure (default: the one built beside this tool)\n"
    "  -y, --overwrite  replace pictures that exist\n"
    "\n"
    "Exit codes: 0 done; 1 the plug-in failed or a picture could not be written; 2 the command\n"
    "line is wrong.\n"
    "\n"
    "Examples:\n"
    "  calorvane-curves docs/images --overwrite\n"
    "  calorvane-curves /tmp/pictures --plugin ~/.vst/KYT\\ Calorvane2.so\n";

// Every signal, block and time conversion below assumes this rate. For example kRate / 1000 is 48
// samples: one millisecond, and one period of a 1 kHz sine.
constexpr int kRate = 48000;
constexpr int kBlock = 256;

// Thrown anywhere below and caught in `main`, where `code` becomes the exit status: 1 when the
// plug-in or a write fails, 2 for a bad setting or a refused output.
struct Failure {
    int code;
    std::string message;
};

// One instance of the plug-in, reset to the same settings before every measurement.
class Bench {
public:
    // The parameter values are captured once, right after the plug-in is opened and set up, so
    // every later `configure` returns to the same starting state.
    explicit Bench(const std::string& path) {
        host::HostConfig config;
        config.blockSize = kBlock;
        config.sampleRate = kRate;
        std::string error;
        plugin = host::VstPlugin::load(path, config, &error);
        // A plug-in that cannot be loaded is a failure of the work, hence code 1.
        if (!plugin) throw Failure{1, "cannot load the plug-in: " + error};
        plugin->setRecording(false);
        plugin->dispatch(effOpen);
        plugin->setSampleRate(kRate);
        plugin->setBlockSize(kBlock);
        for (int index = 0; index < plugin->effect()->numParams; ++index)
            defaults.push_back(plugin->getParameter(index));
    }

    // The plug-in's start values, then NAME=VALUE settings in the units --set takes.
    void configure(const std::vector<std::string>& settings) {
        // The order matters: suspend, reset every parameter to its captured default, apply the
        // settings in order, then resume. A measurement therefore never inherits a setting from
        // the one before it, and a later setting for the same parameter overrides an earlier one.
        plugin->suspend();
        for (std::size_t index = 0; index < defaults.size(); ++index)
            plugin->setParameter(static_cast<VstInt32>(index), defaults[index]);
        for (const std::string& text : settings) {
            std::string error;
            const auto setting = parseParameterSetting(text, 1.0, &error);
            // A setting that does not parse is a command-line style error, code 2.
            if (!setting) throw Failure{2, error};
            plugin->setParameter(setting->index, setting->normalized);
        }
        plugin->resume();
    }

    // The plug-in's output for `input` (the same in both channels), latency removed.
    std::vector<double> run(const std::vector<double>& input) {
        // A negative reported latency is treated as none.
        const auto latency = static_cast<std::size_t>(std::max(0, plugin->latency()));
        std::vector<double> output;
        output.reserve(input.size());
        std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
        float* inputs[2] = {inL.data(), inR.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        // Blocks keep running until enough output remains after the latency is dropped. With a
        // latency of 64 and 1000 input samples, 1064 frames are needed, which is five blocks of
        // 256.
        for (std::size_t start = 0; output.size() < input.size(); start += kBlock) {
            for (std::size_t i = 0; i < kBlock; ++i) {
                const std::size_t n = start + i;
                // The same mono sample goes to both channels. Past the end of `input`, zeros are
                // fed in so the delayed tail comes out.
                inL[i] = inR[i] = n < input.size() ? static_cast<float>(input[n]) : 0.0f;
            }
            plugin->process(inputs, outputs, kBlock);
            for (std::size_t i = 0; i < kBlock && output.size() < input.size(); ++i)
                if (start + i >= latency) output.push_back(outL[i]);
        }
        return output;
    }

private:
    std::unique_ptr<host::VstPlugin> plugin;
    std::vector<float> defaults;
};

std::vector<double> sine(double levelDb, std::size_t frames, double hz = 1000) {
    std::vector<double> samples(frames);
    // The level is converted to a linear peak: 0 dBFS gives 1.0, and -36 dBFS gives about 0.0158.
    const double amplitude = std::pow(10.0, levelDb / 20);
    for (std::size_t n = 0; n < frames; ++n)
        samples[n] =
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / kRate);
    return samples;
}

// The range stops at the end of `samples`. An empty range or pure silence reads -180 dB, because
// the 1e-9 floor keeps log10 away from zero.
double peakDb(const std::vector<double>& samples, std::size_t from, std::size_t to) {
    double peak = 0;
    for (std::size_t n = from; n < to && n < samples.size(); ++n)
        peak = std::max(peak, std::fabs(samples[n]));
    return 20 * std::log10(std::max(peak, 1e-9));
}

struct Curve {
    std::string label;
    std::vector<double> x, y;
};

// The steady output peak of a 1 kHz sine against its input peak, -36 to +6 dBFS.
Curve gainCurve(Bench& bench, const std::string& label, const std::vector<std::string>& settings) {
    // Levels run from -36 to +6 dBFS in 1 dB steps, which gives 43 points. The 0.01 margin lets +6
    // in even if the sum drifts.
    Curve curve{label, {}, {}};
    bench.configure(settings);
    for (double level = -36; level <= 6.01; level += 1) {
        // Half a second settles every detector; the last 100 ms are read.
        const std::vector<double> out = bench.run(sine(level, kRate / 2));
        curve.x.push_back(level);
        // `run` returns exactly as many samples as it was given, 24000 here, so the window covers
        // the last 4800 samples.
        curve.y.push_back(peakDb(out, out.size() - kRate / 10, out.size()));
    }
    return curve;
}

// Gain in dB relative to the settled gain, every millisecond for `seconds` after `loudSeconds` of
// a 0 dBFS sine give way to the same sine at -30 dBFS: how far the gain is still held down.
Curve recovery(Bench& bench, const std::string& label, const std::vector<std::string>& settings,
               double seconds, double loudSeconds = 0.5) {
    Curve curve{label, {}, {}};
    bench.configure(settings);
    // With loudSeconds 0.5 and seconds 0.3, loud is 24000 samples and quiet is 38400. The extra
    // half second puts the settled reading past the plotted span.
    const auto loud = static_cast<std::size_t>(loudSeconds * kRate);
    const auto quiet = static_cast<std::size_t>((seconds + 0.5) * kRate);
    std::vector<double> input = sine(0, loud + quiet);
    // A factor of 10^(-30/20), about 0.0316, turns the rest of the 0 dBFS sine into -30 dBFS.
    for (std::size_t n = loud; n < input.size(); ++n) input[n] *= std::pow(10.0, -30.0 / 20);
    const std::vector<double> out = bench.run(input);
    // This is the gain once fully recovered, so y is 0 when recovery is complete and negative
    // while the gain is still held down.
    const double settled = peakDb(out, out.size() - kRate / 10, out.size());
    const std::size_t step = kRate / 1000;
    // A window of one period of the sine.
    for (std::size_t start = loud;
         start + kRate / 1000 <= loud + static_cast<std::size_t>(seconds * kRate); start += step) {
        curve.x.push_back(static_cast<double>(start - loud) * 1000 / kRate);
        curve.y.push_back(peakDb(out, start, start + kRate / 1000) - settled);
    }
    return curve;
}

// A line chart: axes with a grid and labels, one polyline per curve, a legend.
std::string chart(const std::string& title, const std::string& xLabel, const std::string& yLabel,
                  double x0, double x1, double xStep, double y0, double y1, double yStep,
                  const std::vector<Curve>& curves, bool diagonal) {
    // The plot area is 410 by 330 pixels, with the right margin reserved for the legend.
    constexpr double width = 680, height = 420, left = 60, right = 210, top = 40, bottom = 50;
    const double plotWidth = width - left - right, plotHeight = height - top - bottom;
    // `px` maps x0 to pixel 60 and x1 to 470. `py` puts y1 at the top and clamps values outside
    // y0..y1 onto the frame.
    const auto px = [&](double x) { return left + (x - x0) / (x1 - x0) * plotWidth; };
    const auto py = [&](double y) {
        return top + (y1 - std::clamp(y, y0, y1)) / (y1 - y0) * plotHeight;
    };
    // Colours repeat once there are more than six curves.
    const char* colours[] = {"#c0392b", "#2471a3", "#1e8449", "#b7950b", "#7d3c98", "#5d6d7e"};
    char buffer[256];
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"680\" height=\"420\" "
        "font-family=\"Liberation Sans, Arial, sans-serif\" font-size=\"12\">\n"
        "<rect width=\"680\" height=\"420\" fill=\"#fbf8f1\"/>\n";
    std::snprintf(buffer, sizeof buffer,
                  "<text x=\"%g\" y=\"24\" font-size=\"15\" font-weight=\"bold\">", left);
    svg += buffer + title + "</text>\n";
    // The 1e-9 tolerance makes sure the last grid line, at x1, is drawn even after floating-point
    // steps add up.
    for (double x = x0; x <= x1 + 1e-9; x += xStep) {
        std::snprintf(buffer, sizeof buffer,
                      "<line x1=\"%.1f\" y1=\"%g\" x2=\"%.1f\" y2=\"%g\" stroke=\"#ddd\"/>"
                      "<text x=\"%.1f\" y=\"%g\" text-anchor=\"middle\">%g</text>\n",
                      px(x), top, px(x), top + plotHeight, px(x), top + plotHeight + 16, x);
        svg += buffer;
    }
    for (double y = y0; y <= y1 + 1e-9; y += yStep) {
        std::snprintf(buffer, sizeof buffer,
                      "<line x1=\"%g\" y1=\"%.1f\" x2=\"%g\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                      "<text x=\"%g\" y=\"%.1f\" text-anchor=\"end\">%g</text>\n",
                      left, py(y), left + plotWidth, py(y), left - 6, py(y) + 4, y);
        svg += buffer;
    }
    std::snprintf(
        buffer, sizeof buffer,
        "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"none\" stroke=\"#555\"/>\n"
        "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">",
        left, top, plotWidth, plotHeight, left + plotWidth / 2, height - 12);
    svg += buffer + xLabel + "</text>\n";
    std::snprintf(buffer, sizeof buffer,
                  "<text transform=\"translate(16 %g) rotate(-90)\" text-anchor=\"middle\">",
                  top + plotHeight / 2);
    svg += buffer + yLabel + "</text>\n";
    // A dashed line for output equal to input over the range both axes share. With -36..6 on both
    // axes it runs from (-36, -36) to (6, 6).
    if (diagonal) {  // what leaves unchanged
        std::snprintf(buffer, sizeof buffer,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#999\" "
                      "stroke-dasharray=\"4 4\"/>\n",
                      px(std::max(x0, y0)), py(std::max(x0, y0)), px(std::min(x1, y1)),
                      py(std::min(x1, y1)));
        svg += buffer;
    }
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const char* colour = colours[c % std::size(colours)];
        svg += std::string("<polyline fill=\"none\" stroke-width=\"2\" stroke=\"") + colour +
               "\" points=\"";
        // Points stop at the first x beyond x1. A release curve measured to 299 ms is cut off at
        // 150 ms on a 0..150 chart.
        for (std::size_t i = 0; i < curves[c].x.size() && curves[c].x[i] <= x1; ++i) {
            std::snprintf(buffer, sizeof buffer, "%s%.1f,%.1f", i == 0 ? "" : " ",
                          px(curves[c].x[i]), py(curves[c].y[i]));
            svg += buffer;
        }
        svg += "\"/>\n";
        // Legend rows sit 20 pixels apart from y 50 down, with the swatch at x 482..504 and the
        // label from x 510.
        const double legendY = top + 10 + 20 * static_cast<double>(c);
        std::snprintf(
            buffer, sizeof buffer,
            "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"3\"/>"
            "<text x=\"%g\" y=\"%g\">",
            width - right + 12, legendY, width - right + 34, legendY, colour, width - right + 40,
            legendY + 4);
        svg += buffer + curves[c].label + "</text>\n";
    }
    return svg + "</svg>\n";
}

// Each picture is checked and written separately. Pictures written before a later failure stay on
// disk.
void write(const std::string& folder, const std::string& name, const std::string& svg,
           bool overwrite) {
    OutputRules rules;
    rules.overwrite = overwrite;
    rules.extensions = {"svg"};
    std::string error;
    const auto output = checkOutput(folder + "/" + name, rules, &error);
    // A refused name, such as one that exists without --overwrite, exits with 2. A failed write
    // exits with 1.
    if (!output) throw Failure{2, error};
    if (!output->write(std::vector<std::uint8_t>(svg.begin(), svg.end()), &error))
        throw Failure{1, error};
}

}  // namespace

// Help and version are answered before any other argument is read, so they work even with an
// invalid command line.
int main(int argc, char** argv) {
    if (const auto answered = answerHelpOrVersion(argc, argv, "calorvane-curves", kHelp))
        return *answered;
    // The plug-in path defaults to one fixed at build time.
    std::string folder, plugin = CALORVANE_BUILT_PLUGIN;
    bool overwrite = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // "--plugin" as the last argument has no value, so it falls through to the option check
        // and is reported as unknown.
        if (arg == "--plugin" && i + 1 < argc)
            plugin = argv[++i];
        else if (isOverwriteOption(arg))
            overwrite = true;
        else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "calorvane-curves: unknown option %s\n", arg.c_str());
            return kExitUsage;
        } else if (folder.empty())
            folder = arg;
        else {
            std::fprintf(stderr, "calorvane-curves: give one output folder\n");
            return kExitUsage;
        }
    }
    if (folder.empty()) {
        std::fprintf(
            stderr,
            "calorvane-curves: give the output folder\nusage: calorvane-curves OUTPUT_FOLDER\n");
        return kExitUsage;
    }
    // The plug-in is loaded only after the arguments are valid. One Bench serves every
    // measurement, and `configure` resets it before each one.
    try {
        Bench bench(plugin);
        // Single band, no brick-wall clamp, everything else as the plug-in starts.
        const std::vector<std::string> base = {"Mode=single", "Brickwall=off", "Mix=100",
                                               "Output=0"};
        // Puts `base` first, so a setting given in `more` for the same parameter is applied later
        // and wins.
        const auto with = [&base](std::vector<std::string> more) {
            more.insert(more.begin(), base.begin(), base.end());
            return more;
        };
        std::vector<Curve> knees;
        // Five knee settings give five curves of 43 points on the same -36..6 dB axes.
        for (const char* knee : {"0", "20", "40", "70", "100"})
            knees.push_back(gainCurve(bench, std::string("Knee ") + knee + " %",
                                      with({std::string("Knee=") + knee})));
        write(
            folder, "knee.svg",
            chart("Knee: the shape of the gain curve (Drive 0 dB)", "input peak (dBFS), 1 kHz sine",
                  "output peak (dBFS)", -36, 6, 6, -36, 6, 6, knees, true),
            overwrite);
        std::vector<Curve> drives;
        for (const char* drive : {"0", "6", "12", "18"})
            drives.push_back(gainCurve(bench, std::string("Drive ") + drive + " dB",
                                       with({"Knee=40", std::string("Drive=") + drive})));
        write(folder, "drive.svg",
              chart("Drive: into the curve (Knee 40 %)", "input peak (dBFS), 1 kHz sine",
                    "output peak (dBFS)", -36, 6, 6, -36, 6, 6, drives, true),
              overwrite);
        std::vector<Curve> speeds;
        for (const char* speed : {"0", "50", "75", "100"})
            speeds.push_back(recovery(bench, std::string("Speed ") + speed + " %",
                                      with({"Drive=12", "Knee=40", std::string("Speed=") + speed}),
                                      0.3));
        speeds.push_back(recovery(bench, "Speed 75 %, Release x4",
                                  with({"Drive=12", "Knee=40", "Speed=75", "Release=4"}), 0.3));
        write(folder, "release.svg",
              chart("Speed and Release: how the gain recovers (Drive 12 dB)",
                    "ms after a 0 dBFS passage drops to -30 dBFS", "gain still held down (dB)", 0,
                    150, 25, -18, 3, 3, speeds, false),
              overwrite);
        std::vector<Curve> modes;
        const std::vector<std::string> moderate = {"Drive=12", "Knee=40", "Speed=75"};
        modes.push_back(recovery(bench, "Speed 75 %", with(moderate), 0.5));
        // The copies leave `moderate` unchanged for the next curve.
        auto longRelease = moderate;
        longRelease.push_back("Long=on");
        modes.push_back(recovery(bench, "Long", with(longRelease), 0.5));
        auto automatic = moderate;
        automatic.push_back("Auto=on");
        modes.push_back(recovery(bench, "Auto", with(automatic), 0.5));
        // The loud part lasts 0.02 s, which is 960 samples, instead of half a second.
        modes.push_back(recovery(bench, "Auto, after a 20 ms burst", with(automatic), 0.5, 0.02));
        write(folder, "release-modes.svg",
              chart("Long and Auto: the release after half a second at 0 dBFS",
                    "ms after the loud passage drops to -30 dBFS", "gain still held down (dB)", 0,
                    500, 50, -21, 3, 3, modes, false),
              overwrite);
    } catch (const Failure& failure) {
        // A Failure from the constructor, from `configure` or from `write` ends the run with its
        // message and code. Pictures already written stay.
        std::fprintf(stderr, "calorvane-curves: %s\n", failure.message.c_str());
        return failure.code;
    }
    return kExitSuccess;
}
