// tessarine-host: the Tessarine host simulator on the command line. Loads the stand-in engine
// and extension libraries, then wrapper.so as the host does, and lists what the plug-in offers
// or renders audio files through it as one of its three types, with the effect's latency
// compensated so the output lines up with the input sample for sample.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/framework/control_value.h"
#include "effect/model/param_index.h"
#include "host/tessarine/elf_resources.h"
#include "host/tessarine/page_tables.h"
#include "host/tessarine/tessarine_host.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/x11_view_port.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_help.h"
#include "tools/render/audio_file.h"
#include "tools/render/output_format.h"
#include "tools/render/parameter_values.h"
#include "vst/aeffect.h"

namespace {

// Upper limit for --quantum and --buffer, matching the 65536 given in parseCount's message.
constexpr std::int32_t kMaxFrames = 65536;

constexpr const char* kUsage =
    "usage: tessarine-host list [--wrapper PATH]\n"
    "       tessarine-host pages [--wrapper PATH]\n"
    "       tessarine-host edit [--type kelm-stereo|kelm-mono] [--seconds S] [--wrapper PATH]\n"
    "       tessarine-host render --type kelm-stereo|kelm-mono|offlane IN.wav OUT.wav\n"
    "                             [--set NAME=VALUE ...] [--bypass-at SECONDS]\n"
    "                             [--quantum N] [--buffer N] [--format float] [--wrapper PATH]\n"
    "                             [--overwrite|-y] [--quiet]\n"
    "       tessarine-host --help | --version\n"
    "\n"
    "render: OUT's extension picks the file type (wav, flac, aiff, ...); an existing OUT is\n"
    "replaced only with --overwrite (-y), never an input or a read-only file.\n";

// Thrown to end a command early. main prints the message to stderr and returns the code; code 0
// means --help or -h reached parseOptions, and main then prints the usage text and returns 0.
struct Failure {
    int code;
    std::string message;
};

// Filled by parseOptions. When no option sets them, quantum is 32 frames and buffer is 512 frames.
struct Options {
    std::string command;
    std::string type;
    std::string input, output;
    std::vector<std::string> settings;
    std::optional<double> bypassAt;
    std::int32_t quantum = 32;
    std::int32_t buffer = 512;
    std::string wrapper;
    bool quiet = false;
    bool floatOutput = false;
    bool overwrite = false;
    std::optional<double> seconds;
};

// strtol with an end pointer rejects empty text, trailing characters such as "12x", and values
// outside 1..65536. For example, "0" or "70000" throws a usage Failure that names the option.
std::int32_t parseCount(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || value < 1 || value > kMaxFrames)
        throw Failure{
            kExitUsage,
            option + " takes a whole number of frames from 1 to 65536, not \"" + text + "\""};
    return static_cast<std::int32_t>(value);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // value takes the next argument and advances i so the loop skips it; an option given last
        // in argv throws "needs a value".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw Failure{kExitUsage, argument + " needs a value"};
            return argv[++i];
        };
        if (argument == "--type")
            options.type = value();
        else if (argument == "--set")
            options.settings.push_back(value());
        else if (argument == "--bypass-at") {
            const std::string text = value();
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            // Negative, infinite, NaN or partly numeric text is rejected; 0 is accepted and means
            // bypass from the first block.
            if (text.empty() || *end != 0 || !std::isfinite(seconds) || seconds < 0)
                throw Failure{kExitUsage,
                              "--bypass-at takes a time in seconds, not \"" + text + "\""};
            options.bypassAt = seconds;
        } else if (argument == "--quantum")
            options.quantum = parseCount(argument, value());
        else if (argument == "--buffer")
            options.buffer = parseCount(argument, value());
        else if (argument == "--wrapper")
            options.wrapper = value();
        else if (argument == "--seconds") {
            const std::string text = value();
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            // --seconds must be above 0 and at most 86400; editView later turns it into
            // milliseconds in a 32-bit unsigned count.
            if (text.empty() || *end != 0 || !std::isfinite(seconds) || seconds <= 0 ||
                seconds > 86400)
                throw Failure{kExitUsage,
                              "--seconds takes a time in seconds, not \"" + text + "\""};
            options.seconds = seconds;
        } else if (argument == "--quiet")
            options.quiet = true;
        else if (isOverwriteOption(argument))
            options.overwrite = true;
        else if (argument == "--format") {
            // value() takes the next argument whatever it is, so "--format wav" fails here instead
            // of leaving "wav" as a file name.
            if (value() != "float") throw Failure{kExitUsage, "--format takes \"float\""};
            options.floatOutput = true;
        } else if (argument == "--help" || argument == "-h")
            throw Failure{0, ""};
        else if (argument.size() > 1 && argument[0] == '-')
            throw Failure{kExitUsage, "unknown option " + argument};
        else
            positional.push_back(argument);
    }
    // The first positional argument is the command; each command checks how many of the rest it
    // takes.
    if (positional.empty()) throw Failure{kExitUsage, "no command given"};
    options.command = positional[0];
    if (options.command == "list" || options.command == "pages") {
        if (positional.size() != 1) throw Failure{kExitUsage, options.command + " takes no files"};
    } else if (options.command == "edit") {
        if (positional.size() != 1) throw Failure{kExitUsage, "edit takes no files"};
        // edit defaults to the stereo type and accepts only the two KELM types.
        if (options.type.empty()) options.type = "kelm-stereo";
        if (options.type != "kelm-stereo" && options.type != "kelm-mono")
            throw Failure{kExitUsage, "edit takes --type kelm-stereo or kelm-mono"};
        if (options.bypassAt) throw Failure{kExitUsage, "edit does not take --bypass-at"};
    } else if (options.command == "render") {
        if (positional.size() != 3)
            throw Failure{kExitUsage, "render needs an input and an output file"};
        options.input = positional[1];
        options.output = positional[2];
        if (options.type.empty())
            throw Failure{kExitUsage, "render needs --type kelm-stereo, kelm-mono or offlane"};
        if (options.type != "kelm-stereo" && options.type != "kelm-mono" &&
            options.type != "offlane")
            throw Failure{kExitUsage, "unknown type \"" + options.type +
                                          "\"; use kelm-stereo, kelm-mono or offlane"};
        // --bypass-at is refused with offlane, so only KELM renders switch bypass on.
        if (options.type == "offlane" && options.bypassAt)
            throw Failure{kExitUsage, "--bypass-at works with the real-time types only"};
    } else {
        throw Failure{kExitUsage, "unknown command \"" + options.command + "\""};
    }
    return options;
}

// Lookup order: the --wrapper value, then the TESSARINE_WRAPPER environment variable, then the
// built-in path.
std::string findWrapper(const std::string& requested) {
    if (!requested.empty()) return requested;
    if (const char* fromEnvironment = std::getenv("TESSARINE_WRAPPER")) return fromEnvironment;
    return TESSARINE_BUILT_WRAPPER;
}

// A missing file is a usage error. A library that exists but cannot be opened exits with
// kExitFailure and the loader's message.
std::unique_ptr<tessarine::PlugInLibrary> openLibrary(const Options& options) {
    const std::string path = findWrapper(options.wrapper);
    if (!platform::fileExists(path)) throw Failure{kExitUsage, "no plug-in library at " + path};
    std::string error;
    auto library = tessarine::PlugInLibrary::open(path, TESSARINE_ENGINE_FOLDER, &error);
    if (library == nullptr) throw Failure{kExitFailure, error};
    return library;
}

// Drops trailing newlines and turns inner ones into '|', so "A\nB\n" prints as "A|B".
std::string oneLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    for (char& c : text)
        if (c == '\n') c = '|';
    return text;
}

// A control's page-table ID as a person reads it: without the padding blanks.
std::string slotText(const std::string& id) {
    // A single blank ID is an empty slot and is shown as "-".
    if (id == " ") return "-";
    std::string text;
    // Leading blanks are dropped and each run of blanks collapses to one, then a trailing blank is
    // removed: "  Gain  Lo " becomes "Gain Lo".
    for (const char c : id)
        if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Reads the page tables straight from the library file without opening the library as a plug-in.
// It prints the plug-in entries, each layout's surfaces and pages, and then the short names of
// each control.
int pages(const Options& options) {
    const std::string path = findWrapper(options.wrapper);
    if (!platform::fileExists(path)) throw Failure{kExitUsage, "no plug-in library at " + path};
    // readResource looks for the section ".rsrc.VXMLPAGETABLE.IDR_VXMLPAGETABLE".
    const auto resource = tessarine::readResource(path, "VXMLPAGETABLE", "IDR_VXMLPAGETABLE");
    if (!resource) throw Failure{kExitFailure, path + " carries no control-surface page tables"};
    std::string error;
    const auto tables = tessarine::parsePageTables(*resource, &error);
    if (!tables) throw Failure{kExitFailure, "the page tables cannot be read: " + error};
    std::printf("Page tables %s (%zu bytes)\n\n", tables->version.c_str(), resource->size());
    for (const auto& plugin : tables->plugins)
        std::printf("%s %s %s  %s  -> \"%s\"\n", plugin.manID.c_str(), plugin.prodID.c_str(),
                    plugin.plugID.c_str(), plugin.description.c_str(), plugin.layout.c_str());
    for (const auto& layout : tables->layouts) {
        std::printf("\nLayout \"%s\"\n", layout.name.c_str());
        for (const auto& table : layout.tables) {
            std::printf("\n  Surface %s, %d controls a page, %zu pages\n", table.type.c_str(),
                        table.pageSize, table.pages.size());
            for (const auto& page : table.pages) {
                std::string slots;
                for (const std::string& id : page.ids)
                    slots += (slots.empty() ? "" : " | ") + slotText(id);
                std::printf("    %2d: %s\n", page.number, slots.c_str());
            }
        }
    }
    std::printf("\nShort names\n");
    for (const auto& control : tables->controls) {
        std::string names;
        for (const auto& name : control.names)
            names += "  " + name.type + "/" + std::to_string(name.width) + " \"" + name.text + "\"";
        std::printf("  %-16s%s\n", slotText(control.id).c_str(), names.c_str());
    }
    return 0;
}

// The host's plug-in window with the plug-in's view in it, idled every 20 ms until the window
// is closed (or --seconds have passed). Control changes from the editor are printed.
int editView(const Options& options) {
    auto library = openLibrary(options);
    // "kelm-mono" maps to KCVs and anything else maps to KCVm; after parseOptions that can only be
    // kelm-stereo. These are the same codes render uses.
    const int type =
        library->typeIndex(fourCharCode(options.type == "kelm-mono" ? "KCVs" : "KCVm"));
    TessStatus status = 0;
    // The process is built at 44100 Hz only to host the view.
    auto process = library->createProcess(type, 44100, &status);
    if (process == nullptr)
        throw Failure{kExitFailure,
                      "the plug-in built no process (" + std::to_string(status) + ")"};
    const TessRect rect = process->viewRect();
    // The window is sized from right and bottom, so a rectangle without a positive extent in both
    // means there is no view.
    if (rect.right <= 0 || rect.bottom <= 0) throw Failure{kExitFailure, "the plug-in has no view"};
    auto window =
        platform::HostViewWindow::open("tessarine-host: KYT Calorvane2", rect.right, rect.bottom);
    if (window == nullptr) throw Failure{kExitFailure, "no X display to open a window on"};
    tessarine::ViewPort port{static_cast<unsigned long>(window->window())};
    process->setViewPort(&port);
    std::printf("View port 0x%lx, view %d x %d\n", port.window, rect.right, rect.bottom);
    std::fflush(stdout);
    const std::uint32_t start = platform::monotonicMilliseconds();
    // Without --seconds the limit stays 0 but is never tested, because the loop condition stops at
    // !options.seconds. With --seconds 2.5 the limit is 2500 ms. Unsigned subtraction gives the
    // right elapsed time even if the millisecond counter wraps.
    const auto limit = static_cast<std::uint32_t>(options.seconds.value_or(0) * 1000.0);
    while (window->pump() &&
           (!options.seconds || platform::monotonicMilliseconds() - start < limit)) {
        // On each pass the process and its view are idled, the changes reported since the last
        // pass are printed, and then the changes are cleared so each one is printed once.
        process->idle();
        process->viewIdle();
        for (const tessarine::ControlChange& change : process->reportedChanges()) {
            // Only the first line of a multi-line control name is printed.
            const std::string name = process->controlInfo(change.number).name;
            std::printf("control %d \"%s\" = %s\n", change.number,
                        name.substr(0, name.find('\n')).c_str(),
                        process->controlText(change.number, change.value, 64).c_str());
        }
        std::fflush(stdout);
        process->clearReportedChanges();
        platform::sleepMilliseconds(20);
    }
    // The view port is detached before the process and window are destroyed on return.
    process->setViewPort(nullptr);
    return 0;
}

// Prints the group and the type table, then builds a stereo process at 44100 Hz to report its
// latency and each control with its range.
int list(const Options& options) {
    auto library = openLibrary(options);
    const TessGroupInfo group = library->group();
    std::printf("Product:   %s (version %d)\n", group.productName, group.productVersion);
    std::printf("Maker:     %s (%s)\n", oneLine(group.makerName).c_str(),
                tessarine::codeText(group.makerCode).c_str());
    std::printf("Version:   %s\n", library->versionText().c_str());
    std::printf("Settings:  %s\n", library->settingsBaseName().c_str());
    for (const std::string& file : library->registeredResourceFiles())
        std::printf("Resources: %s\n", file.c_str());
    // The version resource comes from the section ".rsrc.VERSION.VS_VERSION_INFO"; the line is
    // left out when that section is absent.
    if (const auto resource =
            tessarine::readResource(library->path(), "VERSION", "VS_VERSION_INFO"))
        std::printf("Version resource:\n  %s\n", oneLine(*resource).c_str());
    std::printf("\n%-5s %-5s %-10s %-9s %-12s %s\n", "code", "prod", "form", "category", "channels",
                "capabilities");
    for (const TessTypeInfo& type : library->types()) {
        std::string capabilities;
        for (int i = 0; i < type.capabilityCount; ++i)
            capabilities += (i > 0 ? ", " : "") + std::to_string(type.capabilities[i]);
        char channels[32];
        std::snprintf(channels, sizeof channels, "%d -> %d", tessStemChannels(type.inputFormat),
                      tessStemChannels(type.outputFormat));
        std::printf("%-5s %-5s %-10s %-9d %-12s %s  (%s)\n",
                    tessarine::codeText(type.plugInCode).c_str(),
                    tessarine::codeText(type.productCode).c_str(),
                    type.form == kTessFormOffline ? "Offlane" : "KELM", type.category, channels,
                    capabilities.c_str(), type.name);
    }

    const int stereo = library->typeIndex(fourCharCode("KCVm"));
    TessStatus status = 0;
    auto process = library->createProcess(stereo, 44100, &status);
    if (process == nullptr)
        throw Failure{kExitFailure,
                      "the plug-in built no process (" + std::to_string(status) + ")"};
    std::int32_t latency = 0;
    process->latency(&latency);
    std::printf("\nLatency at 44100 Hz: %d frames\n\n", latency);
    std::printf("%3s  %-28s %-16s %-10s %-10s %-10s %s\n", "no.", "name", "kind", "minimum",
                "default", "maximum", "unit");
    // Control numbers run from 1 to controlCount inclusive.
    for (std::int32_t number = 1; number <= process->controlCount(); ++number) {
        const TessControlInfo info = process->controlInfo(number);
        std::printf("%3d  %-28s %-16s %-10s %-10s %-10s %s%s\n", number, oneLine(info.name).c_str(),
                    info.kindName,
                    ("\"" + process->controlText(number, INT32_MIN, 9) + "\"").c_str(),
                    ("\"" + process->controlText(number, info.defaultValue, 9) + "\"").c_str(),
                    ("\"" + process->controlText(number, INT32_MAX, 9) + "\"").c_str(),
                    process->controlUnit(number).c_str(),
                    info.masterBypass != 0 ? "  (master bypass)" : "");
    }
    return 0;
}

// Reads the FineTune control (parameter index plus 2, as in applySettings) and takes the leading
// number of its text as a percent. Below 20 gives 0.125, below 40 gives 0.25, below 75 gives 0.5,
// and anything else gives 1.0; "50 %" gives 0.5, and text with no number gives 0 and so 0.125.
double fineScaleOf(tessarine::HostedProcess& process) {
    const std::int32_t number = Param::FineTune + 2;
    const double percent =
        std::atof(process.controlText(number, process.controlValue(number)).c_str());
    return percent < 20 ? 0.125 : percent < 40 ? 0.25 : percent < 75 ? 0.5 : 1.0;
}

// --set as calorvane-render takes it, FineTune first; each becomes a host control change.
void applySettings(tessarine::HostedProcess& process, const std::vector<std::string>& settings) {
    // Two passes move FineTune settings to the front and keep the given order within each group.
    // fineScaleOf is read again before every setting is parsed, so the settings after it see the
    // FineTune value just set.
    std::vector<std::string> ordered;
    for (const std::string& text : settings)
        if (parameterIndexByName(text.substr(0, text.find('='))) == Param::FineTune)
            ordered.push_back(text);
    for (const std::string& text : settings)
        if (parameterIndexByName(text.substr(0, text.find('='))) != Param::FineTune)
            ordered.push_back(text);
    for (const std::string& text : ordered) {
        std::string error;
        const auto setting = parseParameterSetting(text, fineScaleOf(process), &error);
        if (!setting) throw Failure{kExitUsage, error};
        // The normalized 0..1 value becomes an integer control value, and parameter index i is
        // sent as control number i + 2.
        const std::int32_t value = ContinuousToControlValue(setting->normalized, 0.0, 1.0);
        if (process.setControl(setting->index + 2, value) != kTessNoError)
            throw Failure{kExitFailure, "the plug-in has no control for " + text};
    }
}

// Checks the output path and format first, then reads the whole input into memory and builds one
// process per instance with the settings applied. Each instance renders its channels in calls of
// at most buffer frames, with latency compensation. A result with a non-finite sample is refused;
// otherwise the output is written and committed.
int render(const Options& options) {
    std::string error;
    OutputRules rules;
    rules.overwrite = options.overwrite;
    rules.inputs = {options.input};
    // The output is checked before any work, so an existing file without --overwrite, or the input
    // given as the output, fails early as a usage error.
    const auto output = checkOutput(options.output, rules, &error);
    if (!output) throw Failure{kExitUsage, error};
    if (!containerForPath(options.output, &error)) throw Failure{kExitUsage, error};
    auto reader = AudioReader::open(options.input, &error);
    if (!reader) throw Failure{kExitUsage, error};
    if (!reader->warning().empty())
        std::fprintf(stderr, "tessarine-host: warning: %s\n", reader->warning().c_str());
    AudioFormat format = reader->format();
    const auto outputFormat =
        outputFormatFor(options.output, format.format,
                        options.floatOutput ? SampleWidth::Float : SampleWidth::AsInput,
                        format.sampleRate, format.channels, &error);
    if (!outputFormat) throw Failure{kExitUsage, error};
    format.format = *outputFormat;
    const int fileChannels = format.channels;

    std::vector<double> interleaved;
    // Reads 4096 frames at a time and stops at the first short read, so a file whose length is an
    // exact multiple of 4096 ends with one read that returns 0 frames.
    std::vector<double> block(4096 * static_cast<std::size_t>(fileChannels));
    for (;;) {
        std::size_t got = 0;
        if (!reader->read(block.data(), 4096, &got, &error)) throw Failure{kExitFailure, error};
        interleaved.insert(interleaved.end(), block.begin(),
                           block.begin() + static_cast<std::ptrdiff_t>(got) * fileChannels);
        if (got < 4096) break;
    }
    // Counts whole frames. For example, 10000 interleaved stereo samples give 5000 frames.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(fileChannels);

    auto library = openLibrary(options);
    // The maximum quantum is set on the library before any process is created.
    library->setMaximumQuantum(options.quantum);
    const std::int32_t code = options.type == "kelm-stereo" ? fourCharCode("KCVm")
                              : options.type == "kelm-mono" ? fourCharCode("KCVs")
                                                            : fourCharCode("KCVa");
    const int typeIndex = library->typeIndex(code);
    if (typeIndex < 0)
        throw Failure{kExitFailure, "the plug-in offers no " + options.type + " type"};
    const TessTypeInfo type = library->types()[static_cast<std::size_t>(typeIndex)];
    const int typeChannels = tessStemChannels(type.inputFormat);
    // A mono type on a stereo file runs as two instances, one per channel (dual mono).
    const int instances = typeChannels == 1 ? fileChannels : 1;
    // A stereo type always gets two buffers. With a mono file, sampleAt feeds channel 0 to both
    // inputs and store keeps only the left output.
    const int channelsPerInstance = typeChannels == 1 ? 1 : 2;

    std::vector<std::unique_ptr<tessarine::HostedProcess>> processes;
    for (int i = 0; i < instances; ++i) {
        TessStatus status = 0;
        auto process = library->createProcess(typeIndex, format.sampleRate, &status);
        if (process == nullptr)
            throw Failure{kExitFailure,
                          "the plug-in built no process (" + std::to_string(status) + ")"};
        applySettings(*process, options.settings);
        processes.push_back(std::move(process));
    }
    std::int32_t latency = 0;
    // The latency of the first instance is used for every instance.
    processes[0]->latency(&latency);
    const bool offline = type.form == kTessFormOffline;
    const auto buffer = static_cast<std::size_t>(options.buffer);
    // 1.5 s at 48000 Hz gives frame 72000. Without --bypass-at the frame is SIZE_MAX, which is
    // never reached.
    const std::size_t bypassFrame =
        options.bypassAt ? static_cast<std::size_t>(*options.bypassAt * format.sampleRate)
                         : SIZE_MAX;

    // Per instance: the file channel(s) it takes, rendered into `result`.
    std::vector<double> result(frames * static_cast<std::size_t>(fileChannels), 0.0);
    // Two input and two output buffers of buffer frames each, reused for every instance and every
    // call.
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
        in[c].assign(buffer, 0.0f);
        out[c].assign(buffer, 0.0f);
    }
    for (int instance = 0; instance < instances; ++instance) {
        tessarine::HostedProcess& process = *processes[static_cast<std::size_t>(instance)];
        auto sampleAt = [&](std::size_t frame, int channel) -> float {
            if (frame >= frames) return 0.0f;
            // Frames past the end read as silence, which fills the extra latency frames. With
            // several instances each one reads its own file channel; a single instance clamps to
            // the last file channel.
            const int fileChannel = instances > 1 ? instance : std::min(channel, fileChannels - 1);
            return static_cast<float>(interleaved[frame * static_cast<std::size_t>(fileChannels) +
                                                  static_cast<std::size_t>(fileChannel)]);
        };
        // Output frames past the file's end are dropped. With several instances each writes only
        // its own column.
        auto store = [&](std::size_t frame, const float* left, const float* right) {
            if (frame >= frames) return;
            double* row = &result[frame * static_cast<std::size_t>(fileChannels)];
            if (instances > 1)
                row[instance] = static_cast<double>(*left);
            else {
                row[0] = static_cast<double>(*left);
                if (fileChannels == 2) row[1] = static_cast<double>(*right);
            }
        };
        const float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        std::size_t consumed = 0, produced = 0;
        bool bypassed = false;
        // An offline instance starts a pass before its first render call.
        if (offline) process.offlinePassStart();
        // Real time: the host delays nothing itself, so it feeds `latency` frames more and
        // drops as many at the start. Offline: the plug-in asks for the extra frames itself.
        const std::size_t totalInput =
            offline ? frames : frames + static_cast<std::size_t>(latency);
        std::size_t needed = totalInput;
        // Offline: the first `latency` input frames of a pass deliver nothing, and a call that
        // reaches their end consumes only up to it.
        std::size_t swallow = offline ? static_cast<std::size_t>(latency) : 0;
        // The input need grows by the latency only once the first block is done: a file
        // shorter than the latency still gets its whole first block.
        while (consumed < needed || swallow > 0) {
            // While frames are still being swallowed, a call covers at most the remaining
            // swallowed frames, so it ends exactly where they end.
            const std::size_t count =
                swallow > 0 ? std::min(buffer, swallow) : std::min(buffer, needed - consumed);
            if (count == 0) break;
            // Bypass is switched on before the call that reaches bypassFrame, so it takes effect
            // up to buffer − 1 frames early. With buffer 512 and bypassFrame 1000, it is set
            // before the call for frames 512..1023.
            if (!bypassed && consumed + count > bypassFrame) {
                // Control 1 receives state 1.
                process.setControl(1, StateToControlValue(1));
                bypassed = true;
            }
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < channelsPerInstance; ++c) in[c][i] = sampleAt(consumed + i, c);
            const std::int32_t got =
                process.render(inputs, channelsPerInstance, outputs, channelsPerInstance,
                               static_cast<std::int32_t>(count));
            // produced counts every output frame of this instance. In real time the first latency
            // frames are dropped, so with a latency of 64, output frame 64 lands at file frame 0.
            for (std::int32_t i = 0; i < got; ++i, ++produced) {
                const std::size_t position = produced;
                if (!offline && position < static_cast<std::size_t>(latency)) continue;
                const std::size_t frame =
                    offline ? position : position - static_cast<std::size_t>(latency);
                store(frame, &out[0][static_cast<std::size_t>(i)],
                      &out[channelsPerInstance - 1][static_cast<std::size_t>(i)]);
            }
            // While swallowing, no more than the remaining swallow frames count as consumed.
            const std::size_t used = swallow > 0 ? std::min(count, swallow) : count;
            if (swallow > 0) swallow -= used;
            consumed += used;
            // After each offline call the plug-in reports how many input frames it needs for the
            // file's frames, and the loop compares that total with consumed.
            if (offline)
                needed = static_cast<std::size_t>(
                    process.offlineInputNeed(static_cast<std::int32_t>(frames)));
        }
    }
    // All instances are checked before a writer is created, so a NaN or infinite sample leaves no
    // output file.
    for (double sample : result)
        if (!std::isfinite(sample))
            throw Failure{kExitFailure,
                          "the effect produced samples that are not numbers; nothing written"};

    // The output is dithered, and the input's metadata is passed to the writer.
    auto writer = AudioWriter::create(*output, format, /*dither=*/true, &error, &reader->metadata());
    if (!writer) throw Failure{kExitUsage, error};
    // An input with no frames skips the write but is still committed.
    if (frames > 0 && !writer->write(result.data(), frames, &error))
        throw Failure{kExitFailure, error};
    if (!writer->commit(&error)) throw Failure{kExitFailure, error};
    if (!options.quiet) {
        std::printf("%s -> %s  (%s, %d Hz, %.2f s)\n", options.input.c_str(),
                    options.output.c_str(), fileChannels == 2 ? "stereo" : "mono",
                    format.sampleRate, static_cast<double>(frames) / format.sampleRate);
        // The instance count tells a dual-mono run (two instances) from a single instance.
        std::printf("type:     %s (%s, %d instance%s)   quantum %d   buffer %d\n",
                    options.type.c_str(), tessarine::codeText(code).c_str(), instances,
                    instances == 1 ? "" : "s", options.quantum, options.buffer);
        for (const std::string& setting : options.settings)
            std::printf("set:      %s\n", setting.c_str());
        if (options.bypassAt) std::printf("bypass:   from %.3f s\n", *options.bypassAt);
        std::printf("latency compensated: %d samples\n", latency);
    }
    return 0;
}

}  // namespace

// Help and version are answered before parsing. Otherwise the chosen command runs, and any Failure
// or std::exception becomes a message and an exit code.
int main(int argc, char** argv) {
    if (const auto answered = answerHelpOrVersion(argc, argv, "tessarine-host", kUsage)) return *answered;
    try {
        const Options options = parseOptions(argc, argv);
        if (options.command == "list") return list(options);
        if (options.command == "pages") return pages(options);
        if (options.command == "edit") return editView(options);
        return render(options);
    } catch (const Failure& failure) {
        if (failure.code == 0) {
            std::printf("%s", kUsage);
            return 0;
        }
        std::fprintf(stderr, "tessarine-host: %s\n", failure.message.c_str());
        // The usage text follows on stderr only for usage errors that contain a blank and either
        // start with "unknown", contain "needs", or start with "no command". "render needs an
        // input and an output file" prints it, but "--format takes \"float\"" does not.
        if (failure.code == kExitUsage && failure.message.find(' ') != std::string::npos &&
            (failure.message.rfind("unknown", 0) == 0 ||
             failure.message.find("needs") != std::string::npos ||
             failure.message.rfind("no command", 0) == 0))
            std::fprintf(stderr, "%s", kUsage);
        return failure.code;
    } catch (const std::exception& exception) {
        // Any other exception, such as an allocation failure while a large input is held in
        // memory, exits with kExitFailure.
        std::fprintf(stderr, "tessarine-host: %s\n", exception.what());
        return kExitFailure;
    }
}
