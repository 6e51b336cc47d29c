// Which file the renderer writes: the container from the output's extension, the sample format
// from --bits or else the input's, decided before any audio is read so that an impossible
// request is refused up front.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class SampleWidth { AsInput, Bits16, Bits24, Bits32, Float };

// "16", "24", "32" or "float"; nothing for anything else.
std::optional<SampleWidth> sampleWidthFromText(const std::string& text);

// The libsndfile container (SF_FORMAT_WAV, ...) for `path`'s extension, with the Opus and MP3
// codecs folded in (SF_FORMAT_OGG | SF_FORMAT_OPUS); "-" is WAV. Nothing, with the reason and
// the extensions that work in `error`, for an extension this libsndfile cannot write.
std::optional<int> containerForPath(const std::string& path, std::string* error);

// The complete libsndfile format for writing `path` from an input in `inputFormat` at the given
// rate and channel count. The input's sample format is kept where the container holds it,
// else 24-bit (or what the container has); lossy containers take no --bits.
std::optional<int> outputFormatFor(const std::string& path, int inputFormat, SampleWidth width,
                                   int sampleRate, int channels, std::string* error);

// "FLAC 24-bit", "WAV 32-bit float", "OGG Vorbis".
std::string describeFormat(int format);

// Integer samples narrower than 17 bits (16 and 8): the renderer quantizes these itself, with
// TPDF dither. 0 for every other format.
int ditheredBits(int format);

// Extensions that containerForPath accepts, for messages and --help.
std::vector<std::string> writableExtensions();
