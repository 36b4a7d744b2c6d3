#include "Platform/CoreGraphics/CGSpanCompositor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/CoreGraphics/CGSpanCompositorPrivate.h"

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
                case kCGPathElementCloseSubpath: close(); break;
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
        addEdge(current_, p);
        current_ = p;
    }
    void close() {
        if (!hasCurrent_) return;
        addEdge(current_, start_);
        current_ = start_;
    }
    void addEdge(FixedPoint a, FixedPoint b) {
        if (a.y == b.y) return;
        if (a.x != b.x) rectilinear = false;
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
};

}  // namespace

// The coverage runs of a batch's draws, one draw after another, kept from batch to batch.
struct CGSpanCoverage {
    Buffer<CoverageRun> runs;
    Buffer<CoverageSegment> segments;
};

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

    ~CGSpanDraw() {
        if (image) cairo_surface_destroy(image);
    }

    // Whether each pixel that the draw covers wholly ends up as the draw's own sample: over replaces a
    // pixel with an opaque source under a full mask, and nearest and bilinear samples of an image
    // without alpha are opaque (the box filter's rounded weights may leave alpha short of full).
    bool hides() const { return source.opaque != 0 && filter != Filter::Box; }

    // Paints runs of touching segments (each run's segments end where the next run's begin, the last
    // run's at segmentsEnd).
    void paint(const CoverageRun* runs, size_t runCount, const CoverageSegment* segments, size_t segmentsEnd,
               unsigned char* targetData, int targetStride, std::vector<uint32_t>& scratch) const {
        const Sampler sampler{source, filter, int32_t(transform.m[0][0]), int32_t(transform.m[1][0]), boxX, boxY};
        // A pixel centre's source position is linear in the pixel's column and row (the rounding of the
        // centre's half pixel is the same for every pixel): the centre of pixel (0, 0), and steps.
        int64_t originX, originY;
        transform.apply(int64_t(transform.offsetX) * 65536 + 0x8000, int64_t(transform.offsetY) * 65536 + 0x8000, originX,
                        originY);
        for (size_t next = 0; next < runCount; ++next) {
            const CoverageSegment* first = &segments[runs[next].first];
            const CoverageSegment* last = &segments[next + 1 < runCount ? runs[next + 1].first : segmentsEnd];
            const int y = runs[next].y, x0 = first->from, count = (last - 1)->to - x0;
            auto* row = reinterpret_cast<uint32_t*>(targetData + ptrdiff_t(y) * targetStride) + x0;
            const auto vx = int32_t(originX + transform.m[0][0] * x0 + transform.m[0][1] * y);
            const auto vy = int32_t(originY + transform.m[1][0] * x0 + transform.m[1][1] * y);
            if (scratch.size() < size_t(count)) scratch.resize(size_t(count));
            // A run's samples go straight into the target where the image is opaque (over replaces the
            // pixels it covers wholly; those it covers in part are blended afterwards with what they
            // held), else into a scratch row that is blended after.
            if (source.opaque) {
                uint32_t* kept = scratch.data();
                for (const CoverageSegment* s = first; s != last; ++s) {
                    if (s->level == 255) continue;
                    for (int x = s->from - x0; x < s->to - x0; ++x) *kept++ = row[x];
                }
                sampler.run(vx, vy, row, count);
                const uint32_t* saved = scratch.data();
                for (const CoverageSegment* s = first; s != last; ++s) {
                    if (s->level == 255) continue;
                    uint32_t* pixels = row + (s->from - x0);
                    overRun(pixels, pixels, saved, s->to - s->from, uint32_t(s->level));
                    saved += s->to - s->from;
                }
                continue;
            }
            sampler.run(vx, vy, scratch.data(), count);
            for (const CoverageSegment* s = first; s != last; ++s) {
                for (int x = s->from - x0; x < s->to - x0; ++x) row[x] = over(scratch[size_t(x)], row[x], uint32_t(s->level));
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
// draw's segments less the pixels that later draws hide, as runs of touching segments of its own.
class Visibility {
public:
    void start(int top) {
        top_ = top;
        for (auto& row : hidden_) row.clear();
        runs_.count = segments_.count = 0;
    }

    // Adds what the draw's runs from `next` on (up to the band's end) leave visible, and notes the
    // pixels they hide; answers the index of the first run after the band.
    size_t add(const CGSpanDraw& draw, const CGSpanCoverage& coverage, size_t next) {
        const bool hides = draw.hides();
        const int end = top_ + kBandRows;
        const CoverageRun* runs = coverage.runs.items.data();
        const size_t runCount = draw.endRun;
        const CoverageSegment* segments = coverage.segments.items.data();
        const size_t segmentCount = draw.segmentsEnd;
        while (next < runCount && runs[next].y < end) {
            // The draw's runs in this row.
            const int y = runs[next].y;
            size_t rowEnd = next + 1;
            while (rowEnd < runCount && runs[rowEnd].y == y) ++rowEnd;
            const CoverageSegment* s = segments + runs[next].first;
            const CoverageSegment* const last = segments + (rowEnd < runCount ? runs[rowEnd].first : segmentCount);
            const size_t rowFirst = next;
            next = rowEnd;
            std::vector<Columns>& hidden = hidden_[size_t(y - top_)];
            // The hidden pixels that may still lie under a segment (segments come left to right).
            const Columns* h = hidden.data();
            const Columns* const hiddenEnd = h + hidden.size();
            // Each hidden stretch splits a segment in two at most.
            const size_t most = size_t(last - s) + hidden.size();
            CoverageSegment* const outFirst = segments_.room(most);
            CoverageSegment* out = outFirst + segments_.count;
            CoverageRun* const runsFirst = runs_.room(most);
            CoverageRun* runOut = runsFirst + runs_.count;
            for (size_t r = rowFirst; r < next; ++r) {
                const CoverageSegment* t = segments + runs[r].first;
                const CoverageSegment* const runEnd = r + 1 < next ? segments + runs[r + 1].first : last;
                // Where the rest of segment t begins, and whether an output run is open.
                int from = t->from;
                bool open = false;
                for (;;) {
                    while (h != hiddenEnd && h->to <= from) ++h;
                    const int stop = h != hiddenEnd ? h->from : INT32_MAX;
                    if (from < stop) {
                        // Visible from `from` up to the next hidden stretch: whole segments copied.
                        if (!open) *runOut++ = {y, uint32_t(out - outFirst)}, open = true;
                        if (t->to > stop) {
                            *out++ = {from, stop, t->level};
                            from = stop;
                            continue;
                        }
                        *out++ = {from, t->to, t->level};
                        for (++t; t != runEnd && t->to <= stop; ++t) *out++ = *t;
                        if (t == runEnd) break;
                        from = t->from;
                        continue;
                    }
                    // Hidden up to the stretch's end.
                    open = false;
                    const int resume = h->to;
                    while (t != runEnd && t->to <= resume) ++t;
                    if (t == runEnd) break;
                    from = std::max(t->from, resume);
                }
            }
            segments_.count = size_t(out - outFirst);
            runs_.count = size_t(runOut - runsFirst);
            if (!hides) continue;
            Columns* const whollyFirst = wholly_.room(size_t(last - s));
            Columns* wholly = whollyFirst;
            for (const CoverageSegment* t = s; t != last;) {
                if (t->level != 255) {
                    ++t;
                    continue;
                }
                Columns c{t->from, t->to};
                for (++t; t != last && t->level == 255 && t->from == c.to; ++t) c.to = t->to;
                *wholly++ = c;
            }
            // What the draw covers wholly hides what earlier draws paint there.
            for (const Columns* c = whollyFirst; c != wholly; ++c) hide(hidden, *c);
        }
        return next;
    }

    const Buffer<CoverageRun>& runs() const { return runs_; }
    const Buffer<CoverageSegment>& segments() const { return segments_; }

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
    // What the draw covers wholly in a row.
    Buffer<Columns> wholly_;
    Buffer<CoverageRun> runs_;
    Buffer<CoverageSegment> segments_;
};

// Coverage storage that batches gone have left, for the next ones on the thread to fill without
// growing their own again.
thread_local std::vector<std::unique_ptr<CGSpanCoverage>> spareCoverage;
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
            double x = p.x / 256.0, y = p.y / 256.0;
            double u = pattern.xx * x + pattern.xy * y + pattern.x0, v = pattern.yx * x + pattern.yy * y + pattern.y0;
            if (u < -kImageSlack || v < -kImageSlack || u > width + kImageSlack || v > height + kImageSlack) return false;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    // The pixels Cairo composites: the polygon's extents in whole pixels, within the clip and the target.
    int left = std::max({clip.left, 0, minX >> 8}), top = std::max({clip.top, 0, minY >> 8});
    int right = std::min({clip.right, targetWidth, (maxX + 255) >> 8});
    int bottom = std::min({clip.bottom, targetHeight, (maxY + 255) >> 8});
    if (left >= right || top >= bottom) return true;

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
    static thread_local std::vector<uint32_t> scratch;
    static thread_local Visibility visibility;
    std::vector<size_t> next(draws_.size());
    for (size_t i = 0; i < draws_.size(); ++i) next[i] = draws_[i]->firstRun;
    // Where each draw's visible runs begin in the band's lists.
    std::vector<size_t> firstRun(draws_.size() + 1);
    for (int band = top; band < bottom; band += kBandRows) {
        visibility.start(band);
        for (size_t i = draws_.size(); i-- > 0;) {
            firstRun[i + 1] = visibility.runs().count;
            next[i] = visibility.add(*draws_[i], *coverage_, next[i]);
        }
        firstRun[0] = visibility.runs().count;
        const CoverageRun* runs = visibility.runs().items.data();
        const CoverageSegment* segments = visibility.segments().items.data();
        for (size_t i = 0; i < draws_.size(); ++i) {
            // The draws were gone through last first, so draw i's runs lie from firstRun[i + 1] up to
            // firstRun[i].
            const size_t from = firstRun[i + 1], to = firstRun[i];
            if (from == to) continue;
            const size_t segmentsEnd = to < firstRun[0] ? runs[to].first : visibility.segments().count;
            draws_[i]->paint(runs + from, to - from, segments, segmentsEnd, targetData, targetStride, scratch);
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
