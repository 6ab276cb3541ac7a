#include "engine/render/SeparableFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct Read {
    int index = 0;
    float weight = 0;
    friend bool operator==(Read, Read) = default;
};

// Destination pixels first, first + step, ... (count of them) that read
// alike: pixel i of the run reads source + i x sourceStep + each read's index.
struct Run {
    int first = 0;
    int count = 0;
    int step = 1;
    int source = 0;
    int sourceStep = 1;
    std::vector<Read> reads;
};

// Taps along one axis, worked out once per blit for one pair of sizes: for
// each destination pixel the source pixels it reads and their weights, with
// the blend between pixel centres and the repeating edge folded in.
class AxisFilter {
public:
    AxisFilter(int destinationSize, int sourceSize, std::span<const FilterTap> taps,
               FilterMode mode);

    // Each destination pixel is its source pixel; nothing else below is filled in.
    bool IsCopy() const { return isCopy_; }
    // Every destination pixel reads this many source pixels (unused ones weigh 0).
    int ReadCount() const { return readCount_; }
    std::span<const Read> ReadsOf(int destination) const {
        return {reads_.data() + static_cast<std::size_t>(destination * readCount_),
                static_cast<std::size_t>(readCount_)};
    }
    // The most source pixels from one pixel's first read to its last.
    int Span() const { return span_; }
    const std::vector<Run>& Runs() const { return runs_; }
    // The destination pixels of no run: by the edges, or all of them when the
    // sizes share no small pattern.
    const std::vector<int>& Loose() const { return loose_; }

private:
    bool isCopy_ = false;
    int readCount_ = 1;
    int span_ = 1;
    std::vector<Read> reads_;
    std::vector<Run> runs_;
    std::vector<int> loose_;
};

// More phases than this give runs too short to pay for themselves.
constexpr int kMostPhases = 8;
constexpr int kShortestRun = 4;

// Reads of one tap, relative to the source pixel a destination pixel's centre
// falls in; `at` is the position past that pixel's left edge.
void AddSample(std::vector<Read>& reads, float at, float weight, int size, FilterMode mode) {
    // Every read further out than the axis is long lands on an edge pixel;
    // bounding the position keeps a wild offset from overflowing the index.
    const float far = static_cast<float>(size) + 2;
    at = std::clamp(at, -far, far);
    if (mode == FilterMode::Point) {
        reads.push_back({static_cast<int>(std::floor(at)), weight});
        return;
    }
    // Between the two nearest pixel centres.
    const float between = at - 0.5f;
    const float low = std::floor(between);
    const float t = between - low;
    reads.push_back({static_cast<int>(low), weight * (1 - t)});
    reads.push_back({static_cast<int>(low) + 1, weight * t});
}

// Adds up neighbouring reads of one source pixel and drops those that weigh nothing.
void MergeNeighbours(std::vector<Read>& reads) {
    std::size_t kept = 0;
    for (const Read& read : reads) {
        if (kept > 0 && reads[kept - 1].index == read.index)
            reads[kept - 1].weight += read.weight;
        else
            reads[kept++] = read;
    }
    reads.resize(kept);
    std::erase_if(reads, [](const Read& read) { return read.weight == 0; });
}

AxisFilter::AxisFilter(int destinationSize, int sourceSize, std::span<const FilterTap> taps,
                       FilterMode mode) {
    if (destinationSize <= 0) return;
    if (sourceSize <= 0) throw std::logic_error("sampling an empty render texture");

    // A pixel's centre falls on the source at (d + 0.5) x source / destination.
    // Every `period` destination pixels that moves on by `advance` whole source
    // pixels, so the reads of one phase are the same but for a shift: they are
    // worked out once, and come out exactly alike for every pixel of the phase.
    const int common = std::gcd(destinationSize, sourceSize);
    const int period = destinationSize / common;
    const int advance = sourceSize / common;
    std::vector<std::vector<Read>> pattern(static_cast<std::size_t>(period));
    std::vector<int> whole(static_cast<std::size_t>(period));
    for (int phase = 0; phase < period; ++phase) {
        const float into = (static_cast<float>(phase) + 0.5f) * static_cast<float>(advance) /
                           static_cast<float>(period);
        const float pixel = std::floor(into);
        std::vector<Read>& reads = pattern[static_cast<std::size_t>(phase)];
        for (const FilterTap& tap : taps) {
            const float offset = std::isfinite(tap.offset) ? tap.offset : 0.0f;
            AddSample(reads, into - pixel + offset, tap.weight, sourceSize, mode);
        }
        std::sort(reads.begin(), reads.end(),
                  [](const Read& a, const Read& b) { return a.index < b.index; });
        MergeNeighbours(reads);
        whole[static_cast<std::size_t>(phase)] = static_cast<int>(pixel);
        readCount_ = std::max(readCount_, static_cast<int>(reads.size()));
        if (!reads.empty()) span_ = std::max(span_, reads.back().index - reads.front().index + 1);
    }
    isCopy_ = destinationSize == sourceSize && pattern[0] == std::vector<Read>{{0, 1}};
    if (isCopy_) return;

    // Each pixel's reads, the same count for every pixel to keep the inner
    // loops' length fixed. Pixels whose reads all lie inside the source take
    // their phase's as they are; those are the runs.
    reads_.resize(static_cast<std::size_t>(destinationSize * readCount_));
    std::vector<int> runBegin(static_cast<std::size_t>(period), -1);
    std::vector<int> runEnd(static_cast<std::size_t>(period), -1);
    // Counted along rather than divided out: this loop runs for every pixel.
    std::size_t p = 0;
    int i = 0;
    for (int d = 0; d < destinationSize; ++d) {
        const int base = i * advance + whole[p];
        const std::vector<Read>& reads = pattern[p];
        Read* slot = reads_.data() + static_cast<std::size_t>(d * readCount_);
        // Past the edge the edge pixel repeats.
        for (std::size_t j = 0; j < reads.size(); ++j)
            slot[j] = {std::clamp(base + reads[j].index, 0, sourceSize - 1), reads[j].weight};
        const Read padding{
            reads.empty() ? std::clamp(base, 0, sourceSize - 1) : slot[reads.size() - 1].index, 0};
        std::fill(slot + reads.size(), slot + readCount_, padding);
        if (reads.empty() ||
            (base + reads.front().index >= 0 && base + reads.back().index < sourceSize)) {
            if (runBegin[p] < 0) runBegin[p] = i;
            runEnd[p] = i + 1;
        }
        if (++p == pattern.size()) {
            p = 0;
            ++i;
        }
    }

    std::vector<bool> inRun(static_cast<std::size_t>(destinationSize), false);
    for (int phase = 0; phase < period && period <= kMostPhases; ++phase) {
        p = static_cast<std::size_t>(phase);
        if (pattern[p].empty() || runEnd[p] - runBegin[p] < kShortestRun) continue;
        Run run;
        run.first = phase + runBegin[p] * period;
        run.count = runEnd[p] - runBegin[p];
        run.step = period;
        run.source = runBegin[p] * advance;
        run.sourceStep = advance;
        for (const Read& read : pattern[p])
            run.reads.push_back({whole[p] + read.index, read.weight});
        for (int k = 0; k < run.count; ++k)
            inRun[static_cast<std::size_t>(run.first + k * period)] = true;
        runs_.push_back(std::move(run));
    }
    for (int d = 0; d < destinationSize; ++d) {
        if (!inRun[static_cast<std::size_t>(d)]) loose_.push_back(d);
    }
}

// The pixel loops take the reads in groups of up to four, summed in
// registers so that a sweep stores each pixel once; a group's size is known to
// the compiler, which unrolls it.
constexpr int kGroup = 4;

template <class Sweep, int... Sizes>
void SweepGroup(int size, Sweep& sweep, int first, bool add, std::integer_sequence<int, Sizes...>) {
    ((size == Sizes + 1 ? (sweep(std::integral_constant<int, Sizes + 1>{}, first, add), 0) : 0),
     ...);
}

template <class Sweep>
void InGroups(int reads, Sweep sweep) {
    for (int first = 0; first < reads; first += kGroup) {
        SweepGroup(std::min(kGroup, reads - first), sweep, first, first > 0,
                   std::make_integer_sequence<int, kGroup>{});
    }
}

// The first group's sum starts each pixel; later groups add to what the
// earlier ones left there. Chosen once per sweep, outside the pixel loop.
template <class Body>
void StartingFrom(bool add, const Color* out, Body body) {
    if (add)
        body([out](std::ptrdiff_t x, Color sum) { return out[x] + sum; });
    else
        body([](std::ptrdiff_t, Color sum) { return sum; });
}

// What one group reads: a term is a read, or two reads of the same weight
// (the mirrored taps of a symmetric filter), added before they are weighed.
template <int N>
struct Terms {
    std::array<const Color*, N> in{};
    std::array<const Color*, N> mirror{};
    std::array<float, N> weight{};
};

// Two running sums, so that the additions of one pixel wait on each other
// half as long and more pixels overlap.
template <int N, class Term>
auto SumOfTerms(const Term& term) {
    auto even = term(0);
    if constexpr (N == 1) {
        return even;
    } else {
        auto odd = term(1);
        for (int j = 2; j < N; j += 2) {
            even = even + term(j);
            if (j + 1 < N) odd = odd + term(j + 1);
        }
        return even + odd;
    }
}

// Pixels side by side are their channels side by side: as one run of floats
// the loop is a plain one, which the compiler vectorises whatever its width.
static_assert(sizeof(Color) == 4 * sizeof(float));

template <int Pairs, int N>
void MixChannels(float* out, const std::array<const float*, N>& in,
                 const std::array<const float*, N>& mirror, const std::array<float, N>& weight,
                 std::ptrdiff_t count, bool add) {
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        auto term = [&](int j) {
            const float read = j < Pairs ? in[j][i] + mirror[j][i] : in[j][i];
            return read * weight[j];
        };
        const float sum = SumOfTerms<N>(term);
        out[i] = add ? out[i] + sum : sum;
    }
}

// out[x x outStep] (+)= the sum of the terms read at x x inStep, for x below
// `count`; the first `Pairs` terms are mirrored pairs.
template <int Pairs, int N>
void MixStretch(Color* out, std::ptrdiff_t outStep, Terms<N> terms, std::ptrdiff_t inStep,
                std::ptrdiff_t count, bool add) {
    if (outStep == 1 && inStep == 1) {
        std::array<const float*, N> in{};
        std::array<const float*, N> mirror{};
        for (int j = 0; j < N; ++j) {
            in[j] = &terms.in[j]->r;
            if (j < Pairs) mirror[j] = &terms.mirror[j]->r;
        }
        MixChannels<Pairs, N>(&out->r, in, mirror, terms.weight, count * 4, add);
        return;
    }
    // Strided, one colour at a time.
    StartingFrom(add, out, [&](auto start) {
        for (std::ptrdiff_t x = 0; x < count; ++x) {
            const std::ptrdiff_t at = x * inStep;
            auto term = [&](int j) {
                const Color read =
                    j < Pairs ? terms.in[j][at] + terms.mirror[j][at] : terms.in[j][at];
                return read * terms.weight[j];
            };
            out[x * outStep] = start(x * outStep, SumOfTerms<N>(term));
        }
    });
}

// Mixes `count` pixels, out[x x outStep] from each read's stretch
// startOf(read)[x x inStep], the terms taken a group at a time. Reads whose
// weights mirror each other, as a symmetric filter's do, are added in pairs
// and weighed once.
template <class StartOf>
void MixStretches(std::span<const Read> reads, StartOf startOf, Color* out, std::ptrdiff_t outStep,
                  std::ptrdiff_t inStep, std::ptrdiff_t count) {
    const std::size_t size = reads.size();
    bool mirrored = size > 1;
    for (std::size_t j = 0; j < size / 2; ++j)
        mirrored = mirrored && reads[j].weight == reads[size - 1 - j].weight;
    const int pairs = mirrored ? static_cast<int>(size / 2) : 0;
    const bool centre = mirrored && size % 2 == 1;
    const int terms = mirrored ? pairs + (centre ? 1 : 0) : static_cast<int>(size);
    InGroups(terms, [&](auto n, int first, bool add) {
        Terms<n> group;
        for (int j = 0; j < n; ++j) {
            const auto term = static_cast<std::size_t>(first + j);
            group.in[j] = startOf(reads[term]);
            group.weight[j] = reads[term].weight;
            if (first + j < pairs) group.mirror[j] = startOf(reads[size - 1 - term]);
        }
        // Only the last group can end on a single read, the middle one.
        if (!mirrored)
            MixStretch<0>(out, outStep, group, inStep, count, add);
        else if (first + n > pairs)
            MixStretch<n - 1>(out, outStep, group, inStep, count, add);
        else
            MixStretch<n>(out, outStep, group, inStep, count, add);
    });
}

// Whole rows at a time; `rowOf` gives the row a read's index names.
template <class RowOf>
void MixRows(std::span<const Read> reads, RowOf rowOf, std::span<Color> out) {
    MixStretches(
        reads, [&](const Read& read) { return rowOf(read.index); }, out.data(), 1, 1,
        static_cast<std::ptrdiff_t>(out.size()));
}

void MixColumns(std::span<const Color> row, const AxisFilter& filter, std::span<Color> out) {
    if (filter.IsCopy()) {
        std::copy(row.begin(), row.end(), out.begin());
        return;
    }
    for (const Run& run : filter.Runs()) {
        MixStretches(
            run.reads, [&](const Read& read) { return row.data() + run.source + read.index; },
            out.data() + run.first, run.step, run.sourceStep, run.count);
    }
    // Pixel by pixel, each with reads of its own: the few by the edges.
    const std::vector<int>& loose = filter.Loose();
    InGroups(loose.empty() ? 0 : filter.ReadCount(), [&](auto n, int first, bool add) {
        StartingFrom(add, out.data(), [&](auto start) {
            for (int x : loose) {
                const Read* reads = filter.ReadsOf(x).data() + first;
                Color sum =
                    start(x, row[static_cast<std::size_t>(reads[0].index)] * reads[0].weight);
                for (int j = 1; j < n; ++j)
                    sum = sum + row[static_cast<std::size_t>(reads[j].index)] * reads[j].weight;
                out[static_cast<std::size_t>(x)] = sum;
            }
        });
    });
}

// Source rows mixed along once each, on first use, and kept while the
// destination rows that read them are drawn: the source is read in order.
class MixedRows {
public:
    MixedRows(const RenderTexture& source, const AxisFilter& horizontal, int width, int window)
        : source_(source),
          horizontal_(horizontal),
          width_(static_cast<std::size_t>(width)),
          rows_(width_ * static_cast<std::size_t>(window)),
          held_(static_cast<std::size_t>(window), -1) {}

    const Color* Row(int index) {
        const std::size_t slot = static_cast<std::size_t>(index) % held_.size();
        const std::span<Color> row(rows_.data() + slot * width_, width_);
        if (held_[slot] != index) {
            MixColumns(source_.Row(index), horizontal_, row);
            held_[slot] = index;
        }
        return row.data();
    }

private:
    const RenderTexture& source_;
    const AxisFilter& horizontal_;
    std::size_t width_;
    std::vector<Color> rows_;
    std::vector<int> held_;
};

}  // namespace

void DrawSeparable(const RenderTexture& source, RenderTexture& destination,
                   std::span<const FilterTap> horizontalTaps,
                   std::span<const FilterTap> verticalTaps) {
    const AxisFilter horizontal(destination.Width(), source.Width(), horizontalTaps,
                                source.filterMode);
    const AxisFilter vertical(destination.Height(), source.Height(), verticalTaps,
                              source.filterMode);
    if (vertical.IsCopy()) {
        for (int y = 0; y < destination.Height(); ++y)
            MixColumns(source.Row(y), horizontal, destination.Row(y));
        return;
    }
    if (horizontal.IsCopy()) {
        for (int y = 0; y < destination.Height(); ++y) {
            MixRows(
                vertical.ReadsOf(y), [&](int index) { return source.Row(index).data(); },
                destination.Row(y));
        }
        return;
    }
    MixedRows mixed(source, horizontal, destination.Width(), vertical.Span());
    for (int y = 0; y < destination.Height(); ++y) {
        MixRows(
            vertical.ReadsOf(y), [&](int index) { return mixed.Row(index); }, destination.Row(y));
    }
}

}  // namespace engine
