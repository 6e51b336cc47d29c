/*
 * Wraps libsndfile for streaming renders. AudioReader::open checks a named file or spools standard
 * input to a temporary file, then collects metadata and any truncation notice before read hands
 * out double frames block by block. AudioWriter::create checks the format, opens the output's
 * temporary file and writes the carried metadata ahead of any audio. write quantizes with optional
 * dither, or clips, each block in place before writing it. commit syncs, closes and hands the
 * temporary file to OutputFile::finish, and both destructors remove the files they leave behind.
 */
#include "tools/render/audio_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "tools/render/output_format.h"

// unique_ptr calls this only for a non-null pointer, so sf_close never sees null.
void SndfileCloser::operator()(SNDFILE* file) const { sf_close(file); }

namespace {

// libsndfile reads a file whose data chunk runs past its end up to the end, and says so only in
// its log: "data : 264600 (should be 149956)".
std::string truncationNotice(SNDFILE* file, const std::string& path) {
    // The log is copied into a fixed 8 kB buffer and scanned line by line; the last line needs no
    // newline, since end falls back to the text's size.
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    std::string text(log);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Only lines about the audio chunk count: "data" for WAV-like files, "SSND" for AIFF;
        // lines lacking a colon or "(should be " are skipped.
        if (line.rfind("data", 0) != 0 && line.rfind("SSND", 0) != 0) continue;
        const auto should = line.find("(should be ");
        const auto colon = line.find(':');
        if (should == std::string::npos || colon == std::string::npos) continue;
        // With the line "data : 264600 (should be 149956)", announced reads 264600 after the colon
        // and present reads 149956, eleven characters past the start of "(should be "; 149956 <
        // 264600 gives the notice.
        const long long announced = std::atoll(line.c_str() + colon + 1);
        const long long present = std::atoll(line.c_str() + should + 11);
        if (present < announced)
            return path + " is shorter than its header says (" + std::to_string(present) + " of " +
                   std::to_string(announced) + " bytes of audio): a truncated file? Rendered what is there";
    }
    return "";
}

// The text fields carried from input to output; metadataOf keeps only those that are set and not
// empty.
constexpr int kCarriedStrings[] = {SF_STR_TITLE, SF_STR_ARTIST, SF_STR_ALBUM, SF_STR_DATE, SF_STR_COMMENT};

AudioMetadata metadataOf(SNDFILE* file) {
    AudioMetadata metadata;
    for (int kind : kCarriedStrings)
        if (const char* text = sf_get_string(file, kind); text != nullptr && *text != 0)
            metadata.strings.emplace_back(kind, text);
    metadata.hasBroadcastInfo = sf_command(file, SFC_GET_BROADCAST_INFO, &metadata.broadcastInfo,
                                           sizeof metadata.broadcastInfo) == SF_TRUE;
    return metadata;
}

}  // namespace

AudioReader::~AudioReader() {
    file.reset();
    if (!spooled.empty()) platform::removeFile(spooled);
}

std::unique_ptr<AudioReader> AudioReader::open(const std::string& path, std::string* error) {
    std::unique_ptr<AudioReader> reader(new AudioReader);
    std::string source = path;
    // Standard input is copied to a uniquely named temporary file first; its path is kept in
    // spooled so the destructor removes it even when opening fails below.
    if (path == "-") {
        reader->spooled = platform::temporaryNameBeside(platform::temporaryFolder() + "/calorvane-input");
        std::string reason;
        if (!platform::spoolStandardInput(reader->spooled, &reason)) {
            *error = "cannot read standard input: " + reason;
            return nullptr;
        }
        source = reader->spooled;
    } else {
        const platform::FileStatus status = platform::fileStatus(path);
        // These checks give a plain reason before libsndfile is asked; an empty named file is
        // refused here, while an empty standard input is caught when sf_open fails.
        const char* problem = status.type == platform::FileType::Missing  ? "there is no such file"
                              : status.type == platform::FileType::Folder ? "it is a folder"
                              : platform::fileSize(path) == 0             ? "the file is empty"
                                                                          : nullptr;
        if (problem != nullptr) {
            *error = "cannot read " + path + ": " + problem;
            return nullptr;
        }
    }
    const std::string shownPath = path == "-" ? "standard input" : path;
    SF_INFO info{};
    SndfileHandle file(sf_open(source.c_str(), SFM_READ, &info));
    if (file == nullptr) {
        *error = "cannot read " + shownPath + ": " +
                 (path == "-" && platform::fileSize(source) == 0 ? std::string("nothing came in")
                                                                : std::string(sf_strerror(nullptr)));
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2) {
        *error = path + " has " + std::to_string(info.channels) +
                 " channels; only mono and stereo files are supported";
        return nullptr;
    }
    if (info.samplerate < 22050 || info.samplerate > 192000) {
        *error = path + " is at " + std::to_string(info.samplerate) +
                 " Hz; supported are 22050 to 192000 Hz";
        return nullptr;
    }
    // Notice and metadata are read while the local handle still owns the file, before it moves
    // into the reader.
    reader->notice = truncationNotice(file.get(), shownPath);
    reader->tags = metadataOf(file.get());
    reader->file = std::move(file);
    reader->audioFormat = {info.channels, info.samplerate, info.format};
    // Streams and some containers announce no length (or an absurd one).
    reader->frames = info.frames >= 0 && info.frames < SF_COUNT_MAX ? info.frames : -1;
    reader->path = shownPath;
    return reader;
}

bool AudioReader::read(double* interleaved, std::size_t frameCount, std::size_t* framesRead,
                       std::string* error) {
    const sf_count_t got = sf_readf_double(file.get(), interleaved, static_cast<sf_count_t>(frameCount));
    // A short read is normal at the end of the file; it is an error only when libsndfile also
    // reports one, or when the count is negative.
    if (got < 0 || (static_cast<std::size_t>(got) < frameCount && sf_error(file.get()) != SF_ERR_NO_ERROR)) {
        *error = "cannot read " + path + ": " + sf_strerror(file.get());
        return false;
    }
    *framesRead = static_cast<std::size_t>(got);
    return true;
}

std::unique_ptr<AudioWriter> AudioWriter::create(const OutputFile& output, const AudioFormat& format, bool dither,
                                                 std::string* error, const AudioMetadata* metadata) {
    const std::string path = output.kind == OutputFile::Kind::StandardOutput ? "standard output" : output.given;
    SF_INFO info{};
    info.channels = format.channels;
    info.samplerate = format.sampleRate;
    info.format = format.format;
    // The format is checked before any file exists, so a refusal leaves nothing on disk.
    if (!sf_format_check(&info)) {
        *error = "libsndfile cannot write " + describeFormat(format.format) + " for " + path;
        return nullptr;
    }
    std::unique_ptr<AudioWriter> writer(new AudioWriter);
    writer->output = output;
    writer->target = path;
    writer->temporary = output.temporaryPath();
    writer->file.reset(sf_open(writer->temporary.c_str(), SFM_WRITE, &info));
    if (writer->file == nullptr) {
        *error = "cannot write " + writer->target + ": " + sf_strerror(nullptr);
        return nullptr;  // the destructor removes whatever sf_open may have left
    }
    // Before any audio: most containers write these into their header.
    if (metadata != nullptr) {
        if (metadata->hasBroadcastInfo) {
            SF_BROADCAST_INFO info = metadata->broadcastInfo;
            sf_command(writer->file.get(), SFC_SET_BROADCAST_INFO, &info, sizeof info);
        }
        for (const auto& [kind, text] : metadata->strings) sf_set_string(writer->file.get(), kind, text.c_str());
    }
    const int subtype = format.format & SF_FORMAT_SUBMASK;
    // Only float and double subtypes keep values beyond full scale; every other subtype is
    // clipped, either here or by libsndfile.
    writer->clips = subtype != SF_FORMAT_FLOAT && subtype != SF_FORMAT_DOUBLE;
    // Nonzero only where this writer quantizes itself; otherwise libsndfile converts the doubles.
    writer->quantizeBits = ditheredBits(format.format);
    writer->dither = dither;
    writer->channels = format.channels;
    // Integer formats clip instead of wrapping around on overs.
    sf_command(writer->file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The PEAK chunk of float files carries the time of writing: without it the same render
    // gives the same bytes (and standard output matches a file).
    sf_command(writer->file.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return writer;
}

AudioWriter::~AudioWriter() {
    file.reset();
    if (!committed && !temporary.empty()) platform::removeFile(temporary);
}

void AudioWriter::quantize(double* interleaved, std::size_t sampleCount) {
    // For 16 bits steps is 32768, so steps run from -32768 to 32767; a sample of 0.5 becomes step
    // 16384 and is written back as exactly 0.5.
    const double steps = std::ldexp(1.0, quantizeBits - 1);  // as libsndfile reads: x = q / 2^(bits-1)
    const auto highest = static_cast<long>(steps) - 1, lowest = -static_cast<long>(steps);
    const auto uniform = [this] {
        noiseState ^= noiseState << 13;  // xorshift64: cheap, and plenty for dither
        noiseState ^= noiseState >> 7;
        noiseState ^= noiseState << 17;
        // The top 53 bits scaled to [0, 1) and moved down by a half give a uniform value in [-0.5,
        // 0.5); the sum of two is triangular over (-1, 1) step.
        return static_cast<double>(noiseState >> 11) * 0x1.0p-53 - 0.5;
    };
    integers.resize(sampleCount);
    for (std::size_t i = 0; i < sampleCount; ++i) {
        const double noise = dither ? uniform() + uniform() : 0.0;
        const long step = std::clamp(std::lround(interleaved[i] * steps + noise), lowest, highest);
        interleaved[i] = static_cast<double>(step) / steps;
        // libsndfile keeps the top bits of a 32-bit integer.
        integers[i] = static_cast<int>(static_cast<std::uint32_t>(step) << (32 - quantizeBits));
    }
}

bool AudioWriter::write(double* interleaved, std::size_t frameCount, std::string* error) {
    const auto frames = static_cast<sf_count_t>(frameCount);
    const std::size_t samples = frameCount * static_cast<std::size_t>(channels);
    sf_count_t written = 0;
    if (quantizeBits > 0) {
        quantize(interleaved, samples);
        written = sf_writef_int(file.get(), integers.data(), frames);
    } else {
        if (clips)
            for (std::size_t i = 0; i < samples; ++i) interleaved[i] = std::clamp(interleaved[i], -1.0, 1.0);
        written = sf_writef_double(file.get(), interleaved, frames);
    }
    if (written != frames) {
        *error = "cannot write " + target + ": " + sf_strerror(file.get());
        return false;
    }
    return true;
}

bool AudioWriter::commit(std::string* error) {
    // Closing flushes the header; a full disk can show up only here.
    sf_write_sync(file.get());
    // The error state is taken before the handle is reset, since it cannot be asked afterwards.
    const int status = sf_error(file.get());
    file.reset();
    if (status != SF_ERR_NO_ERROR) {
        *error = "cannot write " + target + ": " + sf_error_number(status);
        return false;
    }
    // Text already printed to standard output goes out before finish, which may copy the audio
    // there.
    std::fflush(stdout);
    committed = true;  // finish moves or removes the temporary file
    return output.finish(temporary, error);
}

int floatFormatOf(int format) {
    // Probes with one channel at 44100 Hz whether the container takes 32-bit float: WAV with
    // 16-bit PCM gives WAV with float, a container without float gives 0.
    const int container = format & SF_FORMAT_TYPEMASK;
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 44100;
    info.format = container | SF_FORMAT_FLOAT;
    return sf_format_check(&info) ? info.format : 0;
}
