/*
 * Chooses the libsndfile format for an output file. The path's extension is matched first against
 * a small alias table and then against the major formats libsndfile reports. Each candidate is
 * tested with sf_format_check, plus an Opus rate check, before it is accepted. containerForPath
 * yields the container, sometimes with a codec folded in, and outputFormatFor adds the sample
 * subtype from the requested width or from the input's own. Each refusal becomes a message that
 * lists what would work. majorFormats queries the library on every call, so the extension lists,
 * names and messages follow the libsndfile the tool is linked with.
 */
#include "tools/render/output_format.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

namespace {

// Lower-cases byte by byte; the cast to unsigned char keeps std::tolower defined for bytes above
// 127.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text after the last dot of the final path part, lower-cased: "out/Mix.FLAC" gives "flac",
// while "out.d/mix" and "mix" give "".
std::string extensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot that sits before the last slash belongs to a folder name, not to the file.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return lower(path.substr(dot + 1));
}

// Extensions people use that libsndfile's own list spells differently, and the codecs that
// share a container.
struct Alias {
    const char* extension;
    // The container bits alone, or the container ORed with the codec subtype that the extension
    // fixes.
    int format;
};
// containerForPath searches this table before libsndfile's own list, so "ogg" gets Vorbis folded
// in rather than the bare OGG container. Its loop keeps the last match, so if an extension were
// listed twice, the later entry would win.
constexpr Alias kAliases[] = {
    {"aif", SF_FORMAT_AIFF},
    {"aifc", SF_FORMAT_AIFF},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"snd", SF_FORMAT_AU},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

// Headerless files do not say their rate or channels; they would not read back.
bool excluded(int container) { return container == SF_FORMAT_RAW; }

// Looks only at the subtype bits; the container bits play no part.
bool isLossy(int format) {
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS ||
           subtype == SF_FORMAT_MPEG_LAYER_I || subtype == SF_FORMAT_MPEG_LAYER_II ||
           subtype == SF_FORMAT_MPEG_LAYER_III;
}

// The codec a lossy container is written with when the extension does not say.
int defaultCodecOf(int container) {
    // 0 means the container takes a PCM or float subtype rather than a codec of its own.
    if (container == SF_FORMAT_OGG) return SF_FORMAT_VORBIS;
    if (container == SF_FORMAT_MPEG) return SF_FORMAT_MPEG_LAYER_III;
    return 0;
}

// Tests one complete format without opening anything; sf_format_check needs the rate and channel
// count as well as the format bits, so all three are filled in.
bool writable(int format, int sampleRate, int channels) {
    SF_INFO info{};
    info.format = format;
    info.samplerate = sampleRate;
    info.channels = channels;
    if (!sf_format_check(&info)) return false;
    // Opus runs only at these rates; libsndfile would accept the format and fail on opening.
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS)
        return sampleRate == 8000 || sampleRate == 12000 || sampleRate == 16000 ||
               sampleRate == 24000 || sampleRate == 48000;
    return true;
}

// The container bits only, the extension lower-cased, and libsndfile's display name.
struct MajorFormat {
    int format;
    std::string extension, name;
};

// Asks libsndfile for each major format by index, using sf_command with a null handle; entries
// that fail, that have no extension, or that are the headerless raw format are left out.
std::vector<MajorFormat> majorFormats() {
    std::vector<MajorFormat> formats;
    int count = 0;
    // count starts at 0, so the loop does not run if the query leaves it unset.
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 ||
            info.extension == nullptr)
            continue;
        if (excluded(info.format & SF_FORMAT_TYPEMASK)) continue;
        // Masking with the type mask lets later comparisons against other type-masked values match
        // exactly.
        formats.push_back({info.format & SF_FORMAT_TYPEMASK, lower(info.extension), info.name});
    }
    return formats;
}

// Whether this libsndfile writes anything at all in the container (MP3 needs an encoder it may
// have been built without).
bool writesContainer(int format) {
    // Tries the given codec, then 16-bit PCM, 24-bit PCM, float and the container's default codec,
    // all at 48000 Hz stereo. The first one accepted settles it. For MPEG with no codec, the PCM
    // and float tries fail and only Layer III is left to decide.
    const int container = format & SF_FORMAT_TYPEMASK;
    const int codec = format & SF_FORMAT_SUBMASK;
    for (int subtype : {codec, int{SF_FORMAT_PCM_16}, int{SF_FORMAT_PCM_24}, int{SF_FORMAT_FLOAT},
                        defaultCodecOf(container)})
        if (subtype != 0 && writable(container | subtype, 48000, 2)) return true;
    return false;
}

}  // namespace

// Exact, case-sensitive match: "Float" or " 16" give nothing.
std::optional<SampleWidth> sampleWidthFromText(const std::string& text) {
    if (text == "16") return SampleWidth::Bits16;
    if (text == "24") return SampleWidth::Bits24;
    if (text == "32") return SampleWidth::Bits32;
    if (text == "float") return SampleWidth::Float;
    return std::nullopt;
}

// Major formats are skipped if unwritable and deduplicated as they go in. Aliases are then
// appended, and the sort and unique step removes any alias that repeats a major extension, leaving
// an alphabetical list.
std::vector<std::string> writableExtensions() {
    std::vector<std::string> extensions;
    for (const MajorFormat& major : majorFormats())
        if (writesContainer(major.format) &&
            std::find(extensions.begin(), extensions.end(), major.extension) == extensions.end())
            extensions.push_back(major.extension);
    for (const Alias& alias : kAliases)
        if (writesContainer(alias.format)) extensions.emplace_back(alias.extension);
    std::sort(extensions.begin(), extensions.end());
    // std::unique only drops neighbours, which is why the sort must come first.
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    return extensions;
}

std::optional<int> containerForPath(const std::string& path, std::string* error) {
    // Standard output is always WAV, and is not tested.
    if (path == "-") return SF_FORMAT_WAV;
    const std::string extension = extensionOf(path);
    std::optional<int> found;
    for (const Alias& alias : kAliases)
        if (extension == alias.extension) found = alias.format;
    if (!found)
        for (const MajorFormat& major : majorFormats())
            if (major.extension == extension) {
                found = major.format;
                break;
            }
    // A known extension that this build cannot write gets the same message as an unknown one.
    if (found && writesContainer(*found)) return found;
    std::string list;
    for (const std::string& known : writableExtensions()) list += (list.empty() ? "" : " ") + known;
    *error = (extension.empty() ? path + " has no extension to tell the file type"
                                : "cannot write ." + extension + " files (" + path + ")") +
             "; the output's extension picks the type: " + list;
    // *error is written only on failure, so callers must pass a non-null pointer.
    return std::nullopt;
}

std::optional<int> outputFormatFor(const std::string& path, int inputFormat, SampleWidth width,
                                   int sampleRate, int channels, std::string* error) {
    const auto container = containerForPath(path, error);
    if (!container) return std::nullopt;
    const int type = *container & SF_FORMAT_TYPEMASK;
    // "x.opus" carries OGG|OPUS from the alias, "x.ogg" carries OGG|VORBIS, and a bare MPEG
    // container falls back to Layer III through defaultCodecOf. "x.wav" gives codec 0 and takes
    // the PCM path below.
    const int codec = (*container & SF_FORMAT_SUBMASK) != 0 ? *container & SF_FORMAT_SUBMASK
                                                            : defaultCodecOf(type);
    const std::string shownType = path == "-" ? "standard output (WAV)" : path;
    // Lossy path: no width may be given, and the rate and channels must suit the codec; Opus at
    // 44100 Hz, for example, is refused here.
    if (codec != 0) {
        if (width != SampleWidth::AsInput) {
            *error = describeFormat(type | codec) +
                     " is lossy and has no bit depth; drop --bits for " + shownType;
            return std::nullopt;
        }
        if (!writable(type | codec, sampleRate, channels)) {
            *error = "cannot write " + describeFormat(type | codec) + " at " +
                     std::to_string(sampleRate) + " Hz with " + std::to_string(channels) +
                     " channel(s) (" + shownType + ")";
            return std::nullopt;
        }
        return type | codec;
    }
    // subtype stays 0 only when AsInput finds no candidate the container accepts.
    int subtype = 0;
    switch (width) {
        case SampleWidth::Bits16:
            subtype = SF_FORMAT_PCM_16;
            break;
        case SampleWidth::Bits24:
            subtype = SF_FORMAT_PCM_24;
            break;
        case SampleWidth::Bits32:
            subtype = SF_FORMAT_PCM_32;
            break;
        case SampleWidth::Float:
            subtype = SF_FORMAT_FLOAT;
            break;
        case SampleWidth::AsInput: {
            // The input's own subtype comes first, then 24-bit, 16-bit and float. Lossy or empty
            // subtypes are skipped, so an MP3 input written to FLAC takes the first PCM width FLAC
            // accepts rather than Layer III.
            const int kept = inputFormat & SF_FORMAT_SUBMASK;
            for (int candidate :
                 {kept, int{SF_FORMAT_PCM_24}, int{SF_FORMAT_PCM_16}, int{SF_FORMAT_FLOAT}})
                if (candidate != 0 && !isLossy(candidate) &&
                    writable(type | candidate, sampleRate, channels)) {
                    subtype = candidate;
                    break;
                }
            break;
        }
    }
    // An explicit width was set unconditionally above, so it is first tested here. On failure, the
    // message lists every width this container would take at this rate and channel count.
    if (subtype == 0 || !writable(type | subtype, sampleRate, channels)) {
        std::string possible;
        for (auto [candidate, name] :
             {std::pair{SF_FORMAT_PCM_16, "16"}, std::pair{SF_FORMAT_PCM_24, "24"},
              std::pair{SF_FORMAT_PCM_32, "32"}, std::pair{SF_FORMAT_FLOAT, "float"}})
            if (writable(type | candidate, sampleRate, channels))
                possible += (possible.empty() ? "" : ", ") + std::string(name);
        *error = describeFormat(type) + " files cannot hold " +
                 (width == SampleWidth::AsInput ? std::string("this audio") : "these samples") +
                 " at " + std::to_string(sampleRate) + " Hz with " + std::to_string(channels) +
                 " channel(s) (" + shownType + ")" +
                 (possible.empty() ? "" : "; --bits " + possible + " will do");
        return std::nullopt;
    }
    return type | subtype;
}

// Uses libsndfile's name for the container, cut at " (", or "audio" when the container is unknown,
// then appends the sample width or codec. Layer III is reported simply as "MP3".
std::string describeFormat(int format) {
    std::string container;
    for (const MajorFormat& major : majorFormats())
        if (major.format == (format & SF_FORMAT_TYPEMASK)) {
            container = major.name;
            break;
        }
    // "WAV (Microsoft)" reads better as "WAV".
    container = container.substr(0, container.find(" ("));
    if (container.empty()) container = "audio";
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return container + " 8-bit";
        case SF_FORMAT_PCM_16:
            return container + " 16-bit";
        case SF_FORMAT_PCM_24:
            return container + " 24-bit";
        case SF_FORMAT_PCM_32:
            return container + " 32-bit";
        case SF_FORMAT_FLOAT:
            return container + " 32-bit float";
        case SF_FORMAT_DOUBLE:
            return container + " 64-bit float";
        case SF_FORMAT_VORBIS:
            return container + " Vorbis";
        case SF_FORMAT_OPUS:
            return container + " Opus";
        case SF_FORMAT_MPEG_LAYER_III:
            return "MP3";
        // A format with no subtype, as containerForPath can return, is named by its container
        // alone.
        case 0:
            return container;
        default:
            return container + " (encoded)";
    }
}

// Only 16-bit and the two 8-bit subtypes give a nonzero width; 24-bit, 32-bit, float and every
// codec give 0.
int ditheredBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_16:
            return 16;
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 8;
        default:
            return 0;
    }
}
