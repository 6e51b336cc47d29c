// What tells the effect's builds apart, as data the code reads. The effect is compiled once;
// each plug-in module hands its description to the effect it creates. Only the main build's
// description is filled in so far.
#pragma once

#include <array>

#include "effect/core/param_index.h"
#include "vst/aeffect.h"

namespace model {

inline constexpr const char* kVendorString = "www.kytheral.com";

// A host index that carries no parameter: named "-", stored in programs, without effect.
inline constexpr int kPlaceholder = -1;
// Host indices with a meaning in any build (the classic layout reaches 65).
inline constexpr int kMaxIndexCount = 66;

// One value per sample-rate band: below 50 kHz, below 100 kHz, above.
struct RateBands {
    int below50k, below100k, above;
    constexpr int at(double sampleRate) const {
        return sampleRate < 50000 ? below50k : sampleRate < 100000 ? below100k : above;
    }
};

// The processing core: ring sizes, their capacities, and what the core can do.
struct CoreConfiguration {
    RateBands delayRingSize;     // look-ahead delay ring, samples at the processing rate
    RateBands detectorRingSize;  // detector ring
    int detectorRingCapacity;    // allocated size of each detector ring
    int delayRingCapacity;       // allocated size of the dry and wet rings
    bool oversampling;           // FAT exists
    // Whether the mono kernels apply the output gain to the channel they pass through.
    bool passThroughOutputGain;
};

// The band saturation and band release mappings, which differ between builds.
enum class BandSatRange { Wide, Narrow };      // 0.25 * 16^v (+-12 dB) or 0.5 * 4^v (+-6 dB)
enum class BandReleaseRange { Wide, Narrow };  // 0.0625 * 256^v or 0.25 * 16^v

struct EditorArt {
    int frontBackgroundBitmap;
    int processToggleBitmap;
    bool fatToggle;
};

struct EffectVariant {
    // Identity.
    const char* effectName;
    const char* productString;
    VstInt32 uniqueId;
    int numParams;  // parameters announced to the host; also values per file record and memo
    // Host index -> parameter (the main layout's Param:: index), kPlaceholder where none.
    std::array<int, kMaxIndexCount> parameterAtIndex;
    int stereoSelectorIndex;
    // Mapping differences.
    BandSatRange bandSat;
    BandReleaseRange bandRelease;
    int meterDelayLimit;  // largest meter-delay count
    CoreConfiguration core;
    EditorArt editor;
};

// The parameter a host index carries, or kPlaceholder.
constexpr int parameterAt(const EffectVariant& variant, int index) {
    if (index < 0 || index >= kMaxIndexCount) return kPlaceholder;
    return variant.parameterAtIndex[static_cast<std::size_t>(index)];
}

// The host index of a parameter, or -1 where the build has none (the classic build's FAT).
constexpr int hostIndexOf(const EffectVariant& variant, int parameter) {
    for (int index = 0; index < kMaxIndexCount; ++index)
        if (variant.parameterAtIndex[static_cast<std::size_t>(index)] == parameter) return index;
    return -1;
}

// The latency a host is told: the delay ring, plus the oversampler's when the core has one.
constexpr int latencySamples(const CoreConfiguration& core, int oversamplerLatency, double sampleRate) {
    const int ring = core.delayRingSize.at(sampleRate);
    return core.oversampling ? oversamplerLatency + ring + 1 : ring - 1;
}

namespace detail {
constexpr std::array<int, kMaxIndexCount> mainLayout() {
    std::array<int, kMaxIndexCount> layout{};
    for (int index = 0; index < kMaxIndexCount; ++index) {
        const bool meaningful = index <= Param::LR || (index >= Param::VuIntegr && index <= Param::KnobMode) ||
                                index == Param::StereoMode;
        layout[static_cast<std::size_t>(index)] = meaningful ? index : kPlaceholder;
    }
    return layout;
}
}  // namespace detail

inline constexpr EffectVariant kMainVariant{
    "KYT Calorvane2",
    "KYT Calorvane2 - analog saturation & compression emulator",
    fourCharCode("KKCV"),
    42,
    detail::mainLayout(),
    Param::StereoMode,
    BandSatRange::Wide,
    BandReleaseRange::Wide,
    1023,
    CoreConfiguration{{512, 1024, 2048}, {256, 512, 1024}, 1024, 2048, true, true},
    EditorArt{19000, 19014, true},
};

}  // namespace model
