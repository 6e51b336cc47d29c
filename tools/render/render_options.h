// The renderer's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/render/output_format.h"

struct RenderOptions {
    std::vector<std::string> inputs;  // one, or several with `outputDirectory`
    std::string output;               // the one output, "-" for standard output
    std::string outputDirectory;      // a batch writes here, names taken from the inputs
    std::string outputType;           // a batch's output extension; empty keeps each input's
    std::string preset;               // factory name, slot number or .kyt file
    std::string bank;                 // .kyb file, with `slot`
    int slot = -1;
    std::vector<std::string> settings;  // NAME=VALUE as given
    std::string savePreset;             // .kyt file for the resolved settings
    SampleWidth width = SampleWidth::AsInput;
    bool dither = true;
    bool fat = false;
    bool useDouble = false;
    bool quiet = false;
    bool json = false;
    bool overwrite = false;  // existing output files may be replaced
    int rate = 0;            // sample rate of the output; 0 keeps the input's
    int jobs = 0;            // files of a batch rendered at once; 0: one per core
    std::optional<double> targetLufs;    // integrated loudness to bring the output to
    std::optional<double> maxTruePeakDb; // dBTP the output must not pass
    bool listPresets = false;
    bool listParams = false;
    std::string plugin;
};

// Every option, the units --set takes, the exit codes and examples.
std::string renderHelp();

// Null with a message in `error` when the command line is not usable. Options take their value
// as the next argument or after "=" (--preset=8); -p, -s, -b, -q, -d, -t, -j and -y are short
// for --preset, --set, --bits, --quiet, --output-dir, --output-type, --jobs and --overwrite.
std::optional<RenderOptions> parseRenderOptions(int argc, char** argv, std::string* error);

// True when --json is on the command line: errors are then JSON too.
bool wantsJson(int argc, char** argv);
