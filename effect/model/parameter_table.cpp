/*
 * Holds one fixed row for each parameter with a meaning: its key, host name, label, unit, step
 * count, whether it is global, which buffers, filters or oversamplers a change resets, mappings
 * from the normalized 0..1 value to the shown value, back, and to the value the processing uses,
 * decimals, display range, choice texts, what the editor shows, and whether changes are reported
 * as automation. Every mapping takes the normalized value and a DisplayScale, whose fine factor
 * rescales the dB knobs and whose band ranges pick the saturation and release spans. Rows are
 * found by id or by a loosely compared key.
 */
#include "effect/model/parameter_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "effect/model/param_index.h"

namespace model {
namespace {

// Logarithm of ratio to any base, used to invert the exponential mappings; ratio must be positive.
double logOf(double ratio, double base) { return std::log(ratio) / std::log(base); }

// Display mappings, written once; the inverse of each sits beside it.
double percent(double x, const DisplayScale&) { return 100.0 * x; }
double fromPercent(double value, const DisplayScale&) { return value / 100; }

// Drive's text is a straight line, (48x - 24) dB, +-24 dB at FineTune 100 %, while the gain it
// sets is 256^x / 16, +-24.08 dB: the two were designed apart, hosts and presets have always
// seen both, and neither may move. Both scale with FineTune.
double driveDecibels(double x, const DisplayScale& scale) { return (48.0 * x - 24) * scale.fine; }
// At FineTune 100 %, x=0.5 gives 16/16 = 1 (0 dB) and x=1 gives 256/16 = 16; at 12.5 %, x=1 gives
// 2 over the square root of 2, about +3 dB, matching the 3 dB the text shows.
double driveGain(double x, const DisplayScale& scale) { return std::pow(256.0, scale.fine * x) / std::pow(16.0, scale.fine); }
// Inverse of driveDecibels, not of driveGain: 0 dB gives 0.5 at any FineTune, and +12 dB at 100 %
// gives 36/48 = 0.75.
double fromDriveDecibels(double value, const DisplayScale& scale) { return (24 * scale.fine + value) / (48 * scale.fine); }

// HighAdjust and LowAdjust: +-12 dB scaled by FineTune.
double adjustDecibels(double x, const DisplayScale& scale) { return scale.fine * (24.0 * x - 12); }
// Unity at x=0.5 for any FineTune; at 100 %, x=1 gives 16/4 = 4, about +12 dB, and x=0 gives 1/4.
double adjustGain(double x, const DisplayScale& scale) { return std::pow(16.0, scale.fine * x) / std::pow(4.0, scale.fine); }
double fromAdjustDecibels(double value, const DisplayScale& scale) { return (value + 12 * scale.fine) / (24 * scale.fine); }

// Ceiling and Output: +-12 dB scaled by the square root of FineTune.
double levelDecibels(double x, const DisplayScale& scale) { return std::sqrt(scale.fine) * (24.0 * x - 12); }
// Same curve as adjustGain but with the square root of FineTune, so FineTune 25 % gives a factor
// of 0.5 and a span of +-6 dB.
double levelGain(double x, const DisplayScale& scale) {
    const double levelScale = std::sqrt(scale.fine);
    return std::pow(16.0, levelScale * x) / std::pow(4.0, levelScale);
}
// Inverse of levelDecibels: 0 dB gives 0.5 at any FineTune.
double fromLevelDecibels(double value, const DisplayScale& scale) {
    return (value + 12 * std::sqrt(scale.fine)) / (24 * std::sqrt(scale.fine));
}

// Shown as a straight dB line over the build's range: 24 dB wide, or 12 dB in the narrow one.
double satSpan(const DisplayScale& scale) { return scale.bandSat == BandSatRange::Wide ? 24 : 12; }
// Wide: 24x - 12, so -12..+12 dB; narrow: 12x - 6, so -6..+6 dB; x=0.5 is 0 dB in both.
double satDecibels(double x, const DisplayScale& scale) { return satSpan(scale) * x - satSpan(scale) / 2; }
double fromSatDecibels(double value, const DisplayScale& scale) { return (value + satSpan(scale) / 2) / satSpan(scale); }
// The kernels take the band's gain factor, not the dB the text shows.
double satGain(double x, const DisplayScale& scale) { return bandSatGain(scale.bandSat, x); }

// 0.25 at x=0, 1 at x=0.5, 4 at x=1; the processing receives the same factor the text shows.
double releaseFactor(double x, const DisplayScale&) { return 0.25 * std::pow(16.0, x); }
// Inverse of releaseFactor: a factor of 1 gives log16(4) = 0.5.
double fromReleaseFactor(double value, const DisplayScale&) { return logOf(4 * value, 16); }

// Band release multiplier: lowest factor and ratio over the range.
struct ExponentialRange {
    // The factor at x=0, and the factor at x=1 divided by it.
    double lowest, ratio;
};
// Wide spans 0.0625..16 and narrow spans 0.25..4; both give 1 at x=0.5.
ExponentialRange releaseRange(BandReleaseRange range) {
    return range == BandReleaseRange::Wide ? ExponentialRange{0.0625, 256} : ExponentialRange{0.25, 16};
}
double bandRelease(double x, const DisplayScale& scale) { return bandReleaseFactor(scale.bandRelease, x); }
// Inverse of bandReleaseFactor: in the wide range, a factor of 1 gives log256(16) = 0.5.
double fromBandRelease(double value, const DisplayScale& scale) {
    const ExponentialRange range = releaseRange(scale.bandRelease);
    return logOf(value / range.lowest, range.ratio);
}

// 1 kHz at x=0, 4 kHz at x=0.5, 16 kHz at x=1; the same value drives the processing.
double highHertz(double x, const DisplayScale&) { return 1000 * std::pow(16.0, x); }
double fromHighHertz(double value, const DisplayScale&) { return logOf(value / 1000, 16); }

// LowFreq is shown at twice the crossover it sets (25..400 Hz shown, 12.5..200 Hz used).
double lowHertzShown(double x, const DisplayScale&) { return 25 * std::pow(16.0, x); }
double fromLowHertzShown(double value, const DisplayScale&) { return logOf(value / 25, 16); }
// The processing gets half the shown value: x=0.5 shows 100 Hz and sets 50 Hz.
double lowCrossoverHertz(double x, const DisplayScale&) { return 12.5 * std::pow(16.0, x); }

// FineTune in percent: 12.5, 25, 50 or 100.
double fineTunePercent(double x, const DisplayScale&) {
    // The shown percent follows the quantized step: x=0.5 rounds to 2/3, and 0.125^(1/3) = 0.5
    // shows 50.
    return 100 * fineTuneScaleOf(quantizedFineTune(static_cast<float>(x)));
}
// Inverse of the step scale: 50 gives 1 - 1/3, about 0.667, and 12.5 gives 0; a value between
// steps lands between them, and fineTunePercent rounds it to the nearest step.
double fromFineTunePercent(double value, const DisplayScale&) { return 1 + std::log2(value / 100) / 3; }

// The global meter settings, in the units their texts show.
double vuIntegrationMs(double x, const DisplayScale&) { return 30 * std::pow(100.0, x); }
// Rises from 0.06125 at x=0 to 1 at x=1.
double vuReference(double x, const DisplayScale&) { return std::pow(0.06125, 1.0 - x); }
// Subtracting 1 lets the range start at 0 ms: 0..100 ms.
double ppmIntegrationMs(double x, const DisplayScale&) { return std::pow(101.0, x) - 1; }
// 100 ms at x=0 up to 10 s at x=1.
double ppmReturnMs(double x, const DisplayScale&) { return 100 * std::pow(100.0, x); }
// One to ten: x=0.5 rounds to step 5 and shows 6.
double overCount(double x, const DisplayScale&) { return overSteps(static_cast<float>(x)) + 1; }

// Texts for each state, lowest value first; Meters and L R have three, the others two.
constexpr const char* kOffOn[] = {" Off ", " On "};
constexpr const char* kBands[] = {" SingleBnd ", " MultiBand "};
constexpr const char* kMonoStereo[] = {" Mono ", " Stereo "};
constexpr const char* kLinks[] = {" Unlinked ", " Linked "};
constexpr const char* kMeters[] = {" Pre ", " GainRed ", " Post "};
constexpr const char* kMeterTypes[] = {" VU ", " PPM "};
constexpr const char* kScales[] = {"-20..+3", "-40..+6"};
constexpr const char* kFat[] = {" Off ", " FAT "};
constexpr const char* kLong[] = {" Off ", " Long "};
constexpr const char* kAuto[] = {" Off ", " Auto "};
constexpr const char* kBrickwall[] = {" Off ", " BrickWall "};
constexpr const char* kLeftRight[] = {" OO-O", " L ", " R "};
constexpr const char* kKnobModes[] = {" Circular ", " Linear "};

// FAT changes the processing rate: nothing in the rings or filters belongs to the new one.
constexpr unsigned kFatChange = kClearBuffers | kResetFilterStates | kResetOversamplers;

// clang-format off
constexpr ParameterRow kRows[] = {
    // id, key, name, label, unit, steps, global, resets,
    //   toDisplay, fromDisplay, toProcessing, textDecimals, entryDecimals, min, max, texts, words,
    //   editorShows, automated, needsOversampling
    {Param::Process, "Process", " Process ", "", Unit::Switch, 2, true, kClearBuffers,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kOffOn, "off|on",
     kShowsControl | kShowsLatency, true, false},
    {Param::Mode, "Mode", " Mode", "", Unit::Switch, 2, false, kClearBuffers | kResetFilterStates,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kBands, "single|multi",
     kShowsControl | kShowsLatency, true, false},
    {Param::MonoStereo, "Mono Stereo", " Mono Stereo", "", Unit::Switch, 2, true, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kMonoStereo, "mono|stereo",
     kShowsStereoLever, true, false},
    {Param::Link, "Link", " Link", "", Unit::Switch, 2, false, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kLinks, "unlinked|linked",
     kShowsControl, true, false},
    {Param::Drive, "Drive", " Drive ", " dB ", Unit::Decibel, 0, false, kNoReset,
     driveDecibels, fromDriveDecibels, driveGain, 2, 2, -24, 24, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    {Param::Knee, "Knee", " Knee ", " % ", Unit::Percent, 0, false, kNoReset,
     percent, fromPercent, nullptr, 1, 1, 0, 100, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    {Param::Speed, "Speed", " Speed ", " % ", Unit::Percent, 0, false, kNoReset,
     percent, fromPercent, nullptr, 1, 1, 0, 100, nullptr, nullptr,
     kShowsControl | kShowsOnReadout | kShowsLatency, true, false},
    {Param::Release, "Release", " Release ", " * ", Unit::Multiplier, 0, false, kNoReset,
     releaseFactor, fromReleaseFactor, releaseFactor, 2, 2, 0.25, 4, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    {Param::HighAdjust, "HighAdjust", " HighAdjust ", " dB ", Unit::Decibel, 0, false, kNoReset,
     adjustDecibels, fromAdjustDecibels, adjustGain, 2, 1, -12, 12, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    {Param::LowAdjust, "LowAdjust", " LowAdjust ", " dB ", Unit::Decibel, 0, false, kNoReset,
     adjustDecibels, fromAdjustDecibels, adjustGain, 2, 1, -12, 12, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    {Param::HighFreq, "HighFreq", " HighFreq ", " Hz ", Unit::Hertz, 0, false, kNoReset,
     highHertz, fromHighHertz, highHertz, 0, 1, 1000, 16000, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    {Param::LowFreq, "LowFreq", " LowFreq ", " Hz ", Unit::Hertz, 0, false, kNoReset,
     lowHertzShown, fromLowHertzShown, lowCrossoverHertz, 1, 1, 25, 400, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    {Param::Mix, "Mix", " Mix ", " % ", Unit::Percent, 0, false, kNoReset,
     percent, fromPercent, nullptr, 1, 1, 0, 100, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    {Param::Ceiling, "Ceiling", " Ceiling ", " dB ", Unit::Decibel, 0, false, kNoReset,
     levelDecibels, fromLevelDecibels, levelGain, 2, 1, -12, 12, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    {Param::Output, "Output", " Output ", " dB ", Unit::Decibel, 0, false, kNoReset,
     levelDecibels, fromLevelDecibels, levelGain, 2, 1, -12, 12, nullptr, nullptr,
     kShowsControl | kShowsOnReadout, true, false},
    // " LowSat" has no trailing blank, as hosts have always seen it.
    {Param::LowSat, "LowSat", " LowSat", " dB ", Unit::Decibel, 0, false, kNoReset,
     satDecibels, fromSatDecibels, satGain, 2, -1, -12, 12, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, true, false},
    {Param::MidSat, "MidSat", " MidSat ", " dB ", Unit::Decibel, 0, false, kNoReset,
     satDecibels, fromSatDecibels, satGain, 2, -1, -12, 12, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, true, false},
    {Param::HighSat, "HighSat", " HighSat ", " dB ", Unit::Decibel, 0, false, kNoReset,
     satDecibels, fromSatDecibels, satGain, 2, -1, -12, 12, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, true, false},
    {Param::LowRel, "LowRel", " LowRel ", " * ", Unit::Multiplier, 0, false, kNoReset,
     bandRelease, fromBandRelease, bandRelease, 2, -1, 0.0625, 16, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, true, false},
    {Param::MidRel, "MidRel", " MidRel ", " * ", Unit::Multiplier, 0, false, kNoReset,
     bandRelease, fromBandRelease, bandRelease, 2, -1, 0.0625, 16, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, true, false},
    {Param::HighRel, "HighRel", " HighRel ", " * ", Unit::Multiplier, 0, false, kNoReset,
     bandRelease, fromBandRelease, bandRelease, 2, -1, 0.0625, 16, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, true, false},
    {Param::Meters, "Meters", " Meters ", "", Unit::Choice, 3, true, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 2, kMeters, "pre|gainred|post",
     kShowsControl, true, false},
    {Param::MeterType, "MeterType", " MeterType ", "", Unit::Switch, 2, true, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kMeterTypes, "vu|ppm",
     kShowsControl, true, false},
    // The meter delay has no host name and no text: hosts list it as "-".
    {Param::MeterDelay, "MeterDelay", "-", " ms ", Unit::None, 0, true, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, nullptr, nullptr,
     kShowsNothing, false, false},
    // FineTune rescales the dB knobs; like the display settings below, the editor sets it
    // without reporting automation.
    {Param::FineTune, "FineTune", " FineTune ", " % ", Unit::FineTune, 4, false, kNoReset,
     fineTunePercent, fromFineTunePercent, nullptr, 0, -1, 12.5, 100, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, false, false},
    {Param::MeterScale, "MeterScale", " MeterScale ", " dB ", Unit::Switch, 2, true, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kScales, "-20..+3|-40..+6",
     kShowsMeterScale, false, false},
    {Param::FAT, "FAT", " FAT ", "", Unit::Switch, 2, true, kFatChange,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kFat, "off|on",
     kShowsControl, true, true},
    {Param::Long, "Long", " Long ", "", Unit::Switch, 2, false, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kLong, "off|on",
     kShowsControl, true, false},
    {Param::Auto, "Auto", " Auto ", "", Unit::Switch, 2, false, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kAuto, "off|on",
     kShowsControl, true, false},
    {Param::Brickwall, "Brickwall", " Brickwall ", "", Unit::Switch, 2, false, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kBrickwall, "off|on",
     kShowsControl, true, false},
    {Param::LR, "L R", " L R ", "", Unit::Choice, 0, false, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 2, kLeftRight, "both|l|r",
     kShowsStereoLever, true, false},
    // The machine-wide settings, stored beside the presets rather than in them; the editor sets
    // them without reporting automation.
    {Param::VuIntegr, "VU Integr", " VU Integr ", "", Unit::Milliseconds, 0, false, kResetVuFilters,
     vuIntegrationMs, nullptr, vuIntegrationMs, 0, -1, 30, 3000, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, false, false},
    {Param::VuRefer, "VU Refer", " VU Refer ", "", Unit::DecibelFS, 0, false, kNoReset,
     vuReference, nullptr, vuReference, 0, -1, 0.06125, 1, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, false, false},
    {Param::PpmIntegr, "PPM Integr", " PPM Integr ", "", Unit::Milliseconds, 0, false, kNoReset,
     ppmIntegrationMs, nullptr, ppmIntegrationMs, 0, -1, 0, 100, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, false, false},
    {Param::PpmReturn, "PPM Return", " PPM Return ", "", Unit::Milliseconds, 0, false, kNoReset,
     ppmReturnMs, nullptr, ppmReturnMs, 0, -1, 100, 10000, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, false, false},
    {Param::OverIndic, "OverIndic", " OverIndic ", "", Unit::Count, 0, false, kNoReset,
     overCount, nullptr, overCount, 0, -1, 1, 10, nullptr, nullptr,
     kShowsControl | kShowsValueDisplay, false, false},
    {Param::KnobMode, "Knob Mode", " Knob Mode ", "", Unit::Switch, 0, false, kNoReset,
     nullptr, nullptr, nullptr, 0, -1, 0, 1, kKnobModes, nullptr,
     kShowsControl, false, false},
};
// clang-format on

// Compares ignoring case and treating blanks, dashes and underscores as nothing.
bool sameKey(const char* a, const char* b) {
    // Advances past any run of blanks, dashes and underscores, so "VU Integr", "vu_integr" and
    // "VUIntegr" compare equal.
    const auto skip = [](const char*& p) {
        while (*p == ' ' || *p == '-' || *p == '_') ++p;
    };
    for (;;) {
        skip(a);
        skip(b);
        // After skipping, the keys match only if both end together; one ending early is a
        // mismatch.
        if (*a == 0 || *b == 0) return *a == *b;
        // The unsigned char cast keeps the argument to tolower in the range it accepts for any
        // byte.
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
        ++a;
        ++b;
    }
}

}  // namespace

// The whole table in its written order: ascending id, with a gap after LR.
std::span<const ParameterRow> parameterRows() { return kRows; }

// Linear search over the rows; ids with no row, such as FirstSpare..LastSpare and StereoMode, give
// nullptr.
const ParameterRow* parameterRow(int parameter) {
    for (const ParameterRow& row : kRows)
        if (row.id == parameter) return &row;
    return nullptr;
}

// A null key finds nothing; otherwise the first row in table order whose key matches loosely.
const ParameterRow* parameterRowByKey(const char* key) {
    if (key == nullptr) return nullptr;
    for (const ParameterRow& row : kRows)
        if (sameKey(row.key, key)) return &row;
    return nullptr;
}

int choiceOf(const ParameterRow& row, float x) {
    // Meters splits the range into thirds, while L R uses slightly lower cut points, so x=0.665 is
    // 2 for L R but 1 for Meters; any other row gets 0 or 1 from isOn.
    if (row.id == Param::Meters) return x < 0.3333333f ? 0 : x < 0.6666667f ? 1 : 2;
    if (row.id == Param::LR) return x < 0.333f ? 0 : x < 0.66f ? 1 : 2;
    return isOn(x) ? 1 : 0;
}

double bandSatGain(BandSatRange range, double x) {
    // Wide gives 0.25..4, about +-12 dB, matching satDecibels' -12..+12; narrow gives 0.5..2,
    // about +-6 dB; x=0.5 gives 1 in both.
    return range == BandSatRange::Wide ? 0.25 * std::pow(16.0, x) : 0.5 * std::pow(4.0, x);
}

double bandReleaseFactor(BandReleaseRange range, double x) {
    const ExponentialRange bounds = releaseRange(range);
    return bounds.lowest * std::pow(bounds.ratio, x);
}

DisplayBounds displayBounds(const ParameterRow& row, const DisplayScale& scale) {
    // The band saturation and release rows hold the wide range in the table. Their real bounds
    // follow the build's range, so they come from the mapping at x=0 and x=1: narrow saturation
    // gives -6..+6 and narrow release 0.25..4.
    const bool bandRow = (row.id >= Param::LowSat && row.id <= Param::HighRel) && row.toDisplay != nullptr;
    if (!bandRow) return {row.displayMinimum, row.displayMaximum};
    // fine is fixed at 1; the band mappings read only the band ranges.
    const DisplayScale full(1, scale.bandSat, scale.bandRelease);
    return {row.toDisplay(0, full), row.toDisplay(1, full)};
}

// Rounds to the nearest of ten steps, 0..9, for x in 0..1: x=0.5 gives int(5.0) = 5.
int overSteps(float x) { return static_cast<int>(9 * x + 0.5f); }

// Rounds to the nearest of 0, 1/3, 2/3 and 1: x=0.2 gives int(1.1) = 1, so 1/3.
float quantizedFineTune(float x) { return static_cast<float>(static_cast<int>(3 * x + 0.5f)) / 3; }
// Steps 0, 1/3, 2/3 and 1 give 0.125, 0.25, 0.5 and 1, the 12.5..100 % FineTune factors.
double fineTuneScaleOf(float quantized) { return std::pow(0.125, 1.0 - quantized); }

float clampNormalized(double value) {
    // std::clamp passes NaN through, since every comparison with it is false, so NaN becomes 0
    // first.
    if (std::isnan(value)) return 0;
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

}  // namespace model
