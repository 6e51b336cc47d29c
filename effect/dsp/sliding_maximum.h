// The largest detector peak over the last `window` samples, in constant time per sample with
// no data-dependent loop: the stream is cut into blocks of `window` samples; the maximum is the
// larger of the running maximum of the current block and the suffix maximum of the previous
// block from the same position on. At a steady window this equals walking every newer entry of
// a ring back to the read index and raising it; after a window change it restarts from the
// most recent peaks. Storage is allocated once; push() is real-time safe.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

class SlidingMaximum {
public:
    explicit SlidingMaximum(int capacity)
        : history(static_cast<std::size_t>(capacity)), suffix(static_cast<std::size_t>(capacity) + 1),
          capacity(capacity) {}

    std::size_t memoryBytes() const { return (history.size() + suffix.size()) * sizeof(double); }

    // As if every earlier peak had been 0.
    void reset() {
        std::fill(history.begin(), history.end(), 0.0);
        std::fill(suffix.begin(), suffix.end(), 0.0);
        position = 0;
        prefix = 0;
        newest = 0;
    }

    // Adds a peak (>= 0) and returns the maximum of the last `window` peaks, this one included.
    // Inlined into the kernels' per-sample loops; closing a block, once per window, is not.
    [[gnu::always_inline]] double push(double peak, int window) {
        if (window != length) restart(window);
        newest = newest + 1 == capacity ? 0 : newest + 1;
        history[static_cast<std::size_t>(newest)] = peak;
        prefix = position == 0 ? peak : std::max(prefix, peak);
        const double maximum =
            position == length - 1 ? prefix : std::max(prefix, suffix[static_cast<std::size_t>(position + 1)]);
        if (++position == length) closeBlock();
        return maximum;
    }

private:
    // The block just filled becomes the previous block: its suffix maxima, newest last.
    // The running maximum stays in a register, and the ring is walked in at most two
    // contiguous stretches (newest back to the ring's start, then from its end).
    [[gnu::noinline]] void closeBlock() {
        suffix[static_cast<std::size_t>(length)] = 0;
        double later = 0;
        int j = length;
        int from = newest;
        int stretch = std::min(length, newest + 1);
        for (;;) {
            for (const int end = j - stretch; j > end; --from) {
                later = std::max(history[static_cast<std::size_t>(from)], later);
                suffix[static_cast<std::size_t>(--j)] = later;
            }
            if (j == 0) break;
            from = capacity - 1;
            stretch = j;
        }
        position = 0;
    }

    // A new window length: the last `window` peaks form the previous block.
    void restart(int window) {
        length = std::clamp(window, 1, capacity);
        closeBlock();
    }

    std::vector<double> history;  // the most recent peaks, a ring
    std::vector<double> suffix;   // suffix maxima of the previous block
    int capacity;
    int length = 0;               // window, in samples
    int position = 0;             // of the next peak in the current block
    double prefix = 0;            // running maximum of the current block
    int newest = 0;               // ring position of the newest peak
};

// Four sliding maxima over one window, in the lanes of a vector: the three bands of a
// three-band detector and a spare lane. Each lane is exactly a SlidingMaximum of its own
// peaks (the same comparisons, lane by lane); the block bookkeeping is shared.
class SlidingMaximumLanes {
public:
    static constexpr int kLanes = 4;

    explicit SlidingMaximumLanes(int capacity)
        : history(static_cast<std::size_t>(capacity) * kLanes),
          suffix((static_cast<std::size_t>(capacity) + 1) * kLanes), capacity(capacity) {}

    std::size_t memoryBytes() const { return (history.size() + suffix.size()) * sizeof(double); }

    void reset() {
        std::fill(history.begin(), history.end(), 0.0);
        std::fill(suffix.begin(), suffix.end(), 0.0);
        std::fill(std::begin(prefix), std::end(prefix), 0.0);
        position = 0;
        newest = 0;
    }

    // Adds four peaks (>= 0) and writes the maximum of each lane's last `window` peaks.
    // (Vectors are only ever locals here: passing one by value would depend on the build.)
    [[gnu::always_inline]] void push(const double* peaks, int window, double* maxima) {
        if (window != length) restart(window);
        newest = newest + 1 == capacity ? 0 : newest + 1;
        Lanes peak, running, next;
        std::memcpy(&peak, peaks, sizeof peak);
        std::memcpy(at(history, newest), &peak, sizeof peak);
        std::memcpy(&running, prefix, sizeof running);
        const Lanes newPrefix = position == 0 ? peak : running < peak ? peak : running;
        std::memcpy(prefix, &newPrefix, sizeof newPrefix);
        std::memcpy(&next, at(suffix, position + 1), sizeof next);
        const Lanes maximum = position == length - 1 ? newPrefix : newPrefix < next ? next : newPrefix;
        std::memcpy(maxima, &maximum, sizeof maximum);
        if (++position == length) closeBlock();
    }

private:
    using Lanes = double __attribute__((vector_size(kLanes * sizeof(double))));
    using Half = double __attribute__((vector_size(2 * sizeof(double))));

    static double* at(std::vector<double>& values, int index) {
        return values.data() + static_cast<std::size_t>(index) * kLanes;
    }

    // As SlidingMaximum::closeBlock: the running maxima in registers, the ring walked in at
    // most two contiguous stretches.
    [[gnu::noinline]] void closeBlock() {
        std::fill_n(at(suffix, length), kLanes, 0.0);
        // Two halves of two lanes: this function is built for the baseline processor, where a
        // four-lane vector would round-trip through the stack on every step.
        Half later[2] = {};
        int j = length;
        int from = newest;
        int stretch = std::min(length, newest + 1);
        for (;;) {
            for (const int end = j - stretch; j > end; --from) {
                double* out = at(suffix, --j);
                for (int h = 0; h < 2; ++h) {
                    Half peak;
                    std::memcpy(&peak, at(history, from) + 2 * h, sizeof peak);
                    later[h] = peak < later[h] ? later[h] : peak;
                    std::memcpy(out + 2 * h, &later[h], sizeof later[h]);
                }
            }
            if (j == 0) break;
            from = capacity - 1;
            stretch = j;
        }
        position = 0;
    }

    void restart(int window) {
        length = std::clamp(window, 1, capacity);
        closeBlock();
    }

    std::vector<double> history;  // the most recent peaks, a ring of lane groups
    std::vector<double> suffix;   // suffix maxima of the previous block
    int capacity;
    int length = 0;
    int position = 0;
    double prefix[kLanes] = {};   // running maxima of the current block
    int newest = 0;
};
