// 2x up- and down-sampling with linear-phase half-band filters (255 taps each), and the
// matching 64-sample delays used while oversampling is off, so both paths have one latency.
//
// Both filters reduce to 64 taps over mirrored pairs of a contiguous 128-sample window of one
// sample stream (the input, or the even samples of the doubled-rate stream) plus a centre tap,
// so each history is a line of samples written in order, every sample once; when a block would
// run past its end, the last 128 samples move back to its start (every few blocks). The two
// filtered streams keep four copies of their line, each shifted by one sample more, so that the
// filter loop finds every run of four samples at a 32-byte boundary in one of them and never
// loads across a cache line.
//
// Audio thread only; nothing here allocates after construction.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>

class COversampler {
public:
    static constexpr int kHalfTaps = 128;  // h(0) .. h(127); the tables are symmetric
    static constexpr int kLatency = 126;   // 63 per filter, as the effect reports it

    COversampler();

    void reset();
    // n samples in (n at most 128), 2n out, in place: `block` must hold 2n.
    void upsample(double* block, int n);
    // 2n samples in (n at most 128), n out, in place.
    void downsample(double* block, int n);
    // Both channels of a stereo stream at once, each through its own oversampler: on the
    // AVX-512 path one filter loop takes both, so each tap is loaded once for the two. The same
    // bits as each channel alone.
    static void upsample(COversampler& left, COversampler& right, double* leftBlock, double* rightBlock, int n);
    static void downsample(COversampler& left, COversampler& right, double* leftBlock, double* rightBlock, int n);
    // Delays of 64 samples each, in place, for the path without oversampling (n at most 128).
    void inputDelay(double* block, int n);
    void outputDelay(double* block, int n);
    int latency() const { return kLatency; }

    // The filter loops: plain (SSE2, every x86-64 processor), AVX (4 lanes) and AVX-512 (8
    // lanes). Each multiplies, then adds, each output's products in the same order, without
    // fused multiply-add: the same bits from every path. The best the processor has is picked
    // at construction; tests force each in turn (one the processor lacks falls back to the
    // best it has below it).
    enum class FilterPath { Plain, Avx, Avx512 };
    static bool available(FilterPath path);
    static FilterPath bestPath();
    void useFilterPath(FilterPath wanted);
    FilterPath filterPath() const { return path; }
    // Best path, or plain.
    void useVectorFilter(bool on) { useFilterPath(on ? bestPath() : FilterPath::Plain); }

    static const std::array<double, kHalfTaps>& upTable();
    static const std::array<double, kHalfTaps>& downTable();

    static constexpr int kOddTaps = 64;   // h(1), h(3) .. h(127): the taps that are not 0
    static constexpr int kMaxBlock = 64;  // samples filtered at once

    // A stream's history: positions 0 .. kLength - 1 filled in order; `end` is the position
    // after the newest sample, and the kKeep samples before it are always there (zeros at
    // first). Before a block that would run past kLength the history moves back by a multiple
    // of four positions, so that any run of up to kKeep + n samples ending at the newest is
    // contiguous. Copies: copy k holds at index q the sample of position q + k (copy 0 is the
    // line itself), so positions p .. p + 3 start on a 32-byte boundary in copy p & 3.
    template <int kCopies>
    struct History {
        static constexpr int kKeep = 128;  // what the windows of a block reach back before it
        static constexpr int kLength = 640;  // a move every eight blocks of 64
        static constexpr int kPad = 4;     // room for the runs that reach past either end
        static constexpr int kStride = kPad + kLength + kPad;
        alignas(64) std::array<double, kCopies * kStride> storage{};
        int end = kKeep;

        const double* copies() const { return storage.data() + kPad; }
        // Position of the sample `age` steps before the newest (0 = newest), age < kKeep + the
        // last block's length: the samples up to the newest follow it contiguously in every copy.
        int position(int age) const { return end - 1 - age; }
        const double* from(int age) const { return copies() + position(age); }
        // Room for n more samples (n <= kLength - kKeep - 3) in copy 0, which the caller fills;
        // `used` copies are kept (the others are out of date anyway).
        double* append(int n, int used = kCopies) {
            if (end + n > kLength) slide(used);
            double* const at = storage.data() + kPad + end;
            end += n;
            return at;
        }
        void clear() {
            storage.fill(0);
            end = kKeep;
        }

    private:
        // Each copy moves back by a multiple of four positions, so it keeps its alignment; what
        // lies from four indices before the oldest kept sample's on lands from index -4 (in the
        // padding) on.
        void slide(int used) {
            const int moved = (end - kKeep) & ~3;
            for (int copy = 0; copy < used; ++copy) {
                double* const line = storage.data() + copy * kStride;
                std::memmove(line, line + moved, static_cast<std::size_t>(end - moved + kPad) * sizeof(double));
            }
            end -= moved;
        }
    };

    // The history of a filtered stream in its four copies.
    struct ShiftedHistory : History<4> {
        static constexpr int kCopies = 4;
        // n samples (n <= kLength - kKeep - 3).
        void pushBlock(const double* block, int n);
        // The same into copy 0 alone, for the matching delays and the plain filter loop, which
        // read nothing else; the other copies are brought up to date by the next pushBlock.
        void pushPlain(const double* block, int n);
        void clear() {
            History<4>::clear();
            shiftedCurrent = true;
        }

    private:
        void shiftAll();
        bool shiftedCurrent = true;  // copies 1 .. 3 hold what copy 0 holds
    };

private:
    static constexpr int kMatchingDelay = 64;
    static void delayBlock(ShiftedHistory& history, double* block, int n);

    // The channels filtered together (one, or both of a stereo stream), each with its block.
    struct Stream {
        COversampler* oversampler;
        double* block;
    };
    enum class Direction { Up, Down };
    // Both channels together where they share a path, else each alone.
    template <Direction>
    static void resampleBoth(COversampler& left, COversampler& right, double* leftBlock, double* rightBlock, int n);
    // On the first stream's path (the callers see to it that the streams share one).
    template <Direction, int streams>
    static void resample(const Stream (&each)[streams], int n);
    // Each direction compiled once per filter path, so that the passes around the filter loop
    // use the same vector width.
    template <Direction, FilterPath, int streams>
    [[gnu::always_inline]] static inline void resampleOn(const Stream (&each)[streams], int n);
    template <Direction, int streams>
    [[gnu::target("avx")]] static void resampleAvx(const Stream (&each)[streams], int n);
    template <Direction, int streams>
    [[gnu::target("avx512f")]] static void resampleAvx512(const Stream (&each)[streams], int n);
    template <FilterPath, int streams>
    [[gnu::always_inline]] static inline void upsampleOn(const Stream (&each)[streams], int n);
    template <FilterPath, int streams>
    [[gnu::always_inline]] static inline void downsampleOn(const Stream (&each)[streams], int n);
    template <FilterPath, int streams>
    [[gnu::always_inline]] static inline void filterStreams(const Stream (&each)[streams],
                                                            ShiftedHistory COversampler::*history, const double* taps,
                                                            int n);
    // The steps around the filter loop, one channel each.
    template <FilterPath>
    [[gnu::always_inline]] inline void interleaveUpsampled(double* block, int n) const;
    template <FilterPath>
    [[gnu::always_inline]] inline void takeDownsamplingInput(const double* block, int n);
    template <FilterPath>
    [[gnu::always_inline]] inline void addDownsampledCentre(double* block, int n) const;

    ShiftedHistory upHistory;  // input samples
    ShiftedHistory downEven;   // even samples of the doubled-rate stream
    History<1> downOdd;        // odd samples of the doubled-rate stream
    alignas(32) std::array<double, 2 * kMaxBlock> evens{};
    alignas(32) std::array<double, 2 * kMaxBlock> interpolated{};
    FilterPath path;
};
