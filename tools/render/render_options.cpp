#include "tools/render/render_options.h"

#include <cstdlib>

#include "tools/common/output_file.h"
#include "tools/render/parameter_values.h"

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
        "  --output-dir DIR     render every IN into DIR under its own name (a batch)\n"
        "  --output-type EXT    in a batch, write EXT files instead of each input's type\n"
        "  -y, --overwrite      replace output files that exist (never an input of the run, never\n"
        "                       a read-only file; a replaced file keeps its mode, a symbolic link\n"
        "                       is written through, devices such as /dev/null are written into)\n"
        "  --bits 16|24|32|float  sample format of the output (default: the input's, where the\n"
        "                       type holds it, else 24-bit); 16 and 8 bits get TPDF dither\n"
        "  --format float       the same as --bits float\n"
        "  --no-dither          round to 16 bits without dither\n"
        "\n"
        "Settings (applied in this order):\n"
        "  --preset NAME|NUMBER|FILE.kyt  a factory preset by name (case, blanks and dashes do "
        "not\n"
        "                       matter) or slot number (--list-presets), or a preset file\n"
        "  --bank FILE.kyb --slot N  one slot of a bank file\n"
        "  --fat                switch FAT on\n"
        "  --set NAME=VALUE     set a parameter, in the units the plug-in shows (repeatable; "
        "FineTune\n"
        "                       goes first, as it sets the dB ranges). A bare number is in the\n"
        "                       unit listed below: dB, %, Hz or a multiplier; only switches and\n"
        "                       choices take words or 0..1:\n";
    for (const std::string& line : acceptedParameters())
        help += "                         " + line + "\n";
    help +=
        "  --save-preset FILE.kyt  also write the resolved settings as a preset the plug-in loads\n"
        "\n"
        "Other:\n"
        "  --json               print the summary as one JSON object (a batch: an object with\n"
        "                       \"files\" and \"failed\")\n"
        "  --quiet              print nothing but errors\n"
        "  --double             render through the plug-in's 64-bit processing\n"
        "  --plugin PATH        the plug-in to use (default: the one built beside this tool, then\n"
        "                       ~/.vst/KYT Calorvane2.so; $CALORVANE_PLUGIN overrides)\n"
        "  --list-presets       list the factory presets\n"
        "  --list-params        show the plug-in's parameters as a host sees them\n"
        "  --help, --version\n"
        "\n"
        "Exit codes: 0 done; 1 the rendering failed (plug-in, disk, interrupted; in a batch: any\n"
        "file failed); 2 the command line or an input is not usable. Nothing is left half "
        "written.\n"
        "\n"
        "Examples:\n"
        "  calorvane-render mix.wav master.flac --preset \"Mix Finalize 1\" --bits 24\n"
        "  calorvane-render take*.wav --output-dir out --output-type flac --set Drive=3dB --set "
        "Mix=50\n";
    return help;
}

std::optional<RenderOptions> parseRenderOptions(int argc, char** argv, std::string* error) {
    RenderOptions options;
    std::vector<std::string> files;
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                *error = arg + " needs " + what;
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (filesOnly) {
            files.push_back(arg);
        } else if (arg == "--") {
            filesOnly = true;
        } else if (arg == "--preset") {
            auto v = value("a preset name, number or file");
            if (!v) return std::nullopt;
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
            options.outputType = v->size() > 1 && (*v)[0] == '.' ? v->substr(1) : *v;
        } else if (arg == "--save-preset") {
            auto v = value("a .kyt file");
            if (!v) return std::nullopt;
            options.savePreset = *v;
        } else if (arg == "--no-dither") {
            options.dither = false;
        } else if (isOverwriteOption(arg)) {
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
        options.inputs = files;
    } else if (files.empty() && !options.savePreset.empty()) {
        // Only the preset file is wanted.
    } else if (files.size() != 2) {
        *error = files.size() > 2 ? "several inputs need --output-dir DIR"
                                  : "give one input file and one output file";
        return std::nullopt;
    } else {
        options.inputs = {files[0]};
        options.output = files[1];
    }
    if (!options.outputType.empty() && options.outputDirectory.empty()) {
        *error = "--output-type goes with --output-dir; otherwise OUT's extension picks the type";
        return std::nullopt;
    }
    if (!options.bank.empty() && options.slot < 0) {
        *error = "--bank needs --slot N";
        return std::nullopt;
    }
    if (options.bank.empty() && options.slot >= 0) {
        *error = "--slot goes with --bank";
        return std::nullopt;
    }
    if (!options.bank.empty() && !options.preset.empty()) {
        *error = "give either --preset or --bank, not both";
        return std::nullopt;
    }
    return options;
}
