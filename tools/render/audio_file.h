// Streaming audio file input and output through libsndfile, in interleaved double samples, so a
// render holds one block in memory however long the file is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sndfile.h>

#include "tools/common/output_file.h"

struct AudioFormat {
    int channels = 0;
    int sampleRate = 0;
    int format = 0;  // libsndfile container and sample format
};

// What a file says about its music: title, artist, album, date, comment and the broadcast-wave
// description, carried from input to output where the output type can hold them.
struct AudioMetadata {
    std::vector<std::pair<int, std::string>> strings;  // SF_STR_TITLE ... and their texts
    bool hasBroadcastInfo = false;
    SF_BROADCAST_INFO broadcastInfo{};
};

struct SndfileCloser {
    void operator()(SNDFILE* file) const;
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

class AudioReader {
public:
    // Null with the reason in `error` when the file cannot be read, has more than two channels
    // or a sample rate outside 22050..192000 Hz. "-" is standard input, spooled to the temporary
    // folder first: FLAC, Ogg and others must seek while they read.
    static std::unique_ptr<AudioReader> open(const std::string& path, std::string* error);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // What the reader noticed but read past (a file shorter than its header says), or "".
    const std::string& warning() const { return notice; }
    const AudioMetadata& metadata() const { return tags; }

    const AudioFormat& format() const { return audioFormat; }
    // Frames the header announces, or -1 when the container does not say.
    std::int64_t announcedFrames() const { return frames; }
    // Fills up to `frameCount` frames; fewer only at the end of the file. False on a read error.
    bool read(double* interleaved, std::size_t frameCount, std::size_t* framesRead, std::string* error);

private:
    AudioReader() = default;
    SndfileHandle file;
    AudioFormat audioFormat;
    std::int64_t frames = -1;
    std::string path;
    std::string spooled;  // the copy of standard input, removed with the reader
    std::string notice;
    AudioMetadata tags;
};

// Writes to the output's temporary file and puts it in place only in `commit`: until then, and
// whenever anything fails, the target is untouched and the temporary file is removed when the
// writer goes away. Standard output and devices get the finished file copied out in `commit`
// (a WAV header needs its length, which a pipe cannot take back), so a failed render sends
// nothing down the pipe.
//
// Formats of 16 bits and fewer are quantized here rather than by libsndfile, with TPDF dither
// (two uniform values of one step each, summed) unless it is turned off. The noise comes from a
// fixed seed, so the same render gives the same file every time.
class AudioWriter {
public:
    // `metadata`, when given, is written where the type holds it (and quietly left out where not).
    static std::unique_ptr<AudioWriter> create(const OutputFile& output, const AudioFormat& format, bool dither,
                                               std::string* error, const AudioMetadata* metadata = nullptr);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // Leaves in `interleaved` the samples as the file holds them (quantized, integer formats
    // clipped), so what is measured afterwards is what a player will read.
    bool write(double* interleaved, std::size_t frameCount, std::string* error);
    bool commit(std::string* error);

private:
    AudioWriter() = default;
    void quantize(double* interleaved, std::size_t sampleCount);

    SndfileHandle file;
    OutputFile output;
    std::string target, temporary;
    bool committed = false;
    bool clips = false;    // integer samples: overs clip
    int channels = 1;
    int quantizeBits = 0;  // 16 or 8 when the writer quantizes itself, else 0
    bool dither = true;
    std::uint64_t noiseState = 0x9E3779B97F4A7C15ull;
    std::vector<int> integers;
};

// The format with the same container and 32-bit float samples, or 0 if the container has none.
int floatFormatOf(int format);
