#pragma once
// What the span compositor's source files share: the coverage of the clip path's polygon
// (CGSpanRasterizer.cpp), the image's samples through pixman's transform and filters
// (CGSpanSampling.cpp), and pixman's blending; CGSpanCompositor.cpp flattens the path and puts them
// together.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/CoreGraphics/CGSpanCompositor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cg_span {

// Cairo's conversions of doubles to fixed point, 24.8 for paths and 16.16 for pixman's matrices,
// rounded to nearest with ties to even.
inline int32_t fixed8(double v) { return int32_t(std::nearbyint(v * 256)); }
inline int32_t fixed16(double v) { return int32_t(std::nearbyint(v * 65536)); }

struct FixedPoint {
    int32_t x, y;
    bool operator==(const FixedPoint&) const = default;
};

// A polygon edge from top to bottom (24.8), +1 where the path runs down the page, -1 where it runs up.
struct Edge {
    FixedPoint top, bottom;
    int direction;
};

// Pixels of one row from one column to another with one coverage level (of 255). The columns of an
// image surface fit 16 bits (Cairo's surfaces are at most 32767 pixels wide): a draw's coverage is
// written once and read back when it is painted, and half the size is half the memory traffic.
struct CoverageSegment {
    uint16_t from, to, level;
};
// A run of touching pixels of a row: its row and where its segments begin in a list of segments (they
// end where the next run's begin).
struct CoverageRun {
    int y;
    uint32_t first;
};

// Storage kept from use to use, filled by pointer: the first count items are set.
template <class T>
struct Buffer {
    std::vector<T> items;
    size_t count = 0;
    // The items, with room for more after the count.
    T* room(size_t more) {
        if (items.size() < count + more) items.resize(std::max(items.size() * 2, count + more));
        return items.data();
    }
};

// Adds the polygon's coverage within the rectangle as Cairo's scan converter works it out: each run of
// touching pixels of coverage above zero, rows top to bottom, to the runs, and its segments of one
// coverage level each, left to right, to the segments (a run's segments end where the next run's
// begin). With exactArea (a rectilinear polygon) every pixel gets its exact area.
void addCoverage(const std::vector<Edge>& edges, bool evenOdd, bool exactArea, int left, int top, int right, int bottom,
                 Buffer<CoverageRun>& runs, Buffer<CoverageSegment>& segments);

// pixman's per-channel arithmetic on premultiplied 8-bit pixels.
inline uint32_t multiply(uint32_t x, uint32_t a) {
    uint32_t rb = (x & 0xFF00FF) * a + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t ag = ((x >> 8) & 0xFF00FF) * a + 0x800080;
    ag = ((ag + ((ag >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    return rb | (ag << 8);
}
inline uint32_t addSaturated(uint32_t x, uint32_t y) {
    uint32_t rb = (x & 0xFF00FF) + (y & 0xFF00FF);
    rb = (rb | (0x1000100 - ((rb >> 8) & 0xFF00FF))) & 0xFF00FF;
    uint32_t ag = ((x >> 8) & 0xFF00FF) + ((y >> 8) & 0xFF00FF);
    ag = (ag | (0x1000100 - ((ag >> 8) & 0xFF00FF))) & 0xFF00FF;
    return rb | (ag << 8);
}
#if defined(__SSE2__)
// Over on the two pixels in the low halves of sources and destinations, each with its coverage in its
// four 16-bit lanes of masks: pixman's sums, four channels at a time. x * a / 255 rounded as pixman
// rounds it is exact for a of 255, none for a source of zero, and a saturated add of zero, so over's
// shortcuts need no branch here. Answers the two pixels in the low half.
inline __m128i overTwo(__m128i sources, __m128i destinations, __m128i masks) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80);
    auto times = [&](__m128i x, __m128i a) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    __m128i s = times(_mm_unpacklo_epi8(sources, zero), masks);
    __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF));
    __m128i d = times(_mm_unpacklo_epi8(destinations, zero), inverse);
    return _mm_adds_epu8(_mm_packus_epi16(s, zero), _mm_packus_epi16(d, zero));
}
#endif

// Over with the coverage as the mask.
inline uint32_t over(uint32_t source, uint32_t destination, uint32_t mask) {
    if (mask == 255 && source >= 0xFF000000u) return source;
#if defined(__SSE2__)
    return uint32_t(_mm_cvtsi128_si32(
        overTwo(_mm_cvtsi32_si128(int(source)), _mm_cvtsi32_si128(int(destination)), _mm_set1_epi16(int16_t(mask)))));
#else
    if (mask != 255) {
        if (!source) return destination;
        source = multiply(source, mask);
    }
    uint32_t inverse = 255 - (source >> 24);
    if (inverse == 0) return source;
    if (!source) return destination;
    return addSaturated(multiply(destination, inverse), source);
#endif
}

// The image's pixels, padded beyond its edges.
struct Source {
    const unsigned char* data;
    int stride, width, height;
    uint32_t opaque;
    uint32_t at(int x, int y) const {
        x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
        return reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * stride)[x] | opaque;
    }
};

// Cairo's pattern matrix as pixman gets it: a 16.16 matrix, and a whole-pixel offset of the source that
// Cairo takes out of the translation to keep its precision.
struct PixmanTransform {
    int64_t m[2][3] = {};
    int offsetX = 0, offsetY = 0;

    // pixman's point transform (31.16 in, rounded) of a 16.16 vector.
    bool apply(int64_t vx, int64_t vy, int64_t& rx, int64_t& ry) const {
        int64_t v[3] = {vx, vy, 65536};
        int64_t r[2];
        for (int i = 0; i < 2; ++i) {
            int64_t whole = 0, part = 0;
            for (int j = 0; j < 3; ++j) {
                whole += m[i][j] * (v[j] >> 16);
                part += m[i][j] * (v[j] & 0xFFFF);
            }
            r[i] = whole + ((part + 0x8000) >> 16);
        }
        rx = r[0], ry = r[1];
        return rx == int32_t(rx) && ry == int32_t(ry);
    }
};

bool hasUnityScale(const cairo_matrix_t& m);
bool isFixedInteger(double v);
// Cairo keeps its bilinear filter for a good-quality pattern shrunk to no less than 3/4, or to exactly
// half along an axis at a whole-pixel offset.
bool keepsBilinear(double x, double y, double t);
// The matrix Cairo hands to pixman for a pattern matrix that is not a whole-pixel translation, with the
// pattern's centre (xc, yc) in device space mapped as the double matrix maps it.
bool toPixman(const cairo_matrix_t& pattern, double xc, double yc, PixmanTransform& t);

// Cairo's box filter for a shrink by r (r source pixels to one), one axis: for each of 2^subsample
// phases, width taps in 16.16 that sum to one.
struct BoxFilter {
    int width = 1, phaseBits = 0;
    std::vector<int32_t> taps;
    // The taps as floats, each four times over (one for each channel).
    std::vector<float> weights;

    BoxFilter() = default;
    explicit BoxFilter(double r);

private:
    void setWeights();
};

// Bilinear interpolation of four pixels with 7-bit weights (distx and disty, 0 to 127), as pixman does it.
uint32_t interpolate(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty);

enum class Filter { Nearest, Bilinear, Box };

// A run of target pixels to sample: the first one's 16.16 source position, and how many.
struct SampleRun {
    int32_t vx, vy;
    int count;
};

// Samples the image along a run of target pixels, the first at the 16.16 source position (vx, vy) and
// each next one step on, with the filter. What depends only on the filter and the steps is worked out
// once, when the sampler is made, for the many short runs of a draw.
struct Sampler {
    Sampler(const Source& source, Filter filter, int32_t stepX, int32_t stepY, const BoxFilter& boxX,
            const BoxFilter& boxY);

    const Source& source;
    int32_t stepX, stepY;
    const BoxFilter &boxX, &boxY;
    // How it samples: the way in use when it was made (CGSpanUseSampling).
    CGSpanSampling sampling;

    void run(int32_t vx, int32_t vy, uint32_t* out, int count) const { runs(*this, vx, vy, out, count); }
    // Samples each of the runs, in their order, one after another into out: the samples of each as run()
    // gives them.
    void runAll(const SampleRun* list, size_t count, uint32_t* out) const { all(*this, list, count, out); }

    // The function that samples runs with this filter on this processor, and the one that samples a
    // list of them (the many short runs of a draw in one call, with what they share worked out once).
    void (*runs)(const Sampler&, int32_t vx, int32_t vy, uint32_t* out, int count);
    void (*all)(const Sampler&, const SampleRun* list, size_t count, uint32_t* out);
    // Whether runAll takes short runs' samples together faster than run() takes them one run at a time.
    bool together = false;
    // A bilinear sample at position v has its four pixels inside the image where v - 0x8000, taken as
    // unsigned, is below the limit: (width - 1) * 65536 across, (height - 1) * 65536 down.
    uint64_t limitX, limitY;
    // Whether a bilinear sample at the 16.16 position has its four pixels inside the image.
    bool inside(int64_t vx, int64_t vy) const {
        return uint64_t(vx - 0x8000) < limitX && uint64_t(vy - 0x8000) < limitY;
    }
    // Set where every run the sampler is given lies inside the image, so that no run needs checking.
    bool everyRunInside = false;
    // For runs sampled four at a time: each of four lanes' offset from the run's first position, as the
    // 32-bit pairs (x, y), for a run of one, two, three, and four or more samples (lanes past the run's
    // end repeat its last sample); and four steps.
    int32_t laneSteps[4][8];
    int32_t fourSteps[8];

private:
    static void nearest(const Sampler& sampler, int32_t vx, int32_t vy, uint32_t* out, int count);
    static void bilinear(const Sampler& sampler, int32_t vx, int32_t vy, uint32_t* out, int count);
    static void box(const Sampler& sampler, int32_t vx, int32_t vy, uint32_t* out, int count);
    static void eachRun(const Sampler& sampler, const SampleRun* list, size_t count, uint32_t* out);
};

}  // namespace cg_span
