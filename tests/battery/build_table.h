// The builds the battery runs against, one row each, and what every row must satisfy. A new
// build joins with one more row here (and its library path from CMake); the tests are shared.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct BatteryBuild {
    const char* name;
    std::string path;  // the built library
    int parameterCount;   // numParams the host is told
    int programCount;     // numPrograms the host is told
    // Indices that shape the sound (the switching-transient sweep sets each to 0 and 1).
    std::vector<int> processingIndices;
    // |output| never exceeds this for inputs within [-1, 1]: at most +12 dB of Output on the
    // dry path; Ceiling (x4) and Output (x4) on the wet path, whose processed signal the
    // limiter or the envelope holds near full scale (x4 covers attack lag, band sums and
    // oversampling ringing).
    double outputBound;
    // A parameter switch during playback may overshoot the louder of the steady-state peaks
    // before and after it by at most this factor.
    double switchOvershoot;
    // The index that picks one or three bands, and a setting where a detector reset mid-stream
    // shows at once: a large small-signal gain (Drive and FineTune up) and no brick wall.
    int modeIndex;
    std::vector<std::pair<int, float>> loudSetting;
};

inline std::vector<int> indexRange(int first, int last) {
    std::vector<int> indices;
    for (int index = first; index <= last; ++index) indices.push_back(index);
    return indices;
}

inline const std::vector<BatteryBuild>& batteryBuilds() {
    static const std::vector<BatteryBuild> builds = {
        {"main", CALORVANE_PLUGIN_PATH, 42, 1, indexRange(0, 30), 64, 2, 1,
         {{0, 1}, {4, 1}, {5, 0.76f}, {6, 0.19f}, {7, 0.47f}, {12, 0.71f}, {13, 0.49f}, {14, 0.92f},
          {15, 0.4f}, {16, 0.96f}, {17, 0.02f}, {24, 1}, {26, 0.85f}, {27, 0.66f}, {29, 0.06f}}},
        // The classic layout: the same meanings from 0 to 22, the rest moved (FineTune 28, Long
        // 32, Brickwall 34, L R 36); no FAT, so index 31 is a placeholder that holds 0.
        {"classic", CALORVANE_CLASSIC_PLUGIN_PATH, 48, 1, indexRange(0, 36), 64, 2, 1,
         {{0, 1}, {4, 1}, {5, 0.76f}, {6, 0.19f}, {7, 0.47f}, {12, 0.71f}, {13, 0.49f}, {14, 0.92f},
          {15, 0.4f}, {16, 0.96f}, {17, 0.02f}, {28, 1}, {32, 0.66f}, {34, 0.06f}}},
    };
    return builds;
}

// The adapter, hosted as Tessarine hosts it: wrapper.so runs the effect of `effectName`'s row,
// whose expectations hold through it too. Control 1 is the master bypass; the effect's
// parameter k is control k + 2.
struct AdapterType {
    const char* name;
    char code[5];
    int channels;
    bool offline;
};

struct AdapterBuild {
    const char* name;
    std::string wrapperPath;
    const char* effectName;
    std::vector<AdapterType> types;

    const BatteryBuild& effect() const {
        for (const BatteryBuild& build : batteryBuilds())
            if (std::string(build.name) == effectName) return build;
        throw std::logic_error(std::string("no battery row named ") + effectName);
    }
    static std::int32_t controlOf(int index) { return index + 2; }
};

inline const std::vector<AdapterBuild>& adapterBuilds() {
    static const std::vector<AdapterBuild> builds = {
        {"adapter", ADAPTER_REAL_WRAPPER, "main",
         {{"stereo", "KCVm", 2, false}, {"mono", "KCVs", 1, false}, {"offline", "KCVa", 1, true}}},
    };
    return builds;
}

// Test names and failure messages show the row's name.
inline void PrintTo(const BatteryBuild& build, std::ostream* out) { *out << build.name; }
inline void PrintTo(const AdapterBuild& build, std::ostream* out) { *out << build.name; }
