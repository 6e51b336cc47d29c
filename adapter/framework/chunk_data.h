// Saved state as the host keeps it: typed chunks, each a 56-byte header and a payload.
//
// Header: total size (header included, native 32-bit), chunk type, product code of the
// process's type, a reserved word, and the chunk's name, zero-filled to 40 bytes.
//
// The framework's controls chunk ("elck") carries, big-endian: a format version (1), a count
// N, then N pairs of (control identifier, 32-bit control value). A control's identifier is a
// hash of the first line of its name, so a saved value finds its control even if controls are
// added or reordered.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr std::int32_t kChunkHeaderSize = 56;
constexpr std::int32_t kControlsChunkType = 0x656c636b;  // "elck"
constexpr std::int32_t kMidiChunkType = 0x6d696469;      // "midi"

void WriteChunkHeader(unsigned char* chunk, std::int32_t totalSize, std::int32_t type,
                      std::int32_t productCode, const std::string& name);
// The total size a chunk header states; 0 for a null chunk.
std::int32_t ChunkTotalSize(const unsigned char* chunk);
std::int32_t ChunkType(const unsigned char* chunk);

// The identifier a control's stored value is filed under.
std::uint32_t ControlIdentifier(const std::string& controlName);

std::int32_t ControlsPayloadSize(std::int32_t controlCount);
void WriteControlsPayload(unsigned char* payload,
                          const std::vector<std::pair<std::uint32_t, std::int32_t>>& values);

// Reads a controls payload. `Parse` accepts only a payload whose count matches its length
// exactly; afterwards `Find` looks values up.
class ChunkDataParser {
public:
    bool Parse(const unsigned char* payload, std::int32_t size);
    // False when the control has no stored value.
    bool Find(std::uint32_t identifier, std::int32_t* value) const;

private:
    std::vector<std::pair<std::uint32_t, std::int32_t>> values;
};
