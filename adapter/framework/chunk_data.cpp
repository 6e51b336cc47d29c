/*
 * Writes and reads saved-state chunks. Header words go through memcpy in the machine's own byte
 * order, while the controls payload goes through put/get in big-endian order. A payload is built
 * as a list of (identifier, value) pairs and read back into ChunkDataParser's vector. Find then
 * searches that vector linearly.
 */
#include "adapter/framework/chunk_data.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kControlsFormatVersion = 1;
// The name follows three header words and one reserved word. Bytes 12 to 15 stay zero from the
// memset.
constexpr std::size_t kNameOffset = 16;

void put(unsigned char* to, std::uint32_t value) {
    to[0] = static_cast<unsigned char>(value >> 24);
    to[1] = static_cast<unsigned char>(value >> 16);
    to[2] = static_cast<unsigned char>(value >> 8);
    to[3] = static_cast<unsigned char>(value);
}

std::uint32_t get(const unsigned char* from) {
    return static_cast<std::uint32_t>(from[0]) << 24 | static_cast<std::uint32_t>(from[1]) << 16 |
           static_cast<std::uint32_t>(from[2]) << 8 | static_cast<std::uint32_t>(from[3]);
}

// memcpy reads the word without needing alignment, in the same native order WriteChunkHeader
// wrote.
std::int32_t readNative(const unsigned char* from) {
    std::int32_t value = 0;
    std::memcpy(&value, from, sizeof value);
    return value;
}

}  // namespace

void WriteChunkHeader(unsigned char* chunk, std::int32_t totalSize, std::int32_t type,
                      std::int32_t productCode, const std::string& name) {
    std::memset(chunk, 0, kChunkHeaderSize);
    std::memcpy(chunk, &totalSize, 4);
    std::memcpy(chunk + 4, &type, 4);
    std::memcpy(chunk + 8, &productCode, 4);
    // The copy is capped at 39 bytes, so byte 55 stays zero and the name is always terminated.
    std::memcpy(chunk + kNameOffset, name.data(),
                std::min(name.size(), kChunkHeaderSize - kNameOffset - 1));
}

std::int32_t ChunkTotalSize(const unsigned char* chunk) {
    return chunk != nullptr ? readNative(chunk) : 0;
}

std::int32_t ChunkType(const unsigned char* chunk) {
    return chunk != nullptr ? readNative(chunk + 4) : 0;
}

std::uint32_t ControlIdentifier(const std::string& controlName) {
    // FNV-1a over the first line.
    std::uint32_t hash = 2166136261u;
    for (const char c : controlName) {
        // Hashing stops at the first newline. "4: Drive\nDriv\nDr\n" is filed under "4: Drive"
        // alone.
        if (c == '\n') break;
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// Three controls need 8 + 24 = 32 bytes, which is exactly what WriteControlsPayload fills.
std::int32_t ControlsPayloadSize(std::int32_t controlCount) { return 8 + 8 * controlCount; }

void WriteControlsPayload(unsigned char* payload,
                          const std::vector<std::pair<std::uint32_t, std::int32_t>>& values) {
    put(payload, kControlsFormatVersion);
    put(payload + 4, static_cast<std::uint32_t>(values.size()));
    unsigned char* at = payload + 8;
    for (const auto& [identifier, value] : values) {
        put(at, identifier);
        // A negative value is stored as its 32-bit pattern, and Parse casts it back.
        put(at + 4, static_cast<std::uint32_t>(value));
        at += 8;
    }
}

bool ChunkDataParser::Parse(const unsigned char* payload, std::int32_t size) {
    // Cleared first, so after a failed parse Find reports nothing.
    values.clear();
    if (payload == nullptr || size < 8 || get(payload) != kControlsFormatVersion) return false;
    const std::uint32_t count = get(payload + 4);
    // The check uses 64-bit arithmetic so a huge count cannot wrap into a match. A 24-byte payload
    // must state a count of 2.
    if (static_cast<std::uint64_t>(count) * 8 + 8 != static_cast<std::uint64_t>(size)) return false;
    values.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* at = payload + 8 + 8 * static_cast<std::size_t>(i);
        values.emplace_back(get(at), static_cast<std::int32_t>(get(at + 4)));
    }
    return true;
}

bool ChunkDataParser::Find(std::uint32_t identifier, std::int32_t* value) const {
    // With duplicate identifiers the first pair wins.
    for (const auto& [id, stored] : values)
        if (id == identifier) {
            if (value != nullptr) *value = stored;
            return true;
        }
    return false;
}
