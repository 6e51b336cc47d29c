// One row per parameter: everything the host, the editor and the tools need to know about what
// a normalized value means. The setting side (what a change recomputes), the host texts, the
// value entry, the renderer's `--set` and the preset tool all read these rows.
//
// Pure data and pure functions of (normalized value, FineTune scale): safe on any thread.
#pragma once

#include <span>

namespace model {

// What a change of the parameter asks the audio thread to clear or reset at its next sub-block,
// beyond the settings every change recomputes.
enum Reset : unsigned {
    kNoReset = 0,
    kClearBuffers = 1u << 0,       // rings, maxima, work buffers, over flags
    kResetFilterStates = 1u << 1,  // envelopes, channel and smoothing filter memories
    kResetOversamplers = 1u << 2,  // oversampler histories
    kResetVuFilters = 1u << 3,     // VU filter memories
};

// The band saturation and band release mappings, which differ between builds.
enum class BandSatRange { Wide, Narrow };      // 0.25 * 16^v (+-12 dB) or 0.5 * 4^v (+-6 dB)
enum class BandReleaseRange { Wide, Narrow };  // 0.0625 * 256^v or 0.25 * 16^v

// What a display mapping depends on besides the normalized value: the FineTune factor and
// the build's band ranges. A bare FineTune factor means the main build's ranges.
struct DisplayScale {
    double fine = 1;
    BandSatRange bandSat = BandSatRange::Wide;
    BandReleaseRange bandRelease = BandReleaseRange::Wide;
    DisplayScale(double fine = 1, BandSatRange sat = BandSatRange::Wide,  // NOLINT: implicit on purpose
                 BandReleaseRange release = BandReleaseRange::Wide)
        : fine(fine), bandSat(sat), bandRelease(release) {}
};

// The gain a band's saturation value gives, and the release multiplier of a band release value.
double bandSatGain(BandSatRange range, double x);
double bandReleaseFactor(BandReleaseRange range, double x);

// What the editor brings up to date when the parameter changes.
enum EditorShows : unsigned {
    kShowsNothing = 0,
    kShowsControl = 1u << 0,       // its own knob or switch
    kShowsOnReadout = 1u << 1,     // the read-out, in the row's unit
    kShowsLatency = 1u << 2,       // both latency fields
    kShowsValueDisplay = 1u << 3,  // its value display on the rear panel
    kShowsStereoLever = 1u << 4,   // the lever that sets Mono Stereo and L R together
    kShowsMeterScale = 1u << 5,    // the printed scale of both meters
};

// The unit a value is shown and typed in.
enum class Unit {
    Switch, Choice, Decibel, Percent, Hertz, Multiplier, FineTune, Milliseconds, DecibelFS, Count, None
};

struct ParameterRow {
    int id;              // Param:: index in the main layout
    const char* key;     // the plain name tools and people write: "Drive", "Mono Stereo", "L R"
    const char* name;    // the host's name, blanks included
    const char* label;   // the host's label, blanks included
    Unit unit;
    int steps;           // positions of a stepped parameter (host properties); 0 when continuous
    bool global;         // kept in every preset slot, so selecting a preset keeps it
    unsigned resets;     // Reset bits a change asks for
    // The value in display units for normalized x, and its inverse.
    // Null where the parameter has no number (switches, choices).
    double (*toDisplay)(double x, const DisplayScale& scale);
    double (*fromDisplay)(double value, const DisplayScale& scale);
    // The number the signal path works with for normalized x (a gain, a frequency, a factor);
    // null where it reads the normalized value or a switch position.
    double (*toProcessing)(double x, const DisplayScale& scale);
    int textDecimals;        // decimals of the host's display text
    int entryDecimals;       // decimals of the value entry's text; -1: takes no typed value
    double displayMinimum;   // range in display units at FineTune 100 % (main build's band ranges;
    double displayMaximum;   // displayBounds gives a build's own)
    // Switch and choice texts as the host shows them, lowest normalized value first, and the
    // words tools accept for them ("off|on").
    const char* const* texts;
    const char* words;
    unsigned editorShows;    // EditorShows bits
    bool automated;          // the editor reports its gestures to the host as automation
    bool needsOversampling;  // exists only in builds whose core oversamples
};

// The display range of a row under a build's band ranges (FineTune 100 %).
struct DisplayBounds {
    double minimum, maximum;
};
DisplayBounds displayBounds(const ParameterRow& row, const DisplayScale& scale);

// Which of a switch's or choice's texts a normalized value shows. The two three-way choices
// split at slightly different points, as hosts have always seen them.
int choiceOf(const ParameterRow& row, float x);

// The rows of every parameter with a meaning (host parameters and global settings), in index
// order. Spare indices have no row.
std::span<const ParameterRow> parameterRows();
// The row of a parameter, or null for spare, editor-only and unknown indices.
const ParameterRow* parameterRow(int parameter);
// Finds a row by its key, ignoring case, blanks and dashes ("mono-stereo" finds "Mono Stereo").
const ParameterRow* parameterRowByKey(const char* key);

// OverIndic's whole steps 0..9 (so 3/9 gives exactly 4 samples, not 4.0000001).
int overSteps(float x);

// The FineTune factor of a normalized FineTune value: quarter steps 0, 1/3, 2/3, 1 give
// 12.5 %, 25 %, 50 %, 100 %.
float quantizedFineTune(float x);
double fineTuneScaleOf(float quantized);

// A mapped value clamped to 0..1; NaN (the logarithm of zero or less) reads as 0.
float clampNormalized(double value);

// The position of a switch (0/1) and the three-way choices' thresholds.
inline bool isOn(float x) { return x >= 0.5f; }
inline int switchOf(float x) { return static_cast<int>(x + 0.5f); }

}  // namespace model
