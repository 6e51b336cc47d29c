// calorvane-presets: looks into preset (.kyt) and bank (.kyb) files and writes the factory set.
//
//   calorvane-presets show FILE
//   calorvane-presets list
//   calorvane-presets factory-bank OUT.kyb
//   calorvane-presets factory-preset NAME|SLOT OUT.kyt
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "effect/core/calorvane_core.h"
#include "effect/presets/preset_store.h"
#include "effect/presets/preset_file_format.h"
#include "effect/presets/factory_presets.h"
#include "platform/message_box.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_help.h"
#include "tools/render/preset_source.h"

namespace {

// One code serves both a wrong command line and a file that cannot be read or written, matching
// the single failure code the help text lists.
constexpr int kExitError = kExitUsage;

constexpr const char* kHelp =
    "calorvane-presets: looks into Calorvane preset (.kyt) and bank (.kyb) files and writes the\n"
    "factory set.\n"
    "\n"
    "usage: calorvane-presets show FILE                      every record: names, values, host texts\n"
    "       calorvane-presets list                           the factory presets by slot\n"
    "       calorvane-presets factory-bank OUT.kyb           what a fresh instance saves as a bank\n"
    "       calorvane-presets factory-preset NAME|SLOT OUT.kyt  one factory preset as a preset file\n"
    "       calorvane-presets --help | --version\n"
    "\n"
    "  -y, --overwrite  replace OUT if it exists (never a read-only file; a link is written\n"
    "                   through and the replaced file keeps its mode)\n"
    "\n"
    "NAME is a factory preset's name (case, blanks and dashes do not matter) or its slot 0..30.\n"
    "The tool never touches the machine's settings.\n"
    "\n"
    "Exit codes: 0 done; 2 a file could not be read or written, or the command line is wrong.\n"
    "\n"
    "Examples:\n"
    "  calorvane-presets factory-preset mastering-first-aid master.kyt\n"
    "  calorvane-presets show master.kyt\n";

// Receives errors that the preset store reports through the platform message sink, prints them
// with the tool's prefix and records that one came; main installs one instance for the whole run
// and reads failed after each save, since the saves shown return nothing.
class StandardErrorSink : public platform::MessageSink {
public:
    void showError(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "calorvane-presets: %s %s\n", caption.c_str(), text.c_str());
        failed = true;
    }
    // Never cleared, so any error earlier in the run also makes a later save count as failed.
    bool failed = false;
};

int usage(const std::string& problem) {
    std::fprintf(stderr, "calorvane-presets: %s\n%s", problem.c_str(),
                 "usage: calorvane-presets show FILE | list | factory-bank OUT.kyb | factory-preset NAME|SLOT OUT.kyt\n"
                 "       (--help says more)\n");
    return kExitError;
}

int list() {
    // Slots run from 0 to kPresetSlotCount - 1, each on its own line with the slot right-aligned
    // in two columns.
    for (int slot = 0; slot < kPresetSlotCount; ++slot) std::printf("%2d  %s\n", slot, factoryPresetName(slot));
    return 0;
}

// Strips spaces only, not tabs: "  12.0 " gives first 2 and last 5, so substr(2, 4) returns
// "12.0"; a text of spaces alone, or an empty one, gives "".
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Prints each record with every value, its name and the text a host would show for it.
int show(const std::string& path) {
    std::string error;
    const auto bytes = preset_file::readFile(path, &error);
    if (!bytes) {
        std::fprintf(stderr, "calorvane-presets: %s\n", error.c_str());
        return kExitError;
    }
    std::vector<PresetRecord> records;
    // A bank is told from a preset by its fifth byte alone; a file of four bytes or fewer is
    // parsed as a preset.
    const bool bank = bytes->size() > 4 && (*bytes)[4] == '7';
    if (bank) {
        auto parsed = preset_file::parseBank(*bytes, &error);
        if (parsed) records = *parsed;
    } else if (auto parsed = preset_file::parsePreset(*bytes, &error)) {
        records.push_back(*parsed);
    }
    // Either parse failing leaves records empty, and error then holds the parser's reason.
    if (records.empty()) {
        std::fprintf(stderr, "calorvane-presets: %s: %s\n", path.c_str(), error.c_str());
        return kExitError;
    }
    // The effect core alone reads the values as a host would, without settings or editor.
    PresetStore presets(model::kMainVariant);
    CalorvaneCore effect(model::kMainVariant, presets);
    // Judged from the first record only; every record is still set and printed with its own
    // valueCount.
    const bool olderLayout = records.front().valueCount < Param::PresetCount;
    std::printf("%s: %s, %zu record%s%s\n", path.c_str(), bank ? "bank" : "preset", records.size(),
                records.size() == 1 ? "" : "s", olderLayout ? " (older layout: 30 values each)" : "");
    for (std::size_t r = 0; r < records.size(); ++r) {
        const PresetRecord& record = records[r];
        // All values of a record are set before any is displayed; with an older record, parameters
        // beyond its valueCount keep what the previous record or the defaults left.
        for (int k = 0; k < record.valueCount; ++k) effect.setParameter(k, record.values[static_cast<std::size_t>(k)]);
        std::printf("\n[%zu] \"%s\"\n", r, record.name.c_str());
        for (int k = 0; k < record.valueCount; ++k) {
            // Zeroed so the text stays terminated even where parameterDisplay writes nothing.
            char display[64] = {};
            effect.parameterDisplay(k, display);
            std::string shown = trimmed(display);
            const std::string unit = trimmed(effect.parameterLabel(k));
            // The unit follows the value after one space, or stands alone when the value text is
            // empty.
            if (!unit.empty()) shown += (shown.empty() ? "" : " ") + unit;
            std::printf("  %2d  %-12s %8.6f  %s\n", k, trimmed(effect.parameterName(k)).c_str(),
                        static_cast<double>(record.values[static_cast<std::size_t>(k)]), shown.c_str());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version are answered before the sink is installed, so they never go through it.
    if (const auto answered = answerHelpOrVersion(argc, argv, "calorvane-presets", kHelp)) return *answered;
    StandardErrorSink sink;
    platform::setMessageSink(&sink);

    std::vector<std::string> args;
    OutputRules rules;
    // The overwrite option may come anywhere on the line; every other argument is positional.
    for (int i = 1; i < argc; ++i)
        if (isOverwriteOption(argv[i]))
            rules.overwrite = true;
        else
            args.emplace_back(argv[i]);
    // The file is checked before anything is made, and only preset and bank names are written.
    const auto checkedOutput = [&rules](const std::string& path, const char* extension) -> std::optional<OutputFile> {
        rules.extensions = {extension};
        std::string error;
        auto output = checkOutput(path, rules, &error);
        if (output && output->kind == OutputFile::Kind::Special) {
            error = "cannot write " + path + ": it is a device or a pipe, not a file";
            output.reset();
        }
        if (!output) std::fprintf(stderr, "calorvane-presets: %s\n", error.c_str());
        return output;
    };
    if (args.size() == 2 && args[0] == "show") return show(args[1]);
    if (args.size() == 2 && args[0] == "factory-bank") {
        const auto output = checkedOutput(args[1], "kyb");
        if (!output) return kExitError;
        // The fresh store is what a new instance holds, so its bank is the factory set; failures
        // arrive through the sink, not as a return value.
        PresetStore(model::kMainVariant).saveBank(output->path);
        // The replaced file's mode is kept only after a save that reported no error.
        if (!sink.failed) output->keepMode();
        if (sink.failed) std::fprintf(stderr, "calorvane-presets: cannot write %s\n", args[1].c_str());
        return sink.failed ? kExitError : 0;
    }
    if (args.size() == 1 && args[0] == "list") return list();
    if (args.size() == 3 && args[0] == "factory-preset") {
        std::string error;
        // The name or slot is resolved before the output is checked, so a wrong name is reported
        // on its own and no output file is looked at.
        const int slot = factorySlotOf(args[1], &error);
        if (slot < 0) {
            std::fprintf(stderr, "calorvane-presets: %s\n", error.c_str());
            return kExitError;
        }
        const auto output = checkedOutput(args[2], "kyt");
        if (!output) return kExitError;
        PresetStore(model::kMainVariant).savePreset(output->path, slot);
        if (!sink.failed) output->keepMode();
        if (sink.failed) std::fprintf(stderr, "calorvane-presets: cannot write %s\n", args[2].c_str());
        return sink.failed ? kExitError : 0;
    }
    if (args.empty()) return usage("say what to do");
    // A known command with the wrong number of arguments gets its own message, told apart from a
    // word that is not a command at all.
    const bool known = args[0] == "show" || args[0] == "list" || args[0] == "factory-bank" || args[0] == "factory-preset";
    return usage(known ? args[0] + " takes other arguments" : "unknown command \"" + args[0] + "\"");
}
