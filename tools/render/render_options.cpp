/*
 * Builds the help text and parses the command line into RenderOptions in two passes.
 * expandedArguments first spells out the short forms and splits "--name=value" in two.
 * parseRenderOptions then walks the result, taking each option's value from the next argument and
 * checking its range, and collects everything else as files. After the walk, the files are checked
 * against the mode chosen: listing, a batch into --output-dir, only saving a preset, or exactly
 * one input and one output. A "--" ends option handling in both passes. wantsJson scans the raw
 * argv on its own, so it gives an answer even when parsing fails.
 */
#include "tools/render/render_options.h"

#include <cstdlib>

#include "tools/common/output_file.h"
#include "tools/render/parameter_values.h"

// Built on each call; the --set list comes from acceptedParameters for the default layout, so the
// help follows the parameter table.
std::string renderHelp() {
    std::string help =
        "calorvane-render: runs audio files through the Calorvane plug-in, latency compensated, "
        "and\n"
        "reports their levels and loudness before and after.\n"
        "\n"
        "usage: calorvane-render IN OUT [options]\n"
        "       calorvane-render IN... --output-dir DIR [--output-type EXT] [options]\n"
        "       calorvane-render --save-preset FILE.kyt [--preset ...] [--set ...]\n"
        "       calorvane-render --list-presets\n"
        "       calorvane-render --list-params [--preset ...] [--set NAME=VALUE ...]\n"
        "\n"
        "Files:\n"
        "  IN                   any file libsndfile reads, mono or stereo, 22050..192000 Hz; - is\n"
        "                       standard input\n"
        "  OUT                  the output's extension picks the type: wav, flac, aiff, ogg, "
        "opus,\n"
        "                       mp3, caf, w64, rf64 and more; - writes WAV to standard output "
        "(the\n"
        "                       summary and progress then go to standard error)\n"
        "  -d, --output-dir DIR render every IN into DIR under its own name (a batch)\n"
        "  -t, --output-type EXT  in a batch, write EXT files instead of each input's type\n"
        "  -j, --jobs N         in a batch, render N files at once (default: one per core); the\n"
        "                       summary keeps the order of the inputs\n"
        "  -y, --overwrite      replace output files that exist (never an input of the run, never\n"
        "                       a read-only file; a replaced file keeps its mode, a symbolic link\n"
        "                       is written through, devices such as /dev/null are written into)\n"
        "  -b, --bits 16|24|32|float  sample format of the output (default: the input's, where\n"
        "                       the type holds it, else 24-bit); 16 bits get TPDF dither, and so\n"
        "                       does an 8-bit input's format when it is kept\n"
        "  --format float       the same as --bits float\n"
        "  --no-dither          round to 16 bits without dither\n"
        "  -r, --rate HZ        deliver at this sample rate (8000..384000): the effect runs at the\n"
        "                       input's rate, its output is converted (libsoxr, very high quality)\n"
        "                       before --target-lufs' gain and before it is measured\n"
        "\n"
        "Settings (applied in this order):\n"
        "  -p, --preset NAME|NUMBER|FILE.kyt  a factory preset by name (case, blanks and dashes do "
        "not\n"
        "                       matter) or slot number (--list-presets), or a preset file\n"
        "  --bank FILE.kyb --slot N  one slot of a bank file\n"
        "  --fat                switch FAT on\n"
        "  -s, --set NAME=VALUE set a parameter, in the units the plug-in shows (repeatable; "
        "FineTune\n"
        "                       goes first, as it sets the dB ranges). A bare number is in the\n"
        "                       unit listed below: dB, %, Hz or a multiplier; only switches and\n"
        "                       choices take words or 0..1:\n";
    // Each accepted parameter gets its own line, indented under --set.
    for (const std::string& line : acceptedParameters())
        help += "                         " + line + "\n";
    help +=
        "  --save-preset FILE.kyt  also write the resolved settings as a preset the plug-in loads\n"
        "\n"
        "Delivery (a gain after the effect; the file is rendered once, then measured and scaled):\n"
        "  --target-lufs L      bring the output's integrated loudness (ITU-R BS.1770-4 / EBU R 128)\n"
        "                       to L LUFS, -70..0\n"
        "  --max-true-peak P    never let that gain push the true peak above P dBTP, -30..3; the\n"
        "                       summary says by how much the target was then missed. Alone, it\n"
        "                       only turns an output down that peaks above P\n"
        "\n"
        "Other:\n"
        "  --json               print the summary as one JSON object (a batch: an object with\n"
        "                       \"files\" and \"failed\"; --list-presets: an array); a run that\n"
        "                       fails as a whole prints {\"error\": ..., \"exit_code\": N}\n"
        "  -q, --quiet          print nothing but errors\n"
        "  --double             render through the plug-in's 64-bit processing\n"
        "  --plugin PATH        the plug-in to use (default: the one built beside this tool, then\n"
        "                       ~/.vst/KYT Calorvane2.so; $CALORVANE_PLUGIN overrides)\n"
        "  --list-presets       list the factory presets\n"
        "  --list-params        show the plug-in's parameters as a host sees them\n"
        "  -h, --help, -V, --version\n"
        "\n"
        "Every option that takes a value takes it as the next argument or after =: --preset=8.\n"
        "\n"
        "Exit codes: 0 done; 1 the rendering failed (plug-in, disk, interrupted; in a batch: any\n"
        "file failed); 2 the command line or an input is not usable. Nothing is left half "
        "written.\n"
        "\n"
        "Examples:\n"
        "  calorvane-render mix.wav master.flac --preset \"Mix Finalize 1\" --target-lufs -14 "
        "--max-true-peak -1\n"
        "  calorvane-render take*.wav --output-dir out --output-type flac --set Drive=3dB --set "
        "Mix=50\n";
    return help;
}

namespace {

// The short forms of the common options.
struct ShortOption {
    const char* brief;
    const char* full;
};
// Only exact matches are expanded: "-p=8" and "-qy" are left as they are and later fail as unknown
// options.
constexpr ShortOption kShortOptions[] = {
    {"-p", "--preset"}, {"-s", "--set"},   {"-b", "--bits"},        {"-q", "--quiet"},
    {"-d", "--output-dir"}, {"-t", "--output-type"}, {"-j", "--jobs"}, {"-r", "--rate"}, {"-y", "--overwrite"},
};

// Only these options may take "--name=value"; any other option written with "=" is refused in
// expandedArguments.
constexpr const char* kOptionsWithValues[] = {"--preset",     "--bank",        "--slot",       "--set",
                                              "--plugin",     "--bits",        "--format",     "--output-dir",
                                              "--output-type", "--save-preset", "--target-lufs", "--max-true-peak",
                                              "--jobs",       "--rate"};

// The whole text as a number within [lowest, highest], or nothing.
std::optional<double> numberWithin(const std::string& text, double lowest, double highest) {
    // The reversed range test also refuses NaN, since "nan" parses but fails both comparisons.
    // "1e3" is read as 1000.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != 0 || !(value >= lowest && value <= highest))
        return std::nullopt;
    return value;
}

bool takesValue(const std::string& option) {
    for (const char* name : kOptionsWithValues)
        if (option == name) return true;
    return false;
}

// The command line with short options spelled out and "--name=value" split in two, up to "--".
std::optional<std::vector<std::string>> expandedArguments(int argc, char** argv, std::string* error) {
    // The "--" itself is kept, so the second pass sees it too and treats what follows as files.
    std::vector<std::string> arguments;
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (filesOnly || arg == "--") {
            filesOnly = true;
            arguments.push_back(arg);
            continue;
        }
        // Expansion happens before the '=' split, so a short form joined to "=" is never expanded.
        for (const ShortOption& option : kShortOptions)
            if (arg == option.brief) arg = option.full;
        const auto equals = arg.find('=');
        // Only arguments starting with "--" are split, so a file such as "a=b.wav" stays whole.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            const std::string name = arg.substr(0, equals);
            if (!takesValue(name)) {
                *error = name + " takes no value (got \"" + arg + "\")";
                return std::nullopt;
            }
            arguments.push_back(name);
            arguments.push_back(arg.substr(equals + 1));
            continue;
        }
        arguments.push_back(arg);
    }
    return arguments;
}

}  // namespace

// Stops at "--", so a file named "--json" does not count. It scans the raw arguments, so
// "--json=x" does not match here.
bool wantsJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--") return false;
        if (std::string(argv[i]) == "--json") return true;
    }
    return false;
}

std::optional<RenderOptions> parseRenderOptions(int argc, char** argv, std::string* error) {
    RenderOptions options;
    std::vector<std::string> files;
    bool filesOnly = false;
    const auto expanded = expandedArguments(argc, argv, error);
    if (!expanded) return std::nullopt;
    const std::vector<std::string>& arguments = *expanded;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string arg = arguments[i];
        // Advances i past the value, so a value is never read as an option; "--preset --set" takes
        // "--set" as the preset name.
        const auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                *error = arg + " needs " + what;
                return std::nullopt;
            }
            return arguments[++i];
        };
        // After "--", everything, including "-" and option-like names, is a file.
        if (filesOnly) {
            files.push_back(arg);
        } else if (arg == "--") {
            filesOnly = true;
        } else if (arg == "--preset") {
            auto v = value("a preset name, number or file");
            if (!v) return std::nullopt;
            // A second --preset is refused rather than replacing the first.
            if (!options.preset.empty()) {
                *error = "give --preset once (got \"" + options.preset + "\" and \"" + *v +
                         "\"); use --set to change single values";
                return std::nullopt;
            }
            options.preset = *v;
        } else if (arg == "--bank") {
            auto v = value("a bank file");
            if (!v) return std::nullopt;
            if (!options.bank.empty()) {
                *error = "give --bank once";
                return std::nullopt;
            }
            options.bank = *v;
        } else if (arg == "--slot") {
            auto v = value("a slot number 0..30");
            if (!v) return std::nullopt;
            char* end = nullptr;
            // Base 10, and the whole value must be used: "3x" and "" are refused, and the range is
            // 0..30 inclusive.
            const long slot = std::strtol(v->c_str(), &end, 10);
            if (end == v->c_str() || *end != 0 || slot < 0 || slot > 30) {
                *error = "--slot takes a number from 0 to 30, got \"" + *v + "\"";
                return std::nullopt;
            }
            options.slot = static_cast<int>(slot);
        } else if (arg == "--set") {
            auto v = value("NAME=VALUE");
            if (!v) return std::nullopt;
            options.settings.push_back(*v);
        } else if (arg == "--plugin") {
            auto v = value("a plug-in path");
            if (!v) return std::nullopt;
            options.plugin = *v;
        } else if (arg == "--bits" || arg == "--format") {
            auto v = value(arg == "--bits" ? "16, 24, 32 or float" : "\"float\"");
            if (!v) return std::nullopt;
            const auto width = sampleWidthFromText(*v);
            // --format accepts only float. Both options write the same field, so the last one
            // given wins.
            if (!width || (arg == "--format" && *width != SampleWidth::Float)) {
                *error = arg == "--bits" ? "--bits takes 16, 24, 32 or float, got \"" + *v + "\""
                                         : "--format takes \"float\" (--bits sets the others)";
                return std::nullopt;
            }
            options.width = *width;
        } else if (arg == "--output-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            options.outputDirectory = *v;
        } else if (arg == "--output-type") {
            auto v = value("an extension such as flac");
            if (!v) return std::nullopt;
            // A leading dot is dropped, so ".flac" becomes "flac"; a lone "." is kept as it is.
            options.outputType = v->size() > 1 && (*v)[0] == '.' ? v->substr(1) : *v;
        } else if (arg == "--save-preset") {
            auto v = value("a .kyt file");
            if (!v) return std::nullopt;
            options.savePreset = *v;
        } else if (arg == "--no-dither") {
            options.dither = false;
        } else if (arg == "--target-lufs" || arg == "--max-true-peak") {
            const bool target = arg == "--target-lufs";
            auto v = value(target ? "a loudness in LUFS, such as -14" : "a level in dBTP, such as -1");
            if (!v) return std::nullopt;
            // Loudness targets run from -70 to 0 LUFS, and true-peak limits from -30 to 3 dBTP.
            const auto number = target ? numberWithin(*v, -70, 0) : numberWithin(*v, -30, 3);
            if (!number) {
                *error = target ? "--target-lufs takes a loudness from -70 to 0 LUFS, got \"" + *v + "\""
                                : "--max-true-peak takes a level from -30 to 3 dBTP, got \"" + *v + "\"";
                return std::nullopt;
            }
            (target ? options.targetLufs : options.maxTruePeakDb) = *number;
        } else if (arg == "--rate") {
            auto v = value("a sample rate in Hz");
            if (!v) return std::nullopt;
            const auto number = numberWithin(*v, 8000, 384000);
            // Whole numbers only: "44100.5" is refused, and "4.41e4" is accepted as 44100.
            if (!number || *number != static_cast<int>(*number)) {
                *error = "--rate takes a whole number of Hz from 8000 to 384000, got \"" + *v + "\"";
                return std::nullopt;
            }
            options.rate = static_cast<int>(*number);
        } else if (arg == "--jobs") {
            auto v = value("a number of files to render at once");
            if (!v) return std::nullopt;
            const auto number = numberWithin(*v, 1, 256);
            // The same whole-number rule applies here: "2.5" is refused, and "4.0" is taken as 4.
            if (!number || *number != static_cast<int>(*number)) {
                *error = "--jobs takes a whole number from 1 to 256, got \"" + *v + "\"";
                return std::nullopt;
            }
            options.jobs = static_cast<int>(*number);
        } else if (arg == "--overwrite") {
            options.overwrite = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--fat") {
            options.fat = true;
        } else if (arg == "--double") {
            options.useDouble = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--list-presets") {
            options.listPresets = true;
        } else if (arg == "--list-params") {
            options.listParams = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            *error = "unknown option " + arg + " (--help lists them)";
            return std::nullopt;
        } else {
            files.push_back(arg);
        }
    }
    // The listing modes take no files. A batch needs at least one input, and "-" may not be among
    // them.
    if (options.listPresets || options.listParams) {
        if (!files.empty()) {
            *error = "--list-presets and --list-params take no files";
            return std::nullopt;
        }
    } else if (!options.outputDirectory.empty()) {
        if (files.empty()) {
            *error = "--output-dir needs at least one input file";
            return std::nullopt;
        }
        for (const std::string& file : files)
            if (file == "-") {
                *error = "a batch reads files, not standard input";
                return std::nullopt;
            }
        // In a batch every file is an input and the output stays empty; each output is named under
        // the output directory.
        options.inputs = files;
    } else if (files.empty() && !options.savePreset.empty()) {
        // Only the preset file is wanted.
    } else if (files.size() != 2) {
        *error = files.size() > 2 ? "several inputs need --output-dir DIR"
                                  : "give one input file and one output file";
        // Zero files without --save-preset, or a single file, gets the one-input-one-output
        // message; three or more point to --output-dir.
        return std::nullopt;
    } else {
        options.inputs = {files[0]};
        options.output = files[1];
    }
    // --output-type only makes sense in a batch, so it is refused without --output-dir.
    if (!options.outputType.empty() && options.outputDirectory.empty()) {
        *error = "--output-type goes with --output-dir; otherwise OUT's extension picks the type";
        return std::nullopt;
    }
    // --slot only ever stores 0..30, so a negative slot here means no --slot was given.
    if (!options.bank.empty() && options.slot < 0) {
        *error = "--bank needs --slot N";
        return std::nullopt;
    }
    if (options.bank.empty() && options.slot >= 0) {
        *error = "--slot goes with --bank";
        return std::nullopt;
    }
    // Checked after the whole walk, so the order in which the two options appear does not matter.
    if (!options.bank.empty() && !options.preset.empty()) {
        *error = "give either --preset or --bank, not both";
        return std::nullopt;
    }
    return options;
}
