// What a render reports: the full summary for one file, one line per file of a batch, and the
// same as JSON for scripts. Levels are of the whole file, every channel.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct LevelReport {
    double samplePeak = 0;  // linear
    double truePeak = 0;    // linear
    double rms = 0;         // linear
    double integratedLufs = 0;
    double loudnessRangeLu = 0;
    std::size_t nonFiniteSamples = 0;
};

// --target-lufs and --max-true-peak: what the effect gave and the gain applied after it.
struct LoudnessDelivery {
    bool asked = false;
    bool hasTarget = false, hasCeiling = false;
    double targetLufs = 0, maxTruePeakDb = 0;
    LevelReport effect;   // the effect's output before the gain
    double gainDb = 0;
    double shortfallLu = 0;  // how far below the target the ceiling held it (0: met)
};

struct FileReport {
    std::string input, output;
    bool rendered = false;
    int exitCode = 0;
    std::string error;  // why it failed
    std::vector<std::string> warnings;  // what was read past or could not be met

    std::string format;  // of the output, as described to people
    int sampleRate = 0;
    int channels = 0;
    std::size_t frames = 0;
    std::string presetName;
    bool fat = false;
    std::vector<std::string> settings;
    LevelReport in, out;
    double largestGainReductionDb = 0;
    LoudnessDelivery delivery;
    int latencySamples = 0;
    double wallSeconds = 0, pluginSeconds = 0;
};

void printSummary(std::FILE* stream, const FileReport& report);
void printBatchLine(std::FILE* stream, const FileReport& report);
void printBatchTotal(std::FILE* stream, const std::vector<FileReport>& reports, double wallSeconds);

std::string reportJson(const FileReport& report);
std::string batchJson(const std::vector<FileReport>& reports);

// A JSON string literal, escaped.
std::string jsonString(const std::string& text);
// {"error": "...", "exit_code": N}: what --json prints when the run fails as a whole.
std::string errorJson(const std::string& message, int exitCode);
