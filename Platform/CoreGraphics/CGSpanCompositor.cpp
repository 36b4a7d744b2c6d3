#include "Platform/CoreGraphics/CGSpanCompositor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/CoreGraphics/CGSpanCompositorPrivate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace cg_span;

namespace {
// Cairo's default tolerance for flattening curves, in pixels.
constexpr double kTolerance = 0.1;
// How far outside the image a point of the path may lie and still count as inside (rounding).
constexpr double kImageSlack = 0.01;
// Below this many pixels Cairo's good filter keeps its box filter to, per axis.
constexpr double kMaxFilterScale = 16;
// Rows of the target that a batch of draws paints at a time.
constexpr int kBandRows = 16;

// Turns the path into polygon edges as Cairo's filler does: points rounded to fixed point, curves cut in
// halves until their control points lie within the tolerance of the chord, every subpath closed.
class Flattener {
public:
    explicit Flattener(std::vector<Edge>& edges) : edges_(edges) {}
    // Whether every edge is vertical (horizontal lines make none): Cairo clips to such paths as boxes.
    bool rectilinear = true;
    // Whether a subpath of straight lines alone has a slanted edge: a polygon other than rectangles.
    bool slantedPolygon = false;
    // The box of every point that a line or curve of the path reaches (from where it starts): Cairo's
    // extents of the path, which hold subpaths too flat to make edges.
    FixedPoint reachedMin{INT32_MAX, INT32_MAX}, reachedMax{INT32_MIN, INT32_MIN};

    void flatten(const std::vector<CGPathElement>& path) {
        // The current point in the path's own numbers, which quadratic curves are raised from.
        double cx = 0, cy = 0;
        for (const auto& e : path) {
            double x0 = e.points[0].x, y0 = e.points[0].y, x1 = e.points[1].x, y1 = e.points[1].y;
            switch (e.type) {
                case kCGPathElementMoveToPoint:
                    moveTo({fixed8(x0), fixed8(y0)});
                    cx = x0, cy = y0;
                    break;
                case kCGPathElementAddLineToPoint:
                    lineTo({fixed8(x0), fixed8(y0)});
                    cx = x0, cy = y0;
                    break;
                case kCGPathElementAddQuadCurveToPoint:
                    curveTo({fixed8(cx + 2.0 / 3 * (x0 - cx)), fixed8(cy + 2.0 / 3 * (y0 - cy))},
                            {fixed8(x1 + 2.0 / 3 * (x0 - x1)), fixed8(y1 + 2.0 / 3 * (y0 - y1))}, {fixed8(x1), fixed8(y1)});
                    cx = x1, cy = y1;
                    break;
                case kCGPathElementAddCurveToPoint:
                    curveTo({fixed8(x0), fixed8(y0)}, {fixed8(x1), fixed8(y1)},
                            {fixed8(e.points[2].x), fixed8(e.points[2].y)});
                    cx = e.points[2].x, cy = e.points[2].y;
                    break;
                case kCGPathElementCloseSubpath:
                    // Cairo closes a subpath with a line back to its start, which reaches that start
                    // even where the subpath is a lone point.
                    if (hasCurrent_) reach(start_);
                    close();
                    break;
            }
        }
        close();
    }

private:
    struct Knots {
        FixedPoint a, b, c, d;
    };

    void moveTo(FixedPoint p) {
        close();
        current_ = start_ = p;
        hasCurrent_ = true;
    }
    void lineTo(FixedPoint p) {
        if (!hasCurrent_) return moveTo(p);
        reach(current_), reach(p);
        addEdge(current_, p);
        current_ = p;
    }
    void reach(FixedPoint q) {
        reachedMin = {std::min(reachedMin.x, q.x), std::min(reachedMin.y, q.y)};
        reachedMax = {std::max(reachedMax.x, q.x), std::max(reachedMax.y, q.y)};
    }
    void close() {
        if (!hasCurrent_) return;
        addEdge(current_, start_);
        current_ = start_;
        if (subpathSlanted_ && !subpathCurved_) slantedPolygon = true;
        subpathSlanted_ = subpathCurved_ = false;
    }
    void addEdge(FixedPoint a, FixedPoint b) {
        if (a.y == b.y) return;
        if (a.x != b.x) rectilinear = false, subpathSlanted_ = true;
        if (a.y < b.y) {
            edges_.push_back({a, b, 1});
        } else {
            edges_.push_back({b, a, -1});
        }
    }
    void curveTo(FixedPoint b, FixedPoint c, FixedPoint d) {
        if (!hasCurrent_) moveTo(b);
        FixedPoint a = current_;
        // A curve that does not move is a line.
        if (a == d && b == d && c == d) return lineTo(d);
        rectilinear = false;
        if (a == b && c == d) return lineTo(d);
        subpathCurved_ = true;
        last_ = a;
        Knots knots{a, b, c, d};
        decompose(knots, kTolerance * kTolerance);
        lineTo(d);
    }
    static FixedPoint half(FixedPoint a, FixedPoint b) { return {a.x + ((b.x - a.x) >> 1), a.y + ((b.y - a.y) >> 1)}; }
    // The farther of the two control points' distances (squared) from the chord.
    static double errorSquared(const Knots& k) {
        auto toDouble = [](int32_t v) { return double(v) / 256; };
        double bdx = toDouble(k.b.x - k.a.x), bdy = toDouble(k.b.y - k.a.y);
        double cdx = toDouble(k.c.x - k.a.x), cdy = toDouble(k.c.y - k.a.y);
        if (!(k.a == k.d)) {
            double dx = toDouble(k.d.x - k.a.x), dy = toDouble(k.d.y - k.a.y);
            double v = dx * dx + dy * dy;
            auto offChord = [&](double& px, double& py) {
                double u = px * dx + py * dy;
                if (u <= 0) return;
                if (u >= v) {
                    px -= dx, py -= dy;
                } else {
                    px -= u / v * dx, py -= u / v * dy;
                }
            };
            offChord(bdx, bdy);
            offChord(cdx, cdy);
        }
        return std::max(bdx * bdx + bdy * bdy, cdx * cdx + cdy * cdy);
    }
    void decompose(Knots& s1, double toleranceSquared) {
        if (errorSquared(s1) < toleranceSquared) {
            if (!(s1.a == last_)) {
                last_ = s1.a;
                lineTo(s1.a);
            }
            return;
        }
        FixedPoint ab = half(s1.a, s1.b), bc = half(s1.b, s1.c), cd = half(s1.c, s1.d);
        FixedPoint abbc = half(ab, bc), bccd = half(bc, cd), middle = half(abbc, bccd);
        Knots s2{middle, bccd, cd, s1.d};
        s1 = {s1.a, ab, abbc, middle};
        decompose(s1, toleranceSquared);
        decompose(s2, toleranceSquared);
    }

    std::vector<Edge>& edges_;
    FixedPoint current_{}, start_{}, last_{};
    bool hasCurrent_ = false;
    // What the subpath being flattened has: a slanted edge, a curve.
    bool subpathSlanted_ = false, subpathCurved_ = false;
};

// Whether the polygon of a rectilinear path is rectangles (each subpath's two vertical edges, one down
// the page and one up it, over the same rows), each pair of them either apart or one inside the other,
// by whole pixels: the pixels that one's edges pass lie outside the other, or wholly inside it.
bool apartRectangles(const std::vector<Edge>& edges) {
    if (edges.size() % 2 != 0) return false;
    struct Box {
        int left, top, right, bottom;
        bool within(const Box& b) const { return left >= b.left && right <= b.right && top >= b.top && bottom <= b.bottom; }
        bool apart(const Box& b) const { return left >= b.right || b.left >= right || top >= b.bottom || b.top >= bottom; }
    };
    for (size_t i = 0; i < edges.size(); i += 2) {
        const Edge &a = edges[i], &b = edges[i + 1];
        if (a.direction == b.direction || a.top.y != b.top.y || a.bottom.y != b.bottom.y || a.top.x == b.top.x) return false;
    }
    // The pixels of the rectangle whose edges start at edge i, and those wholly inside it.
    struct Boxes {
        Box pixels, inside;
    };
    auto boxes = [&](size_t i) {
        const int32_t x0 = std::min(edges[i].top.x, edges[i + 1].top.x), x1 = std::max(edges[i].top.x, edges[i + 1].top.x);
        const int32_t y0 = edges[i].top.y, y1 = edges[i].bottom.y;
        return Boxes{{x0 >> 8, y0 >> 8, (x1 + 255) >> 8, (y1 + 255) >> 8},
                     {(x0 + 255) >> 8, (y0 + 255) >> 8, x1 >> 8, y1 >> 8}};
    };
    for (size_t i = 0; i < edges.size(); i += 2) {
        for (size_t j = i + 2; j < edges.size(); j += 2) {
            const Boxes p = boxes(i), q = boxes(j);
            if (!p.pixels.apart(q.pixels) && !q.pixels.within(p.inside) && !p.pixels.within(q.inside)) return false;
        }
    }
    return true;
}

}  // namespace

// The coverage runs of a batch's draws, one draw after another, kept from batch to batch.
struct CGSpanCoverage {
    Buffer<CoverageRun> runs;
    Buffer<CoverageSegment> segments;
};

namespace {
// Visible pixels of a row from one column to another, touching: the segments of the batch's coverage
// from `first` up to `last` (not included), the first and last of them cut to the columns.
struct VisibleRun {
    int y, from, to;
    uint32_t first, last;
};

// Runs of at least this many pixels of an opaque image wholly covered are sampled straight into the
// target even where the sampler takes short runs together.
constexpr int kLongRun = 32;

// Storage for painting a draw's runs, kept from draw to draw: where each run's samples begin in the
// image, and the samples, one run after another.
struct PaintScratch {
    std::vector<SampleRun> runs;
    std::vector<uint32_t> samples;
};

// Copies count pixels (count above zero): four at a time, the last four again where count is no
// multiple of four (writing the same values over), or two and the last two.
inline void copyPixels(uint32_t* to, const uint32_t* from, int count) {
#if defined(__SSE2__)
    auto four = [&](int i) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), pixels);
    };
    auto two = [&](int i) {
        const __m128i pixels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), pixels);
    };
    if (count >= 4) {
        for (int i = 0; i + 4 < count; i += 4) four(i);
        four(count - 4);
    } else if (count >= 2) {
        two(0), two(count - 2);
    } else {
        *to = *from;
    }
#else
    std::copy_n(from, count, to);
#endif
}

// Over of count samples on the pixels with one coverage level, two at a time (the level four times
// over in each half, as overTwo takes it).
inline void blendPixels(uint32_t* pixels, const uint32_t* samples, int count, uint32_t level) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i masks = _mm_set1_epi16(int16_t(level));
    for (; i + 2 <= count; i += 2) {
        const __m128i both = overTwo(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i)),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + i)), masks);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + i), both);
    }
#endif
    for (; i < count; ++i) pixels[i] = over(samples[i], pixels[i], level);
}
}  // namespace

// A draw made ready to paint: how it samples its image, and its coverage runs, row by row.
struct CGSpanDraw {
    cairo_surface_t* image = nullptr;
    Source source{};
    Filter filter = Filter::Bilinear;
    PixmanTransform transform;
    BoxFilter boxX, boxY;
    int left = 0, top = 0, right = 0, bottom = 0;
    // The draw's runs in its batch's coverage, and where its last run's segments end.
    size_t firstRun = 0, endRun = 0, segmentsEnd = 0;
    // How the draw samples its image, made once the above are set, and the source position of the
    // centre of pixel (0, 0), whose low 32 bits are all a run's position needs.
    std::optional<Sampler> sampler;
    uint32_t originX = 0, originY = 0;

    ~CGSpanDraw() {
        if (image) cairo_surface_destroy(image);
    }

    // Whether each pixel that the draw covers wholly ends up as the draw's own sample: over replaces a
    // pixel with an opaque source under a full mask, and nearest and bilinear samples of an image
    // without alpha are opaque (the box filter's rounded weights may leave alpha short of full).
    bool hides() const { return source.opaque != 0 && filter != Filter::Box; }

    // Makes the sampler and the origin, once the source, filter, transform and rectangle are set.
    void prepare() {
        sampler.emplace(source, filter, int32_t(transform.m[0][0]), int32_t(transform.m[1][0]), boxX, boxY);
        // The source position of the centre of pixel (x, y).
        auto centre = [this](int x, int y, int64_t& vx, int64_t& vy) {
            return transform.apply((int64_t(transform.offsetX) + x) * 65536 + 0x8000,
                                   (int64_t(transform.offsetY) + y) * 65536 + 0x8000, vx, vy);
        };
        int64_t x, y;
        centre(0, 0, x, y);
        originX = uint32_t(x), originY = uint32_t(y);
        // The positions of the rectangle's pixels lie within those of its corner pixels: where those
        // are inside the image, so is every run.
        bool inside = true;
        for (int cx : {left, right - 1}) {
            for (int cy : {top, bottom - 1}) inside = inside && centre(cx, cy, x, y) && sampler->inside(x, y);
        }
        sampler->everyRunInside = inside;
    }

    // Paints the runs, whose segments lie in segments. The samples of the runs that are not wholly
    // covered, or short where the sampler takes short runs together, are taken first, one run after
    // another into scratch storage (the many short runs of a draw in one call), so that no blend waits
    // on the image's loads; then each pixel of those takes its sample over what it holds, with its
    // segment's coverage as the mask (a copy of the sample, where the image is opaque and the pixel
    // wholly covered). The other runs of an opaque image wholly covered are sampled straight into the
    // target.
    void paint(const VisibleRun* runs, size_t runCount, const CoverageSegment* segments, unsigned char* targetData,
               int targetStride, PaintScratch& scratch) const {
        // A pixel centre's source position is linear in the pixel's column and row (the rounding of the
        // centre's half pixel is the same for every pixel): the origin, and steps. Only the low 32 bits
        // of the sums are kept, so they are worked out in 32 bits.
        const auto m00 = uint32_t(transform.m[0][0]), m01 = uint32_t(transform.m[0][1]);
        const auto m10 = uint32_t(transform.m[1][0]), m11 = uint32_t(transform.m[1][1]);
        auto position = [&](const VisibleRun& run) {
            return SampleRun{int32_t(originX + m00 * uint32_t(run.from) + m01 * uint32_t(run.y)),
                             int32_t(originY + m10 * uint32_t(run.from) + m11 * uint32_t(run.y)), run.to - run.from};
        };
        const bool opaque = source.opaque != 0;
        // (A run wholly covered is a run of one segment.)
        auto direct = [&](const VisibleRun& run) {
            const CoverageSegment& first = segments[run.first];
            return opaque && first.level == 255 && run.last - run.first == 1 &&
                   (run.to - run.from >= kLongRun || !sampler->together);
        };
        if (scratch.runs.size() < runCount) scratch.runs.resize(std::max(runCount, scratch.runs.size() * 2));
        SampleRun* const sampleRuns = scratch.runs.data();
        size_t sampled = 0, total = 0;
        for (const VisibleRun* run = runs; run != runs + runCount; ++run) {
            if (direct(*run)) continue;
            sampleRuns[sampled++] = position(*run);
            total += size_t(run->to - run->from);
        }
        if (scratch.samples.size() < total) scratch.samples.resize(std::max(total, scratch.samples.size() * 2));
        const uint32_t* sample = scratch.samples.data();
        sampler->runAll(sampleRuns, sampled, scratch.samples.data());
        for (const VisibleRun* run = runs; run != runs + runCount; ++run) {
            // (In locals, which the stores into the target cannot change.)
            const int x0 = run->from, x1 = run->to;
            auto* const row = reinterpret_cast<uint32_t*>(targetData + ptrdiff_t(run->y) * targetStride);
            if (direct(*run)) {
                const SampleRun r = position(*run);
                sampler->run(r.vx, r.vy, row + x0, r.count);
                continue;
            }
            const CoverageSegment* const last = segments + run->last;
            // The run's segments touch, and none is empty once cut to it.
            for (const CoverageSegment* s = segments + run->first; s != last; ++s) {
                const int from = std::max(int(s->from), x0), count = std::min(int(s->to), x1) - from;
                const auto level = uint32_t(s->level);
                if (opaque && level == 255) {
                    copyPixels(row + from, sample, count);
                } else {
                    blendPixels(row + from, sample, count, level);
                }
                sample += count;
            }
        }
    }
};

namespace {
// Columns [from, to) of a row.
struct Columns {
    int from, to;
};

// What the draws of one band of rows leave to be seen: going from the last draw to the first, each
// draw's runs less the pixels that later draws hide, as runs of touching pixels that name the draw's
// own segments.
class Visibility {
public:
    void start(int top) {
        top_ = top;
        for (auto& row : hidden_) row.clear();
        runs_.count = 0;
    }

    // Adds what the draw's runs from `next` on (up to the band's end) leave visible, and notes the
    // pixels they hide; answers the index of the first run after the band.
    size_t add(const CGSpanDraw& draw, const CGSpanCoverage& coverage, size_t next) {
        const bool hides = draw.hides();
        const int end = top_ + kBandRows;
        const CoverageRun* runs = coverage.runs.items.data();
        const size_t runCount = draw.endRun;
        const CoverageSegment* segments = coverage.segments.items.data();
        const auto segmentsEnd = uint32_t(draw.segmentsEnd);
        auto index = [segments](const CoverageSegment* s) { return uint32_t(s - segments); };
        while (next < runCount && runs[next].y < end) {
            // The draw's runs in this row.
            const int y = runs[next].y;
            size_t rowEnd = next + 1;
            while (rowEnd < runCount && runs[rowEnd].y == y) ++rowEnd;
            const uint32_t rowStop = rowEnd < runCount ? runs[rowEnd].first : segmentsEnd;
            const size_t rowFirst = next;
            next = rowEnd;
            std::vector<Columns>& hidden = hidden_[size_t(y - top_)];
            // The hidden pixels that may still lie under a run (runs come left to right).
            const Columns* h = hidden.data();
            const Columns* const hiddenEnd = h + hidden.size();
            // Each hidden stretch splits a run in two at most.
            VisibleRun* const outFirst = runs_.room(rowEnd - rowFirst + hidden.size());
            VisibleRun* out = outFirst + runs_.count;
            for (size_t r = rowFirst; r < rowEnd; ++r) {
                const CoverageSegment* t = segments + runs[r].first;
                const CoverageSegment* const runLast = segments + (r + 1 < rowEnd ? runs[r + 1].first : rowStop) - 1;
                const int runTo = runLast->to;
                // Where the rest of the run begins; t is the segment it lies in, or one before.
                int from = t->from;
                for (;;) {
                    while (h != hiddenEnd && h->to <= from) ++h;
                    if (h != hiddenEnd && h->from <= from) {
                        // Hidden up to the stretch's end.
                        from = h->to;
                        if (from >= runTo) break;
                        continue;
                    }
                    while (t->to <= from) ++t;
                    if (h == hiddenEnd || h->from >= runTo) {
                        *out++ = {y, from, runTo, index(t), index(runLast) + 1};
                        break;
                    }
                    // Visible up to the next hidden stretch, which ends in segment u.
                    const CoverageSegment* u = t;
                    while (u->to < h->from) ++u;
                    *out++ = {y, from, h->from, index(t), index(u) + 1};
                    t = u;
                    from = h->to;
                    if (from >= runTo) break;
                }
            }
            runs_.count = size_t(out - outFirst);
            if (!hides) continue;
            // What the draw covers wholly hides what earlier draws paint there.
            const CoverageSegment* const last = segments + rowStop;
            for (const CoverageSegment* t = segments + runs[rowFirst].first; t != last;) {
                if (t->level != 255) {
                    ++t;
                    continue;
                }
                Columns c{t->from, t->to};
                for (++t; t != last && t->level == 255 && t->from == c.to; ++t) c.to = t->to;
                hide(hidden, c);
            }
        }
        return next;
    }

    const Buffer<VisibleRun>& runs() const { return runs_; }

private:
    // Adds the columns to the row's hidden ones (in order and apart, touching ones joined).
    static void hide(std::vector<Columns>& hidden, Columns c) {
        auto first = hidden.begin();
        while (first != hidden.end() && first->to < c.from) ++first;
        auto last = first;
        while (last != hidden.end() && last->from <= c.to) ++last;
        if (first == last) {
            hidden.insert(first, c);
            return;
        }
        first->from = std::min(first->from, c.from);
        first->to = std::max((last - 1)->to, c.to);
        hidden.erase(first + 1, last);
    }

    int top_ = 0;
    // Each row's hidden pixels, in order and apart.
    std::vector<Columns> hidden_[kBandRows];
    Buffer<VisibleRun> runs_;
};

// Coverage storage that batches gone have left, for the next ones on the thread to fill without
// growing their own again.
thread_local std::vector<std::unique_ptr<CGSpanCoverage>> spareCoverage;
// Whether, in a row that neither begins nor ends in, two edges that cross sides between pixels cross a
// pixel in common (a sliver, as where two edges meet at a narrow angle): an edge's coverage in such a row
// may lie kCGSpanEdgeTolerance from Cairo's in the pixels on either side of each side it crosses, and a
// pixel that two such edges cross may take both errors. An edge that stays in one column of pixels over
// the row adds no such error, and rows with a vertex are sampled as Cairo samples them.
bool shareAPixel(const Edge& a, const Edge& b) {
    const int32_t firstRow = (std::max(a.top.y, b.top.y) + 255) >> 8, endRow = std::min(a.bottom.y, b.bottom.y) >> 8;
    // The columns of pixels the edge crosses within the row, from where it enters the row to where it
    // leaves it; none where it stays in one.
    auto columns = [](const Edge& e, int32_t row) -> std::optional<std::array<int64_t, 2>> {
        auto at = [&](int64_t y) {
            return e.top.x + (int64_t(e.bottom.x) - e.top.x) * (y - e.top.y) / (int64_t(e.bottom.y) - e.top.y);
        };
        const int64_t enter = at(int64_t(row) * 256), leave = at(int64_t(row) * 256 + 256);
        const int64_t first = std::min(enter, leave) >> 8, last = std::max(enter, leave) >> 8;
        if (first == last) return std::nullopt;
        return std::array<int64_t, 2>{first, last};
    };
    for (int32_t row = firstRow; row < endRow; ++row) {
        const auto ca = columns(a, row), cb = columns(b, row);
        if (ca && cb && (*ca)[0] <= (*cb)[1] && (*cb)[0] <= (*ca)[1]) return true;
    }
    return false;
}

// Whether a slanted edge has an end left of `left` or right of `right` (24.8).
bool slantedReach(const std::vector<Edge>& edges, int32_t left, int32_t right) {
    return std::any_of(edges.begin(), edges.end(), [&](const Edge& e) {
        return e.top.x != e.bottom.x && (std::min(e.top.x, e.bottom.x) < left || std::max(e.top.x, e.bottom.x) > right);
    });
}

// Whether two of the polygon's edges cross, touch or overlap anywhere but at an end they share: the
// polygon crosses itself. Where edges cross within a row, Cairo's scan converter samples the row in
// sub-rows and sorts its edges anew at each, which the coverage here follows only in part: such a
// polygon is left to Cairo, as is one with two edges that cross a pixel in common (shareAPixel). The
// edges are swept from top to bottom, each against those it shares rows with; the 24.8 points' products
// are taken exactly.
bool crossesItselfOrSharesAPixel(const std::vector<Edge>& edges) {
    // The edges by their tops: each one's top and index in one number, sorted as numbers (the order of
    // edges with one top changes nothing, as each pair is checked once either way).
    static thread_local std::vector<int64_t> byTop;
    static thread_local std::vector<const Edge*> active;
    byTop.clear(), active.clear();
    for (size_t i = 0; i < edges.size(); ++i) {
        byTop.push_back(int64_t(edges[i].top.y) * (int64_t(1) << 32) + int64_t(i));
    }
    std::sort(byTop.begin(), byTop.end());
    auto side = [](FixedPoint p, FixedPoint q, FixedPoint r) {
        __int128 v = __int128(int64_t(q.x) - p.x) * (int64_t(r.y) - p.y) - __int128(int64_t(q.y) - p.y) * (int64_t(r.x) - p.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    // Whether r, on the line through p and q, lies within their segment.
    auto within = [](FixedPoint p, FixedPoint q, FixedPoint r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    auto meet = [&](const Edge& a, const Edge& b) {
        const int d1 = side(a.top, a.bottom, b.top), d2 = side(a.top, a.bottom, b.bottom);
        const int d3 = side(b.top, b.bottom, a.top), d4 = side(b.top, b.bottom, a.bottom);
        const bool shareAnEnd = a.top == b.top || a.top == b.bottom || a.bottom == b.top || a.bottom == b.bottom;
        if (d1 == 0 && d2 == 0) return std::max(a.top.y, b.top.y) < std::min(a.bottom.y, b.bottom.y);  // along one line
        if (shareAnEnd) return false;
        if (d1 * d2 < 0 && d3 * d4 < 0) return true;
        return (d1 == 0 && within(a.top, a.bottom, b.top)) || (d2 == 0 && within(a.top, a.bottom, b.bottom)) ||
               (d3 == 0 && within(b.top, b.bottom, a.top)) || (d4 == 0 && within(b.top, b.bottom, a.bottom));
    };
    // Edges whose columns of pixels lie apart (the two sides of a disc, say) neither meet nor share a
    // pixel: an edge's columns in any row lie within those its ends lie in.
    auto columnsApart = [](const Edge& a, const Edge& b) {
        return (std::max(a.top.x, a.bottom.x) >> 8) < (std::min(b.top.x, b.bottom.x) >> 8) ||
               (std::max(b.top.x, b.bottom.x) >> 8) < (std::min(a.top.x, a.bottom.x) >> 8);
    };
    for (const int64_t key : byTop) {
        const Edge* const e = &edges[size_t(key & 0xFFFFFFFF)];
        std::erase_if(active, [&](const Edge* a) { return a->bottom.y <= e->top.y; });
        for (const Edge* a : active) {
            if (columnsApart(*a, *e)) continue;
            if (meet(*a, *e) || shareAPixel(*a, *e)) return true;
        }
        active.push_back(e);
    }
    return false;
}
}  // namespace

CGSpanBatch::CGSpanBatch() {
    if (spareCoverage.empty()) {
        coverage_ = std::make_unique<CGSpanCoverage>();
    } else {
        coverage_ = std::move(spareCoverage.back());
        spareCoverage.pop_back();
    }
}
CGSpanBatch::~CGSpanBatch() {
    discard();
    // A few are kept: each may hold the coverage of a few hundred draws.
    if (spareCoverage.size() < 4) spareCoverage.push_back(std::move(coverage_));
}

void CGSpanBatch::discard() {
    for (CGSpanDraw* draw : draws_) delete draw;
    draws_.clear();
    coverage_->runs.count = coverage_->segments.count = 0;
    if (target_) cairo_surface_destroy(target_);
    target_ = nullptr;
}

bool CGSpanBatch::add(cairo_surface_t* target, const CGSpanClip& clip, cairo_surface_t* image,
                      const std::array<double, 6>& deviceToImage) {
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || (target_ && target != target_) ||
        image == target)
        return false;
    cairo_format_t format = cairo_image_surface_get_format(image);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    cairo_matrix_t pattern{deviceToImage[0], deviceToImage[1], deviceToImage[2],
                           deviceToImage[3], deviceToImage[4], deviceToImage[5]};
    // A rotation (or reflection) with one scale.
    double scaleX = std::hypot(pattern.xx, pattern.yx), scaleY = std::hypot(pattern.xy, pattern.yy);
    if (!(scaleX > 0) || std::fabs(scaleX - scaleY) > 1e-6 * scaleX ||
        std::fabs(pattern.xx * pattern.xy + pattern.yx * pattern.yy) > 1e-6 * scaleX * scaleY)
        return false;
    // A turned reflection's samples may lie two levels from pixman's: left to Cairo.
    const bool turned = pattern.xy != 0 || pattern.yx != 0;
    if (turned && pattern.xx * pattern.yy - pattern.xy * pattern.yx < 0) return false;
    int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    int targetWidth = cairo_image_surface_get_width(target), targetHeight = cairo_image_surface_get_height(target);
    if (width <= 0 || height <= 0) return false;

    static thread_local std::vector<Edge> edges;
    edges.clear();
    Flattener flattener(edges);
    flattener.flatten(clip.path);
    const bool rectilinear = flattener.rectilinear;
    if (edges.empty()) return true;
    // Inside the image, where Cairo's clip to the image's rectangle changes nothing.
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const Edge& e : edges) {
        for (FixedPoint p : {e.top, e.bottom}) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    // Whether the point (24.8) lies in the image, slack apart (less a margin far above the sums' rounding).
    auto inImage = [&](int32_t px, int32_t py, double margin) {
        const double x = px / 256.0, y = py / 256.0;
        const double u = pattern.xx * x + pattern.xy * y + pattern.x0, v = pattern.yx * x + pattern.yy * y + pattern.y0;
        const double slack = kImageSlack - margin;
        return u >= -slack && v >= -slack && u <= width + slack && v <= height + slack;
    };
    // The points lie within their box, which the transform maps to a parallelogram: where its corners
    // lie in the image by a margin, so does every point. Else each point is checked.
    bool cornersInside = true;
    for (int32_t x : {minX, maxX}) {
        for (int32_t y : {minY, maxY}) cornersInside = cornersInside && inImage(x, y, 1e-6);
    }
    if (!cornersInside) {
        for (const Edge& e : edges) {
            if (!inImage(e.top.x, e.top.y, 0) || !inImage(e.bottom.x, e.bottom.y, 0)) return false;
        }
    }
    // Cairo centres the transform it hands pixman in the path's extents: where a subpath too flat to
    // make edges reaches past the polygon's pixels, the centres differ, and so may the samples.
    auto pixels = [](int32_t low, int32_t high) { return std::array<int32_t, 2>{low >> 8, (high + 255) >> 8}; };
    if (pixels(minX, maxX) != pixels(flattener.reachedMin.x, flattener.reachedMax.x) ||
        pixels(minY, maxY) != pixels(flattener.reachedMin.y, flattener.reachedMax.y))
        return false;
    // The pixels Cairo composites: the polygon's extents in whole pixels, within the clip and the target.
    int left = std::max({clip.left, 0, minX >> 8}), top = std::max({clip.top, 0, minY >> 8});
    int right = std::min({clip.right, targetWidth, (maxX + 255) >> 8});
    int bottom = std::min({clip.bottom, targetHeight, (maxY + 255) >> 8});
    if (left >= right || top >= bottom) return true;
    if (rectilinear) {
        // Exact areas summed edge by edge are the pixels' own only where no pixel holds the edges of two
        // of the path's parts.
        if (!apartRectangles(edges)) return false;
    } else if (flattener.slantedPolygon) {
        // Polygons other than rectangles (which the image commands do not draw) are left to Cairo: where
        // a vertex lies just below the top of a row and meets a nearly level edge, Cairo's coverage of
        // the row may lie further from the spans' than the tolerance.
        return false;
    } else if (const int32_t sideLeft = std::max(clip.left, 0) * 256, sideRight = std::min(clip.right, targetWidth) * 256;
               minX < sideLeft || maxX > sideRight) {
        // Cairo cuts a polygon at the sides of what it composites, and the rows where its edges cross
        // them hold vertices there, which it samples: a path past the sides is left to Cairo.
        return false;
    } else if (minY < 0 || maxY > targetHeight * 256) {
        // A curved path reaching past the target's top or bottom: Cairo's samples of an enlarged picture
        // in the rows inside may then lie two levels from the spans'.
        return false;
    } else if ((minX > sideLeft && minX < sideLeft + 256) || (maxX < sideRight && maxX > sideRight - 256) ||
               slantedReach(edges, sideLeft + 256, sideRight - 256)) {
        // A path that comes within a pixel of a side without reaching it, or whose slanted edges reach
        // within a pixel of a side or onto it: Cairo's coverage of that column may lie further from the
        // spans' than the tolerance. Vertical edges on a side (a picture's whole rectangle) are painted.
        return false;
    } else if (crossesItselfOrSharesAPixel(edges)) {
        return false;
    }

    auto draw = std::make_unique<CGSpanDraw>();
    // The filter Cairo's good filter comes to, and the transform pixman samples with.
    PixmanTransform& transform = draw->transform;
    bool integerTranslation = pattern.xx == 1 && pattern.yx == 0 && pattern.xy == 0 && pattern.yy == 1 &&
                              pattern.x0 == std::floor(pattern.x0) && pattern.y0 == std::floor(pattern.y0) &&
                              std::fabs(pattern.x0) < 1e6 && std::fabs(pattern.y0) < 1e6;
    if (integerTranslation) {
        draw->filter = Filter::Nearest;
        transform.m[0][0] = transform.m[1][1] = 65536;
        transform.offsetX = int(pattern.x0), transform.offsetY = int(pattern.y0);
    } else {
        if (hasUnityScale(pattern) && isFixedInteger(pattern.x0) && isFixedInteger(pattern.y0)) {
            draw->filter = Filter::Nearest;
        } else if (!keepsBilinear(pattern.xx, pattern.xy, pattern.x0) || !keepsBilinear(pattern.yx, pattern.yy, pattern.y0)) {
            // The box filter's samples of a turned image may lie two levels from pixman's: left to Cairo.
            if (turned) return false;
            draw->filter = Filter::Box;
        }
        double xc = left + (right - left) / 2.0, yc = top + (bottom - top) / 2.0;
        toPixman(pattern, xc, yc, transform);
    }
    double shrinkX = std::min(std::hypot(pattern.xx, pattern.xy), kMaxFilterScale);
    double shrinkY = std::min(std::hypot(pattern.yx, pattern.yy), kMaxFilterScale);
    if (shrinkX < 1 / 0.75) shrinkX = 1;
    if (shrinkY < 1 / 0.75) shrinkY = 1;
    if (draw->filter == Filter::Box) {
        draw->boxX = BoxFilter(shrinkX);
        draw->boxY = shrinkY == shrinkX ? draw->boxX : BoxFilter(shrinkY);
    }

    cairo_surface_flush(image);
    draw->image = cairo_surface_reference(image);
    draw->source = Source{cairo_image_surface_get_data(image), cairo_image_surface_get_stride(image), width, height,
                          format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0};
    draw->left = left, draw->top = top, draw->right = right, draw->bottom = bottom;
    draw->prepare();
    draw->firstRun = coverage_->runs.count;
    addCoverage(edges, clip.evenOdd, rectilinear, left, top, right, bottom, coverage_->runs, coverage_->segments);
    draw->endRun = coverage_->runs.count, draw->segmentsEnd = coverage_->segments.count;
    if (draw->endRun == draw->firstRun) return true;
    if (!target_) target_ = cairo_surface_reference(target);
    draws_.push_back(draw.release());
    return true;
}

void CGSpanBatch::paint() {
    if (draws_.empty()) return discard();
    cairo_surface_flush(target_);
    auto* targetData = cairo_image_surface_get_data(target_);
    int targetStride = cairo_image_surface_get_stride(target_);
    int top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
    for (const CGSpanDraw* draw : draws_) {
        top = std::min(top, draw->top), bottom = std::max(bottom, draw->bottom);
        left = std::min(left, draw->left), right = std::max(right, draw->right);
    }
    // Band by band of rows, every draw in its turn: each pixel gets the draws in their order, while the
    // band's rows of the target stay in the cache from one draw to the next. What a later draw hides
    // is found first, going back from the last draw, and is not painted.
    static thread_local PaintScratch scratch;
    static thread_local Visibility visibility;
    std::vector<size_t> next(draws_.size());
    for (size_t i = 0; i < draws_.size(); ++i) next[i] = draws_[i]->firstRun;
    // Where each draw's visible runs begin in the band's list.
    std::vector<size_t> firstRun(draws_.size() + 1);
    const CoverageSegment* const segments = coverage_->segments.items.data();
    const CoverageRun* const coverageRuns = coverage_->runs.items.data();
    for (int band = top; band < bottom; band += kBandRows) {
        visibility.start(band);
        for (size_t i = draws_.size(); i-- > 0;) {
            // Each draw's coverage in the band lies apart from the others', too far for the processor
            // to fetch ahead by itself: the first cache lines of the next draw's segments and of the
            // one after's runs are asked for now.
            if (i >= 1 && next[i - 1] < draws_[i - 1]->endRun) {
                const auto* ahead = reinterpret_cast<const char*>(segments + coverageRuns[next[i - 1]].first);
                for (int line = 0; line < 4; ++line) __builtin_prefetch(ahead + 64 * line);
            }
            if (i >= 2) __builtin_prefetch(coverageRuns + next[i - 2]);
            firstRun[i + 1] = visibility.runs().count;
            next[i] = visibility.add(*draws_[i], *coverage_, next[i]);
        }
        firstRun[0] = visibility.runs().count;
        const VisibleRun* runs = visibility.runs().items.data();
        for (size_t i = 0; i < draws_.size(); ++i) {
            // The draws were gone through last first, so draw i's runs lie from firstRun[i + 1] up to
            // firstRun[i].
            const size_t from = firstRun[i + 1], to = firstRun[i];
            if (from == to) continue;
            draws_[i]->paint(runs + from, to - from, segments, targetData, targetStride, scratch);
        }
    }
    cairo_surface_mark_dirty_rectangle(target_, left, top, right - left, bottom - top);
    discard();
}

bool CGSpanCompositeImage(cairo_surface_t* target, const CGSpanClip& clip, cairo_surface_t* image,
                          const std::array<double, 6>& deviceToImage) {
    CGSpanBatch batch;
    if (!batch.add(target, clip, image, deviceToImage)) return false;
    batch.paint();
    return true;
}

bool CGSpanCompositorEnabled() {
    const char* setting = std::getenv("KESTREL_SPAN_COMPOSITOR");
    if (!setting) return true;
    const std::string_view value(setting);
    return value != "off" && value != "0";
}
