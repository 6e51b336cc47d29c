#include "effect/dsp/oversampler.h"

#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <utility>

#include "effect/dsp/oversampler_tables.h"

namespace {

// The odd taps h(1), h(3) .. h(127) of a half table: tap j meets a mirrored pair of samples.
constexpr std::array<double, COversampler::kOddTaps> oddTaps(const std::array<double, COversampler::kHalfTaps>& table) {
    std::array<double, COversampler::kOddTaps> taps{};
    for (int j = 0; j < COversampler::kOddTaps; ++j) taps[static_cast<std::size_t>(j)] = table[static_cast<std::size_t>(2 * j + 1)];
    return taps;
}

constexpr std::array<double, COversampler::kOddTaps> kUpOddTaps = oddTaps(kUpsamplingTable);
constexpr std::array<double, COversampler::kOddTaps> kDownOddTaps = oddTaps(kDownsamplingTable);

// The hot loop of both filters, over `count` outputs at once: output i is
//   sum over j = 0 .. 63 of taps[j] * (s[p + i + 64 + j] + s[p + i + 63 - j]),
// each mirrored pair added first, the sum taken in order of j. Neighbouring outputs share all
// but one sample of their windows, so a vector holds neighbouring outputs and every tap is
// loaded once for all of them. Every build multiplies, then adds, in that order: no fused
// multiply-add, so every processor gives the same bits (the library is compiled with
// -ffp-contract=off, so the compiler does not fuse them either).
void firSse2(const double* copies, int p, int count, const double* taps, double* out) {
    const double* window = copies + p;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128d sum0 = _mm_setzero_pd(), sum1 = sum0;
        for (int j = 0; j < COversampler::kOddTaps; ++j) {
            const __m128d tap = _mm_set1_pd(taps[j]);
            const double* newer = window + i + 64 + j;
            const double* older = window + i + 63 - j;
            sum0 = _mm_add_pd(sum0, _mm_mul_pd(tap, _mm_add_pd(_mm_loadu_pd(newer), _mm_loadu_pd(older))));
            sum1 = _mm_add_pd(sum1, _mm_mul_pd(tap, _mm_add_pd(_mm_loadu_pd(newer + 2), _mm_loadu_pd(older + 2))));
        }
        _mm_storeu_pd(out + i, sum0);
        _mm_storeu_pd(out + i + 2, sum1);
    }
    for (; i < count; ++i) {
        double sum = 0;
        for (int j = 0; j < COversampler::kOddTaps; ++j) sum += taps[j] * (window[i + 64 + j] + window[i + 63 - j]);
        out[i] = sum;
    }
}

// The four samples from position `position` on, from the copy where they are 32-byte aligned.
[[gnu::always_inline]] inline const double* alignedRun(const double* copies, int position) {
    return copies + (position & 3) * COversampler::ShiftedHistory::kStride + (position & ~3);
}

// `vectors` x 4 neighbouring outputs from position p on, each of its own sum; the loads never
// cross a cache line. Eight sums in flight hide the latency of the additions.
template <int vectors>
[[gnu::always_inline, gnu::target("avx")]] inline void firAvxRun(const double* copies, int p, const double* taps,
                                                              double* out) {
    __m256d sum[vectors];
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v) sum[v] = _mm256_setzero_pd();
    for (int j = 0; j < COversampler::kOddTaps; ++j) {
        const __m256d tap = _mm256_broadcast_sd(taps + j);
        const double* newer = alignedRun(copies, p + 64 + j);
        const double* older = alignedRun(copies, p + 63 - j);
#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v)
            sum[v] = _mm256_add_pd(sum[v], _mm256_mul_pd(tap, _mm256_add_pd(_mm256_load_pd(newer + 4 * v),
                                                                             _mm256_load_pd(older + 4 * v))));
    }
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v) _mm256_storeu_pd(out + 4 * v, sum[v]);
}

// What is left after the widest runs: four outputs at a time, then one.
[[gnu::always_inline, gnu::target("avx")]] inline void firAvxTail(const double* copies, int p, int i, int count,
                                                               const double* taps, double* out) {
    for (; i + 4 <= count; i += 4) firAvxRun<1>(copies, p + i, taps, out + i);
    const double* window = copies + p;
    for (; i < count; ++i) {
        double sum = 0;
        for (int j = 0; j < COversampler::kOddTaps; ++j) sum += taps[j] * (window[i + 64 + j] + window[i + 63 - j]);
        out[i] = sum;
    }
}

[[gnu::target("avx")]] void firAvx(const double* copies, int p, int count, const double* taps, double* out) {
    int i = 0;
    for (; i + 32 <= count; i += 32) firAvxRun<8>(copies, p + i, taps, out + i);
    firAvxTail(copies, p, i, count, taps, out);
}

// One stream through the filter loop: its history's copies, the position where the first
// output's window starts, and where the outputs go.
struct FilterWindow {
    const double* copies;
    int p;
    double* out;
};

// As firAvxRun, 8 lanes, the loads starting on 32-byte boundaries; the vectors go in `groups`
// of `width` neighbouring vectors, and each group runs 8 * width taps behind the one before.
// At step t, vector u of group g takes tap j = t - 8 * width * g: all vectors of a group share
// that tap, and vector u of every group finds its newer samples at p + 8u + 64 + t, so one load
// serves it in all groups (the older samples, from p + 16 * width * g + 8u + 63 - t, differ).
// Per vector and step that is 1 + 1/width + 1/groups loads instead of 2 + 1/8; 2 x 4 measured
// fastest. Streams filtered together (the two channels) share each tap, which takes the loads
// down to 1 + 1/(width * streams) + 1/groups. Each output's sum still takes its taps in order,
// j = 0 .. 63. The steps go in phases of 8 * width, each with a constant set of groups.
template <int width, int groups, int streams, int phase>
[[gnu::always_inline, gnu::target("avx512f")]] inline void firAvx512Phase(const FilterWindow (&windows)[streams],
                                                                       int i, const double* taps,
                                                                       __m512d (&sum)[streams][width * groups]) {
    constexpr int lag = 8 * width;  // taps between one group and the next
    constexpr int first = std::max(0, phase - (COversampler::kOddTaps / lag - 1));
    constexpr int last = std::min(groups - 1, phase);
    for (int t = lag * phase; t < lag * phase + lag; ++t) {
        // Runs a multiple of four positions apart lie in the same copy.
        __m512d newer[streams][width];
        const double* older[streams];
#pragma GCC unroll 8
        for (int s = 0; s < streams; ++s) {
            const double* const newerRun = alignedRun(windows[s].copies, windows[s].p + i + 64 + t);
#pragma GCC unroll 8
            for (int u = 0; u < width; ++u) newer[s][u] = _mm512_loadu_pd(newerRun + 8 * u);
            older[s] = alignedRun(windows[s].copies, windows[s].p + i + 63 - t);
        }
#pragma GCC unroll 8
        for (int g = first; g <= last; ++g) {
            const __m512d tap = _mm512_set1_pd(taps[t - lag * g]);
#pragma GCC unroll 8
            for (int s = 0; s < streams; ++s) {
                const double* const olderRun = older[s] + 2 * lag * g;
#pragma GCC unroll 8
                for (int u = 0; u < width; ++u) {
                    __m512d& total = sum[s][g * width + u];
                    total = _mm512_add_pd(total,
                                          _mm512_mul_pd(tap, _mm512_add_pd(newer[s][u], _mm512_loadu_pd(olderRun + 8 * u))));
                }
            }
        }
    }
}

template <int width, int groups, int streams, int... phases>
[[gnu::always_inline, gnu::target("avx512f")]] inline void firAvx512Phases(const FilterWindow (&windows)[streams],
                                                                        int i, const double* taps,
                                                                        __m512d (&sum)[streams][width * groups],
                                                                        std::integer_sequence<int, phases...>) {
    (firAvx512Phase<width, groups, streams, phases>(windows, i, taps, sum), ...);
}

// width * groups * 8 neighbouring outputs of each stream from output i on.
template <int width, int groups, int streams>
[[gnu::always_inline, gnu::target("avx512f")]] inline void firAvx512Run(const FilterWindow (&windows)[streams], int i,
                                                                     const double* taps) {
    constexpr int vectors = width * groups;
    constexpr int phases = groups + COversampler::kOddTaps / (8 * width) - 1;
    __m512d sum[streams][vectors];
#pragma GCC unroll 8
    for (int s = 0; s < streams; ++s)
#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v) sum[s][v] = _mm512_setzero_pd();
    firAvx512Phases<width, groups, streams>(windows, i, taps, sum, std::make_integer_sequence<int, phases>{});
#pragma GCC unroll 8
    for (int s = 0; s < streams; ++s)
#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v) _mm512_storeu_pd(windows[s].out + i + 8 * v, sum[s][v]);
}

template <int streams>
[[gnu::target("avx512f")]] void firAvx512(const FilterWindow (&windows)[streams], int count, const double* taps) {
    int i = 0;
    for (; i + 64 <= count; i += 64) firAvx512Run<2, 4>(windows, i, taps);
    for (; i + 32 <= count; i += 32) firAvx512Run<2, 2>(windows, i, taps);
    for (const FilterWindow& window : windows) firAvxTail(window.copies, window.p, i, count, taps, window.out);
}

bool supports(COversampler::FilterPath path) {
    // Initialised explicitly: in a library a host loads, nothing guarantees that the
    // processor check's own constructor has already run.
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    switch (path) {
        case COversampler::FilterPath::Plain: return true;
        case COversampler::FilterPath::Avx: return avx;
        case COversampler::FilterPath::Avx512: return avx512;
    }
    return false;
}

// Four doubles at a time, one vector of the width the caller is compiled for (two halves in
// the plain build); only ever a local, never an argument.
using Lanes = double __attribute__((vector_size(32)));
// Eight doubles, for the passes around the AVX-512 filter loop: its outputs are read back in
// loads of the size it stored them.
using WideLanes = double __attribute__((vector_size(64)));

template <typename Vector = Lanes>
[[gnu::always_inline]] inline Vector loadLanes(const double* from) {
    Vector lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

template <typename Vector>
[[gnu::always_inline]] inline void storeLanes(double* to, Vector lanes) { std::memcpy(to, &lanes, sizeof lanes); }

// count samples to each of the destinations, read once.
template <int destinations>
[[gnu::always_inline]] inline void copyTo(double* const (&to)[destinations], const double* from, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const Lanes lanes = loadLanes(from + i);
        for (double* destination : to) storeLanes(destination + i, lanes);
    }
    for (; i < count; ++i)
        for (double* destination : to) destination[i] = from[i];
}

}  // namespace

const std::array<double, COversampler::kHalfTaps>& COversampler::upTable() { return kUpsamplingTable; }

const std::array<double, COversampler::kHalfTaps>& COversampler::downTable() { return kDownsamplingTable; }

bool COversampler::available(FilterPath wanted) { return supports(wanted); }

COversampler::FilterPath COversampler::bestPath() {
    return supports(FilterPath::Avx512) ? FilterPath::Avx512 : supports(FilterPath::Avx) ? FilterPath::Avx : FilterPath::Plain;
}

COversampler::COversampler() : path(bestPath()) { reset(); }

void COversampler::useFilterPath(FilterPath wanted) {
    while (!supports(wanted)) wanted = static_cast<FilterPath>(static_cast<int>(wanted) - 1);
    path = wanted;
}

void COversampler::reset() {
    upHistory.clear();
    downEven.clear();
    downOdd.clear();
    evens.fill(0);
    interpolated.fill(0);
}

// Copy 0 first; then copies 1 .. 3 over the same positions, four at a time into 32-byte
// boundaries (a store across a cache line costs more than a load across one), read from the
// block itself. Their runs start and end at boundaries, so the end runs also rewrite a few
// older positions: those two are read from copy 0, which holds them (read there only at the
// ends: a load that spans two stores just made waits for both). The last runs reach past the
// newest sample, into positions that are written before they are read.
[[gnu::always_inline]] inline void COversampler::ShiftedHistory::pushBlock(const double* block, int n) {
    if (!shiftedCurrent) {
        pushPlain(block, n);
        shiftAll();
        return;
    }
    double* const plain = append(n);
    double* const to[1] = {plain};
    copyTo(to, block, n);
    const int from = end - n;
    double* const line = storage.data() + kPad;
    for (int copy = 1; copy < kCopies; ++copy) {
        double* const shifted = line + copy * kStride;
        const int firstRun = (from - copy) & ~3;
        const int lastRun = (from + n - 1 - copy) & ~3;
        storeLanes(shifted + firstRun, loadLanes(line + firstRun + copy));
        for (int q = firstRun + 4; q < lastRun; q += 4) storeLanes(shifted + q, loadLanes(block + q + copy - from));
        if (lastRun != firstRun) storeLanes(shifted + lastRun, loadLanes(line + lastRun + copy));
    }
}

// Plain copies (the library's own are fastest where the vectors are not this build's).
void COversampler::ShiftedHistory::pushPlain(const double* block, int n) {
    std::memcpy(append(n, 1), block, static_cast<std::size_t>(n) * sizeof(double));
    shiftedCurrent = false;
}

// Copies 1 .. 3 rebuilt whole from copy 0 (after matching delays or the plain path; once, when
// a vector path takes over). Their runs start in the padding before the line and read past
// its newest sample.
void COversampler::ShiftedHistory::shiftAll() {
    double* const line = storage.data() + kPad;
    for (int copy = 1; copy < kCopies; ++copy)
        for (int q = -kPad; q < end; q += 4) storeLanes(line + copy * kStride + q, loadLanes(line + q + copy));
    shiftedCurrent = true;
}

namespace {

// The plain filter loop reads copy 0 alone: it leaves the shifted copies to a vector path
// that may take over later.
template <COversampler::FilterPath path>
[[gnu::always_inline]] inline void pushHistory(COversampler::ShiftedHistory& history, const double* block, int n) {
    if constexpr (path == COversampler::FilterPath::Plain)
        history.pushPlain(block, n);
    else
        history.pushBlock(block, n);
}

template <COversampler::FilterPath path, int streams>
[[gnu::always_inline]] inline void filter(const FilterWindow (&windows)[streams], int count, const double* taps) {
    if constexpr (path == COversampler::FilterPath::Avx512)
        firAvx512(windows, count, taps);
    else
        for (const FilterWindow& window : windows) {
            if constexpr (path == COversampler::FilterPath::Avx)
                firAvx(window.copies, window.p, count, taps, window.out);
            else
                firSse2(window.copies, window.p, count, taps, window.out);
        }
}

}  // namespace

// The n newest outputs of each stream's filtered history into its `interpolated`, in chunks of
// at most kMaxBlock; the window of output i starts n + 127 - i samples before the newest.
template <COversampler::FilterPath filterPath, int streams>
[[gnu::always_inline]] inline void COversampler::filterStreams(const Stream (&each)[streams],
                                                               ShiftedHistory COversampler::*history,
                                                               const double* taps, int n) {
    for (int start = 0; start < n; start += kMaxBlock) {
        FilterWindow windows[streams];
        for (int s = 0; s < streams; ++s) {
            COversampler& oversampler = *each[s].oversampler;
            const ShiftedHistory& filtered = oversampler.*history;
            windows[s] = {filtered.copies(), filtered.position(n + 127 - start), oversampler.interpolated.data() + start};
        }
        filter<filterPath>(windows, std::min(kMaxBlock, n - start), taps);
    }
}

// Output pair of input i: the value half-way between x[i-65] and x[i-64], then x[i-64]. The
// whole block enters the history first (so the outputs may overwrite it); the window of input
// i, x[i-128] .. x[i-1], then starts n + 127 - i samples before the newest.
template <COversampler::FilterPath filterPath, int streams>
[[gnu::always_inline]] inline void COversampler::upsampleOn(const Stream (&each)[streams], int n) {
    for (const Stream& stream : each) pushHistory<filterPath>(stream.oversampler->upHistory, stream.block, n);
    filterStreams<filterPath>(each, &COversampler::upHistory, kUpOddTaps.data(), n);
    for (const Stream& stream : each) stream.oversampler->interleaveUpsampled<filterPath>(stream.block, n);
}

// The filtered values between the centre tap's, into the block.
template <COversampler::FilterPath filterPath>
[[gnu::always_inline]] inline void COversampler::interleaveUpsampled(double* block, int n) const {
    const double centre = kUpsamplingTable[0];
    const double* history = upHistory.from(n + 63);  // x[i-64] for i = 0 .. n-1
    // The shuffles are worth it only in the vector builds: without AVX the compiler takes
    // these vectors apart again.
    int i = 0;
    if constexpr (filterPath == FilterPath::Avx512) for (; i + 8 <= n; i += 8) {
        const WideLanes between = loadLanes<WideLanes>(interpolated.data() + i);
        const WideLanes on = centre * loadLanes<WideLanes>(history + i);
        storeLanes(block + 2 * i, __builtin_shufflevector(between, on, 0, 8, 1, 9, 2, 10, 3, 11));
        storeLanes(block + 2 * i + 8, __builtin_shufflevector(between, on, 4, 12, 5, 13, 6, 14, 7, 15));
    }
    if constexpr (filterPath != FilterPath::Plain) for (; i + 4 <= n; i += 4) {
        const Lanes between = loadLanes(interpolated.data() + i);
        const Lanes on = centre * loadLanes(history + i);
        storeLanes(block + 2 * i, __builtin_shufflevector(between, on, 0, 4, 1, 5));
        storeLanes(block + 2 * i + 4, __builtin_shufflevector(between, on, 2, 6, 3, 7));
    }
    for (; i < n; ++i) {
        block[2 * i] = interpolated[static_cast<std::size_t>(i)];
        block[2 * i + 1] = centre * history[i];
    }
}

// Output i is centred on r[2i-129]: the odd sample there (odd sample i-65) and the even ones
// r[2i-256] .. r[2i-2] (even samples i-128 .. i-1). All pairs enter the histories first.
template <COversampler::FilterPath filterPath, int streams>
[[gnu::always_inline]] inline void COversampler::downsampleOn(const Stream (&each)[streams], int n) {
    for (const Stream& stream : each) stream.oversampler->takeDownsamplingInput<filterPath>(stream.block, n);
    filterStreams<filterPath>(each, &COversampler::downEven, kDownOddTaps.data(), n);
    for (const Stream& stream : each) stream.oversampler->addDownsampledCentre<filterPath>(stream.block, n);
}

// The 2n samples of the block, split into the histories of the even and of the odd ones.
template <COversampler::FilterPath filterPath>
[[gnu::always_inline]] inline void COversampler::takeDownsamplingInput(const double* block, int n) {
    double* const odds = downOdd.append(n);
    int i = 0;
    if constexpr (filterPath == FilterPath::Avx512) for (; i + 8 <= n; i += 8) {
        const WideLanes first = loadLanes<WideLanes>(block + 2 * i);
        const WideLanes second = loadLanes<WideLanes>(block + 2 * i + 8);
        storeLanes(evens.data() + i, __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14));
        storeLanes(odds + i, __builtin_shufflevector(first, second, 1, 3, 5, 7, 9, 11, 13, 15));
    }
    if constexpr (filterPath != FilterPath::Plain) for (; i + 4 <= n; i += 4) {
        const Lanes first = loadLanes(block + 2 * i);
        const Lanes second = loadLanes(block + 2 * i + 4);
        storeLanes(evens.data() + i, __builtin_shufflevector(first, second, 0, 2, 4, 6));
        storeLanes(odds + i, __builtin_shufflevector(first, second, 1, 3, 5, 7));
    }
    for (; i < n; ++i) {
        evens[static_cast<std::size_t>(i)] = block[2 * i];
        odds[i] = block[2 * i + 1];
    }
    pushHistory<filterPath>(downEven, evens.data(), n);
}

// The centre tap's products added to the filtered values, into the block.
template <COversampler::FilterPath filterPath>
[[gnu::always_inline]] inline void COversampler::addDownsampledCentre(double* block, int n) const {
    const double centre = kDownsamplingTable[0];
    const double* odd = downOdd.from(n + 64);  // odd sample i-65 for i = 0 .. n-1
    int i = 0;
    if constexpr (filterPath == FilterPath::Avx512)
        for (; i + 8 <= n; i += 8)
            storeLanes(block + i, centre * loadLanes<WideLanes>(odd + i) + loadLanes<WideLanes>(interpolated.data() + i));
    if constexpr (filterPath != FilterPath::Plain)
        for (; i + 4 <= n; i += 4)
            storeLanes(block + i, centre * loadLanes(odd + i) + loadLanes(interpolated.data() + i));
    for (; i < n; ++i) block[i] = centre * odd[i] + interpolated[static_cast<std::size_t>(i)];
}

template <COversampler::Direction direction, COversampler::FilterPath filterPath, int streams>
[[gnu::always_inline]] inline void COversampler::resampleOn(const Stream (&each)[streams], int n) {
    if constexpr (direction == Direction::Up)
        upsampleOn<filterPath>(each, n);
    else
        downsampleOn<filterPath>(each, n);
}

template <COversampler::Direction direction, int streams>
void COversampler::resampleAvx(const Stream (&each)[streams], int n) {
    resampleOn<direction, FilterPath::Avx>(each, n);
}

template <COversampler::Direction direction, int streams>
void COversampler::resampleAvx512(const Stream (&each)[streams], int n) {
    resampleOn<direction, FilterPath::Avx512>(each, n);
}

template <COversampler::Direction direction, int streams>
void COversampler::resample(const Stream (&each)[streams], int n) {
    switch (each[0].oversampler->path) {
        case FilterPath::Avx512: resampleAvx512<direction>(each, n); return;
        case FilterPath::Avx: resampleAvx<direction>(each, n); return;
        case FilterPath::Plain: resampleOn<direction, FilterPath::Plain>(each, n); return;
    }
}

template <COversampler::Direction direction>
void COversampler::resampleBoth(COversampler& left, COversampler& right, double* leftBlock, double* rightBlock,
                                int n) {
    if (left.path == right.path) {
        resample<direction, 2>({{&left, leftBlock}, {&right, rightBlock}}, n);
    } else {
        resample<direction, 1>({{&left, leftBlock}}, n);
        resample<direction, 1>({{&right, rightBlock}}, n);
    }
}

void COversampler::upsample(double* block, int n) { resample<Direction::Up, 1>({{this, block}}, n); }

void COversampler::downsample(double* block, int n) { resample<Direction::Down, 1>({{this, block}}, n); }

void COversampler::upsample(COversampler& left, COversampler& right, double* leftBlock, double* rightBlock, int n) {
    resampleBoth<Direction::Up>(left, right, leftBlock, rightBlock, n);
}

void COversampler::downsample(COversampler& left, COversampler& right, double* leftBlock, double* rightBlock, int n) {
    resampleBoth<Direction::Down>(left, right, leftBlock, rightBlock, n);
}

// The whole block goes in first; the n samples that come out, 64 older each, then lie in one
// contiguous run of the history.
void COversampler::delayBlock(ShiftedHistory& history, double* block, int n) {
    history.pushPlain(block, n);
    std::memcpy(block, history.from(n - 1 + kMatchingDelay), static_cast<std::size_t>(n) * sizeof(double));
}

void COversampler::inputDelay(double* block, int n) { delayBlock(upHistory, block, n); }

void COversampler::outputDelay(double* block, int n) { delayBlock(downEven, block, n); }
