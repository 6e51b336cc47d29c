// What tells the effect's builds apart, as data the code reads. The effect is compiled once;
// each plug-in module hands its description to the effect it creates.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "effect/model/core_configuration.h"
#include "effect/model/param_index.h"
#include "effect/model/parameter_table.h"

namespace model {

inline constexpr const char* kVendorString = "www.kytheral.com";
// The version hosts are told (2.3.1 as one number).
inline constexpr std::int32_t kVendorVersion = 2310;

// A four-character code as one 32-bit value, the first character in the most significant byte.
constexpr std::int32_t fourCharCode(const char (&code)[5]) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])));
}

// A host index that carries no parameter: named "-", stored in programs, without effect.
inline constexpr int kPlaceholder = -1;
// Host indices with a meaning in any build (the classic layout reaches 65).
inline constexpr int kMaxIndexCount = 66;

// A factory value this build holds in place of the main table's: in every slot where the
// main table has `from` for `parameter`, this build has `to`.
struct FactoryValueChange {
    int parameter;
    float from, to;
};

// The host indices of the editor's own controls: a change there reaches the editor through
// setParameter as a parameter change does (the panel switches swap the panels that way).
struct EditorTags {
    int readout, frontPanelSwitch, rearPanelSwitch, ledLeft, ledRight, latencyArea, valueEntry;
};

// The editor's differences: its art and its own controls' indices.
struct EditorArt {
    int frontBackgroundBitmap;
    int processToggleBitmap;
    EditorTags tags;
};

struct EffectVariant {
    // Identity.
    const char* effectName;
    const char* productString;
    std::int32_t uniqueId;
    int numParams;  // parameters announced to the host; also values per file record and memo
    // Host index -> parameter (the main layout's Param:: index), kPlaceholder where none.
    std::array<int, kMaxIndexCount> parameterAtIndex;
    int stereoSelectorIndex;
    int lastSpareIndex;  // placeholders up to here answer "-" for name and label
    // Mapping differences.
    BandSatRange bandSat;
    BandReleaseRange bandRelease;
    int meterDelayLimit;  // largest meter-delay count
    std::array<FactoryValueChange, 2> factoryChanges;
    CoreConfiguration core;
    EditorArt editor;

    DisplayScale displayScale(double fine) const { return DisplayScale(fine, bandSat, bandRelease); }
};

// Whether this build has the parameter at all. A build may keep an index for a parameter it
// lacks (the classic build's FAT holds 0 and shows nothing): the row says which core it needs.
inline bool hasParameter(const EffectVariant& variant, int parameter) {
    const ParameterRow* row = parameterRow(parameter);
    return row != nullptr && (!row->needsOversampling || variant.core.oversampling);
}

// The parameter a host index carries, or kPlaceholder.
constexpr int parameterAt(const EffectVariant& variant, int index) {
    if (index < 0 || index >= kMaxIndexCount) return kPlaceholder;
    return variant.parameterAtIndex[static_cast<std::size_t>(index)];
}

// The host index of a parameter, or -1 where the build has none.
constexpr int hostIndexOf(const EffectVariant& variant, int parameter) {
    for (int index = 0; index < kMaxIndexCount; ++index)
        if (variant.parameterAtIndex[static_cast<std::size_t>(index)] == parameter) return index;
    return -1;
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
// The classic layout: the first 23 in place, the rest moved; FAT keeps a host index (31) that
// only ever holds 0.
constexpr std::array<int, kMaxIndexCount> classicLayout() {
    std::array<int, kMaxIndexCount> layout{};
    for (int index = 0; index < kMaxIndexCount; ++index)
        layout[static_cast<std::size_t>(index)] = index <= Param::MeterType ? index : kPlaceholder;
    const std::pair<int, int> moved[] = {
        {27, Param::MeterDelay}, {28, Param::FineTune}, {31, Param::FAT},       {32, Param::Long},
        {33, Param::Auto},       {34, Param::Brickwall}, {35, Param::MeterScale}, {36, Param::LR},
        {49, Param::VuIntegr},   {50, Param::VuRefer},   {51, Param::PpmIntegr}, {52, Param::PpmReturn},
        {53, Param::OverIndic},  {54, Param::KnobMode},  {65, Param::StereoMode},
    };
    for (const auto& [index, parameter] : moved) layout[static_cast<std::size_t>(index)] = parameter;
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
    Param::LastSpare,
    BandSatRange::Wide,
    BandReleaseRange::Wide,
    1023,
    {FactoryValueChange{Param::LowRel, 0, 0}, FactoryValueChange{Param::HighRel, 0, 0}},
    kMainCore,
    EditorArt{19000, 19014, EditorTags{50, 52, 53, 54, 55, 56, 58}},
};

namespace detail {
// The classic build is the main one with these differences: no oversampling, a shorter
// look-ahead, narrower band ranges, its own layout, art and editor indices. Its factory band
// releases move so that the release factors stay those of the main build (4 and 0.25).
constexpr EffectVariant classicVariant() {
    EffectVariant classic = kMainVariant;
    classic.effectName = "KYT Calorvane";
    classic.productString = "KYT Calorvane - analog saturation & compression emulator";
    classic.uniqueId = fourCharCode("KkCV");
    classic.numParams = 48;
    classic.parameterAtIndex = classicLayout();
    classic.stereoSelectorIndex = 65;
    classic.lastSpareIndex = 47;
    classic.bandSat = BandSatRange::Narrow;
    classic.bandRelease = BandReleaseRange::Narrow;
    classic.meterDelayLimit = 255;
    classic.factoryChanges = {FactoryValueChange{Param::LowRel, 0.75f, 1.0f},
                              FactoryValueChange{Param::HighRel, 0.25f, 0.0f}};
    classic.core = kClassicCore;
    classic.editor = EditorArt{19100, 19114, EditorTags{56, 60, 61, 62, 63, 64, 66}};
    return classic;
}
}  // namespace detail

inline constexpr EffectVariant kClassicVariant = detail::classicVariant();

}  // namespace model
