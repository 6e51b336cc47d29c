/*
 * Turns a finished FileReport into text for people and into JSON for scripts. printSummary writes
 * the full multi-line report for one file. printBatchLine writes one line per file of a batch, and
 * printBatchTotal writes the closing count. reportJson and batchJson build the JSON forms. The
 * helpers in the unnamed namespace format dB values, durations and speeds for both outputs. No
 * state is shared: each function only reads the reports it is given, so they may be called in any
 * order.
 */
#include "tools/render/render_report.h"

#include <cmath>

#include "tools/render/signal_statistics.h"

namespace {

// "-inf" for silence; dB values with one decimal, as meters show them.
std::string dbText(double db, int width = 6) {
    // "%*s" and "%*.1f" right-align to `width`; the batch line passes 0, which gives no padding at
    // all.
    char text[32];
    // NaN is printed as "-inf" too, so a meter reading that is not a number still lines up with
    // the others.
    if (std::isinf(db) || std::isnan(db))
        std::snprintf(text, sizeof text, "%*s", width, "-inf");
    else
        std::snprintf(text, sizeof text, "%*.1f", width, db);
    return text;
}

// Under a second the length gets three decimals and the frame count, e.g. 100 frames at 48000 Hz
// gives "0.002 s, 100 frames". A sample rate of 0 or less gives a length of 0.
std::string seconds(const FileReport& report) {
    char text[64];
    const double length =
        report.sampleRate > 0 ? static_cast<double>(report.frames) / report.sampleRate : 0;
    // A file of a few frames must not read as 0.00 s.
    if (length < 1)
        std::snprintf(text, sizeof text, "%.3f s, %zu frames", length, report.frames);
    else
        std::snprintf(text, sizeof text, "%.2f s", length);
    return text;
}

// Realtime factor, audio seconds over seconds spent, or "-" when either is not positive. For
// example, 60 s of audio in 2 s gives "30x", in 8 s gives "7.5x", and 1 s in 3 s gives "0.33x".
std::string speed(double audioSeconds, double spentSeconds) {
    char text[32];
    if (spentSeconds <= 0 || audioSeconds <= 0) return "-";
    const double times = audioSeconds / spentSeconds;
    std::snprintf(text, sizeof text, times >= 10 ? "%.0fx" : "%.2gx", times);
    return text;
}

// Peak-to-RMS ratio taken as a difference of dB values. It is 0 when RMS is 0, so decibelsOf is
// never called on a silent RMS here.
double crestDb(const LevelReport& levels) {
    return levels.rms > 0 ? decibelsOf(levels.samplePeak) - decibelsOf(levels.rms) : 0.0;
}

// JSON has no infinity: silence is null.
std::string jsonNumber(double value, int decimals = 2) {
    if (!std::isfinite(value)) return "null";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Peaks and RMS are stored linear and go through decibelsOf. The loudness values are already in
// LUFS and LU, and the non-finite count is written as an integer.
std::string levelsJson(const LevelReport& levels) {
    return "{\"sample_peak_dbfs\": " + jsonNumber(decibelsOf(levels.samplePeak)) +
           ", \"true_peak_dbtp\": " + jsonNumber(decibelsOf(levels.truePeak)) +
           ", \"rms_dbfs\": " + jsonNumber(decibelsOf(levels.rms)) +
           ", \"crest_db\": " + jsonNumber(crestDb(levels)) +
           ", \"integrated_lufs\": " + jsonNumber(levels.integratedLufs) +
           ", \"loudness_range_lu\": " + jsonNumber(levels.loudnessRangeLu) +
           ", \"non_finite_samples\": " + std::to_string(levels.nonFiniteSamples) + "}";
}

// Each of the target and the ceiling is null when its option was not given, even when the other
// one was.
std::string deliveryJson(const LoudnessDelivery& delivery) {
    if (!delivery.asked) return "null";
    return "{\"target_lufs\": " + (delivery.hasTarget ? jsonNumber(delivery.targetLufs) : std::string("null")) +
           ", \"max_true_peak_dbtp\": " +
           (delivery.hasCeiling ? jsonNumber(delivery.maxTruePeakDb) : std::string("null")) +
           ", \"effect_levels\": " + levelsJson(delivery.effect) + ", \"gain_db\": " + jsonNumber(delivery.gainDb) +
           ", \"missed_by_lu\": " + jsonNumber(delivery.shortfallLu) + "}";
}

// Same length as in seconds(). It is 0 for a report without a positive sample rate, so such a
// report adds nothing to totals and speeds.
double audioSeconds(const FileReport& report) {
    return report.sampleRate > 0 ? static_cast<double>(report.frames) / report.sampleRate : 0;
}

}  // namespace

// Writes the report in a fixed order: header, preset, settings, input and output level rows,
// warnings, loudness delivery, gain reduction and latency, then speed.
void printSummary(std::FILE* stream, const FileReport& report) {
    std::fprintf(stream, "%s -> %s  (%s, %s, %d Hz, %s)\n", report.input.c_str(),
                 report.output.c_str(), report.format.c_str(),
                 report.channels == 2 ? "stereo" : "mono", report.sampleRate,
                 seconds(report).c_str());
    std::fprintf(stream, "preset:   %s%s\n", report.presetName.c_str(), report.fat ? ", FAT" : "");
    for (const std::string& setting : report.settings)
        std::fprintf(stream, "set:      %s\n", setting.c_str());
    // The header widths match the rows: 11 for loudness is a 6-wide number plus " LUFS", 7 for
    // range is 4 plus " LU", 12 for sample peak is 7 plus " dBFS", and 8 for crest is 5 plus "
    // dB".
    std::fprintf(stream, "%-7s  %11s  %7s  %11s  %12s  %11s  %8s\n", "", "loudness", "range",
                 "true peak", "sample peak", "RMS", "crest");
    // The label and a pointer to each LevelReport are paired, so the input and output rows share
    // one format.
    for (const auto& [label, levels] :
         {std::pair{"input: ", &report.in}, std::pair{"output:", &report.out}})
        std::fprintf(stream, "%s  %s LUFS  %s LU  %s dBTP  %s dBFS  %s dBFS  %s dB\n", label,
                     dbText(levels->integratedLufs).c_str(),
                     dbText(levels->loudnessRangeLu, 4).c_str(),
                     dbText(decibelsOf(levels->truePeak)).c_str(),
                     dbText(decibelsOf(levels->samplePeak), 7).c_str(),
                     dbText(decibelsOf(levels->rms)).c_str(), dbText(crestDb(*levels), 5).c_str());
    for (const std::string& warning : report.warnings) std::fprintf(stream, "warning:  %s\n", warning.c_str());
    if (report.in.nonFiniteSamples > 0)
        std::fprintf(
            stream,
            "warning:  %zu input samples were not numbers; the effect took them as silence\n",
            report.in.nonFiniteSamples);
    // truePeak is linear, so a value above 1 is above 0 dBTP.
    if (report.out.truePeak > 1)
        std::fprintf(stream,
                     "warning:  the output's true peak is above 0 dBTP: a converter or encoder may "
                     "clip it\n");
    if (report.delivery.asked) {
        const LoudnessDelivery& delivery = report.delivery;
        std::fprintf(stream, "effect:  %s LUFS  %s LU  %s dBTP  (before the gain after it: %+.2f dB)\n",
                     dbText(delivery.effect.integratedLufs).c_str(), dbText(delivery.effect.loudnessRangeLu, 4).c_str(),
                     dbText(decibelsOf(delivery.effect.truePeak)).c_str(), delivery.gainDb);
        // A shortfall of 0.05 LU or less is not reported.
        if (delivery.hasTarget && delivery.shortfallLu > 0.05)
            std::fprintf(stream,
                         "warning:  the output is %.1f LU below the target of %.1f LUFS: at the target its "
                         "true peak would pass %.1f dBTP\n",
                         delivery.shortfallLu, delivery.targetLufs, delivery.maxTruePeakDb);
    }
    std::fprintf(stream, "largest gain reduction: %.1f dB   latency compensated: %d samples\n",
                 report.largestGainReductionDb, report.latencySamples);
    std::fprintf(stream, "speed:    %s realtime (plug-in alone %s)\n",
                 speed(audioSeconds(report), report.wallSeconds).c_str(),
                 speed(audioSeconds(report), report.pluginSeconds).c_str());
}

// With width 0 the numbers in a batch line are unpadded. A failed file prints only its input and
// error.
void printBatchLine(std::FILE* stream, const FileReport& report) {
    if (!report.rendered) {
        std::fprintf(stream, "FAILED  %s: %s\n", report.input.c_str(), report.error.c_str());
        return;
    }
    std::fprintf(
        stream,
        "ok      %s -> %s  %s LUFS %s dBTP (input %s LUFS %s dBTP)  gain reduction %.1f dB  %s\n",
        report.input.c_str(), report.output.c_str(), dbText(report.out.integratedLufs, 0).c_str(),
        dbText(decibelsOf(report.out.truePeak), 0).c_str(),
        dbText(report.in.integratedLufs, 0).c_str(),
        dbText(decibelsOf(report.in.truePeak), 0).c_str(), report.largestGainReductionDb,
        seconds(report).c_str());
    for (const std::string& warning : report.warnings) std::fprintf(stream, "        warning: %s\n", warning.c_str());
}

// The rendered count is the number of reports minus the failed ones. "file" is singular only for
// exactly one report.
void printBatchTotal(std::FILE* stream, const std::vector<FileReport>& reports,
                     double wallSeconds) {
    std::size_t failed = 0;
    double audio = 0;
    for (const FileReport& report : reports) {
        if (!report.rendered) ++failed;
        audio += audioSeconds(report);
    }
    std::fprintf(
        stream,
        "total:  %zu file%s, %zu rendered, %zu failed; %.1f s of audio in %.1f s (%s realtime)\n",
        reports.size(), reports.size() == 1 ? "" : "s", reports.size() - failed, failed, audio,
        wallSeconds, speed(audio, wallSeconds).c_str());
}

// A failed report stops after input, output, rendered and error; the format, levels and timings
// are written only for a rendered file.
std::string reportJson(const FileReport& report) {
    std::string json = "{\"input\": " + jsonString(report.input) +
                       ", \"output\": " + jsonString(report.output) +
                       ", \"rendered\": " + (report.rendered ? "true" : "false");
    if (!report.rendered) return json + ", \"error\": " + jsonString(report.error) + "}";
    json += ", \"format\": " + jsonString(report.format) +
            ", \"sample_rate\": " + std::to_string(report.sampleRate) +
            ", \"channels\": " + std::to_string(report.channels) +
            ", \"frames\": " + std::to_string(report.frames) +
            ", \"seconds\": " + jsonNumber(audioSeconds(report), 6) +
            ", \"preset\": " + jsonString(report.presetName) +
            ", \"fat\": " + (report.fat ? "true" : "false") + ", \"settings\": [";
    // Elements are joined with ", " before every element except the first, so the array never ends
    // in a comma.
    for (std::size_t i = 0; i < report.settings.size(); ++i)
        json += (i == 0 ? "" : ", ") + jsonString(report.settings[i]);
    json += "], \"warnings\": [";
    for (std::size_t i = 0; i < report.warnings.size(); ++i)
        json += (i == 0 ? "" : ", ") + jsonString(report.warnings[i]);
    json += "], \"input_levels\": " + levelsJson(report.in) +
            ", \"output_levels\": " + levelsJson(report.out) +
            ", \"largest_gain_reduction_db\": " + jsonNumber(report.largestGainReductionDb) +
            ", \"delivery\": " + deliveryJson(report.delivery) +
            ", \"latency_samples\": " + std::to_string(report.latencySamples) +
            ", \"wall_seconds\": " + jsonNumber(report.wallSeconds, 4) +
            ", \"plugin_seconds\": " + jsonNumber(report.pluginSeconds, 4) + "}";
    return json;
}

// Each report sits on its own line, indented two spaces. An empty vector gives {"files": [\n],
// "failed": 0}.
std::string batchJson(const std::vector<FileReport>& reports) {
    std::size_t failed = 0;
    std::string files;
    for (const FileReport& report : reports) {
        if (!report.rendered) ++failed;
        files += (files.empty() ? "\n  " : ",\n  ") + reportJson(report);
    }
    return "{\"files\": [" + files + "\n], \"failed\": " + std::to_string(failed) + "}";
}

// Bytes are read as unsigned char so that bytes of 0x80 and above do not compare as negative. They
// pass through unchanged, so UTF-8 text survives.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The message goes through jsonString, so quotes and control characters in it are escaped.
std::string errorJson(const std::string& message, int exitCode) {
    return "{\"error\": " + jsonString(message) + ", \"exit_code\": " + std::to_string(exitCode) + "}";
}
