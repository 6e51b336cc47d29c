// The processing core's shape: ring sizes per rate band, their capacities, and what the core
// can do. Part of a build's description (variant.h); the signal path reads it at construction.
#pragma once

namespace model {

// One value per sample-rate band: below 50 kHz, below 100 kHz, above.
struct RateBands {
    int below50k, below100k, above;
    constexpr int at(double sampleRate) const {
        return sampleRate < 50000 ? below50k : sampleRate < 100000 ? below100k : above;
    }
};

struct CoreConfiguration {
    RateBands delayRingSize;     // look-ahead delay ring, samples at the processing rate
    RateBands detectorRingSize;  // detector ring
    int detectorRingCapacity;    // allocated size of each detector ring
    int delayRingCapacity;       // allocated size of the dry and wet rings
    bool oversampling;           // FAT exists
    // Whether the mono kernels apply the output gain to the channel they pass through.
    bool passThroughOutputGain;
};

// The latency a host is told: the delay ring, plus the oversampler's when the core has one.
constexpr int latencySamples(const CoreConfiguration& core, int oversamplerLatency, double sampleRate) {
    const int ring = core.delayRingSize.at(sampleRate);
    return core.oversampling ? oversamplerLatency + ring + 1 : ring - 1;
}

inline constexpr CoreConfiguration kMainCore{{512, 1024, 2048}, {256, 512, 1024}, 1024, 2048, true, true};
// No oversampling, a quarter of the look-ahead; the unprocessed mono channel skips the output gain.
inline constexpr CoreConfiguration kClassicCore{{128, 256, 512}, {64, 128, 256}, 256, 512, false, false};

}  // namespace model
