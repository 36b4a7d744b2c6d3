#include "Platform/CoreGraphics/CGSpanCompositor.h"

#include <cairo.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Cairo's default tolerance for flattening curves, in pixels.
constexpr double kTolerance = 0.1;
// Sub-rows per pixel row where Cairo's scan converter samples a row rather than measuring its area.
constexpr int kSubRows = 15;
// A pixel's whole area in the scan converter's units, and its coverage levels from them.
constexpr int kGridArea = 2 * 256 * kSubRows;
// How far outside the image a point of the path may lie and still count as inside (rounding).
constexpr double kImageSlack = 0.01;
// Below this many pixels Cairo's good filter keeps its box filter to, per axis.
constexpr double kMaxFilterScale = 16;
// Rows of the target that a batch of draws paints at a time.
constexpr int kBandRows = 16;

// Cairo's conversions of doubles to fixed point, 24.8 for paths and 16.16 for pixman's matrices,
// rounded to nearest with ties to even.
int32_t fixed8(double v) { return int32_t(std::nearbyint(v * 256)); }
int32_t fixed16(double v) { return int32_t(std::nearbyint(v * 65536)); }

struct FixedPoint {
    int32_t x, y;
    bool operator==(const FixedPoint&) const = default;
};

// A polygon edge from top to bottom (24.8), +1 where the path runs down the page, -1 where it runs up.
struct Edge {
    FixedPoint top, bottom;
    int direction;
};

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

// Pixels of one row from one column to another with one coverage level (of 255).
struct CoverageSegment {
    int from, to, level;
};

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The polygon's coverage row by row, as Cairo's scan converter works it out. For a path with curves:
// a row that no edge starts or ends in gets each pixel's exact area; any other row is sampled at the
// centres of fifteen sub-rows, each sub-row covering whole 1/256ths of a pixel between its crossings.
// For a rectilinear path (which Cairo clips to as boxes) every pixel gets its exact area.
//
// A row's changes of coverage are added into one slot per column of the rectangle (exact areas, or
// sub-row units); only the columns that the row's edges touch are read back, left to right, and set
// back to zero on the way.
class Rasterizer {
public:
    // Takes the polygon to convert (the rasterizer's storage serves draw after draw).
    void reset(const std::vector<Edge>& edges, bool evenOdd, bool exactArea) {
        evenOdd_ = evenOdd, exactArea_ = exactArea;
        lines_.clear();
        for (const Edge& e : edges) {
            Line l;
            l.x1 = e.top.x, l.y1 = e.top.y, l.x2 = e.bottom.x, l.y2 = e.bottom.y;
            l.slope = (l.x2 - l.x1) / (l.y2 - l.y1);
            l.direction = e.direction;
            if (exactArea) {
                l.firstRow = int(std::floor(l.y1 / 256)), l.endRow = int(std::ceil(l.y2 / 256));
            } else {
                // The sub-rows whose centres the edge spans, as the converter rounds them.
                l.gridTop = int((int64_t(e.top.y) * kSubRows) >> 8), l.gridBottom = int((int64_t(e.bottom.y) * kSubRows) >> 8);
                if (l.gridTop >= l.gridBottom) continue;
                l.firstRow = floorDiv(l.gridTop, kSubRows), l.endRow = floorDiv(l.gridBottom - 1, kSubRows) + 1;
            }
            lines_.push_back(l);
        }
        std::sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) { return a.firstRow < b.firstRow; });
    }

    // Calls run(y, segments) for each run of touching pixels of coverage above zero, rows top to bottom,
    // within the rectangle: the run's segments of one coverage level each, left to right.
    template <class Span>
    void spans(int left, int top, int right, int bottom, Span&& span) {
        if (lines_.empty() || left >= right) return;
        left_ = left, right_ = right;
        if (areas_.size() < size_t(right - left)) areas_.resize(size_t(right - left), 0.0);
        if (units_.size() < size_t(right - left)) units_.resize(size_t(right - left), 0);
        int endRow = top;
        for (const Line& l : lines_) endRow = std::max(endRow, l.endRow);
        endRow = std::min(endRow, bottom);
        size_t next = 0;
        std::vector<const Line*>& active = active_;
        active.clear();
        for (int row = std::max(top, lines_.front().firstRow); row < endRow; ++row) {
            while (next < lines_.size() && lines_[next].firstRow <= row) active.push_back(&lines_[next++]);
            std::erase_if(active, [row](const Line* l) { return l->endRow <= row; });
            if (active.empty()) {
                if (next < lines_.size()) row = std::max(row, lines_[next].firstRow - 1);
                continue;
            }
            bool sampled = false;
            ranges_.clear();
            if (exactArea_) {
                for (const Line* l : active) {
                    double ya = std::max<double>(row * 256.0, l->y1), yb = std::min<double>(row * 256.0 + 256, l->y2);
                    if (yb <= ya) continue;
                    addPiece(l->x(ya) / 256, l->x(yb) / 256, l->direction * (yb - ya) / 256);
                }
            } else {
                int gridRow = row * kSubRows;
                for (const Line* l : active) {
                    if (l->gridTop >= gridRow || l->gridBottom < gridRow + kSubRows) sampled = true;
                }
                if (sampled) {
                    sampleRow(active, gridRow);
                } else {
                    for (const Line* l : active) {
                        addPiece(l->x(row * 256.0) / 256, l->x(row * 256.0 + 256) / 256, l->direction);
                    }
                }
            }
            emit(row, sampled, span);
        }
    }

private:
    struct Line {
        double x1, y1, x2, y2, slope;
        int direction, gridTop = 0, gridBottom = 0, firstRow, endRow;
        double x(double y) const { return x1 + (y - y1) * slope; }
    };
    // Where a sub-row crosses an edge (24.8), and the edge's direction.
    struct Cell {
        int x, direction;
    };
    // Columns from lo to hi (both included) that one edge changes in the row, within the rectangle.
    struct Range {
        int lo, hi;
    };

    // A row that a vertex lies in: each of its fifteen sub-rows with its crossings, whole 1/256ths of a
    // pixel between them.
    void sampleRow(const std::vector<const Line*>& active, int gridRow) {
        const size_t n = active.size();
        if (cells_.size() < n * kSubRows) cells_.resize(n * kSubRows);
        int counts[kSubRows] = {};
        for (const Line* l : active) {
            int from = std::max(l->gridTop, gridRow), to = std::min(l->gridBottom, gridRow + kSubRows);
            if (from >= to) continue;
            int lowest = INT32_MAX, highest = INT32_MIN;
            for (int grid = from; grid < to; ++grid) {
                double x = l->x((2.0 * grid + 1) * (256.0 / (2 * kSubRows)));
                auto whole = int(x);
                int at = whole - (x < whole ? 1 : 0);
                lowest = std::min(lowest, at), highest = std::max(highest, at);
                int sub = grid - gridRow;
                cells_[size_t(sub) * n + size_t(counts[sub]++)] = {at, l->direction};
            }
            addRange(lowest >> 8, (highest >> 8) + 1);
        }
        for (int sub = 0; sub < kSubRows; ++sub) {
            Cell* cells = &cells_[size_t(sub) * n];
            // A few crossings, mostly in order already: sorted as they come.
            for (int i = 1; i < counts[sub]; ++i) {
                Cell c = cells[i];
                int j = i;
                for (; j > 0 && cells[j - 1].x > c.x; --j) cells[j] = cells[j - 1];
                cells[j] = c;
            }
            int winding = 0, start = 0;
            for (int i = 0; i < counts[sub]; ++i) {
                bool wasInside = inside(winding);
                winding += cells[i].direction;
                bool isInside = inside(winding);
                if (!wasInside && isInside) {
                    start = cells[i].x;
                } else if (wasInside && !isInside) {
                    addSubSpan(start, cells[i].x);
                }
            }
        }
    }
    bool inside(int winding) const { return evenOdd_ ? (winding & 1) != 0 : winding != 0; }

    // Notes the columns an edge changes (columns left of the rectangle count as its first, those right
    // of it are dropped).
    void addRange(int lo, int hi) {
        if (lo >= right_) return;
        lo = std::max(lo, left_);
        ranges_.push_back({lo, std::max(lo, std::min(hi, right_ - 1))});
    }
    // The slot of a column; -1 for a column right of the rectangle.
    int place(int x) const { return x >= right_ ? -1 : std::max(x, left_) - left_; }
    // Adds to a column's change of coverage (a pixel's whole area is 1).
    void add(int x, double delta) {
        if (delta == 0) return;
        if (int i = place(x); i >= 0) areas_[size_t(i)] += delta;
    }
    // The same in whole sub-row units of 1/(256 x 15) of a pixel, which sampled rows add up exactly.
    void addUnits(int x, int delta) {
        if (delta == 0) return;
        if (int i = place(x); i >= 0) units_[size_t(i)] += delta;
    }
    // A sub-row's span between two crossings (24.8): a fifteenth of each whole pixel, parts at its ends.
    void addSubSpan(int x1, int x2) {
        if (x1 >= x2) return;
        int i1 = x1 >> 8, f1 = x1 & 255, i2 = x2 >> 8, f2 = x2 & 255;
        if (i1 == i2) {
            addUnits(i1, f2 - f1);
            addUnits(i1 + 1, -(f2 - f1));
            return;
        }
        addUnits(i1, 256 - f1);
        addUnits(i1 + 1, f1);
        addUnits(i2, f2 - 256);
        addUnits(i2 + 1, -f2);
    }
    // A piece of an edge within one row, from x0 to x1 (pixels, either order), covering d of the row's
    // height (signed by the edge's direction): the columns it changes, and the area it leaves to its
    // right in each pixel it passes.
    void addPiece(double x0, double x1, double d) {
        if (x0 > x1) std::swap(x0, x1);
        double floor0 = std::floor(x0);
        int i0 = int(floor0);
        double ceil1 = std::ceil(x1);
        addRange(i0, std::max(i0 + 1, int(ceil1)));
        if (ceil1 <= floor0 + 1) {
            double middle = 0.5 * (x0 + x1) - floor0;
            add(i0, d * (1 - middle));
            add(i0 + 1, d * middle);
            return;
        }
        double s = 1 / (x1 - x0);
        double f0 = x0 - floor0, a0 = 0.5 * s * (1 - f0) * (1 - f0);
        int i1 = int(ceil1);
        double f1 = x1 - ceil1 + 1, am = 0.5 * s * f1 * f1;
        add(i0, d * a0);
        if (i1 == i0 + 2) {
            add(i0 + 1, d * (1 - a0 - am));
        } else {
            double a1 = s * (1.5 - f0);
            add(i0 + 1, d * (a1 - a0));
            for (int x = i0 + 2; x < i1 - 1; ++x) add(x, d * s);
            double a2 = a1 + double(i1 - i0 - 3) * s;
            add(i1 - 1, d * (1 - a2 - am));
        }
        add(i1, d * am);
    }
    // The coverage level of a pixel's exact area, which is a winding number's share of the pixel.
    int level(double sum) const {
        double winding = std::fabs(sum), coverage;
        if (winding <= 1) {
            coverage = winding;
        } else if (evenOdd_) {
            coverage = std::fmod(winding, 2.0);
            if (coverage > 1) coverage = 2 - coverage;
        } else {
            coverage = 1;
        }
        if (exactArea_) return int(coverage * 255 + 0.5);
        auto area = int(coverage * kGridArea + 0.5);
        return (area * 17 + 256) >> 9;
    }
    // Reads the row's changes of coverage back over the columns its edges touch, merged into intervals
    // of touching columns: each column up to the last of its interval is a segment of its own level,
    // the last one reaches to the next interval.
    template <class Span>
    void emit(int row, bool sampled, Span& span) {
        Range* ranges = ranges_.data();
        const size_t n = ranges_.size();
        for (size_t i = 1; i < n; ++i) {
            Range r = ranges[i];
            size_t j = i;
            for (; j > 0 && ranges[j - 1].lo > r.lo; --j) ranges[j] = ranges[j - 1];
            ranges[j] = r;
        }
        double sum = 0;
        int units = 0;
        for (size_t k = 0; k < n;) {
            const int lo = ranges[k].lo;
            int hi = ranges[k].hi;
            for (++k; k < n && ranges[k].lo <= hi + 1; ++k) hi = std::max(hi, ranges[k].hi);
            const int end = k < n ? ranges[k].lo : right_;
            for (int x = lo; x <= hi; ++x) {
                auto i = size_t(x - left_);
                int value;
                if (sampled) {
                    units += units_[i];
                    units_[i] = 0;
                    // The area in the converter's units (twice the sub-row units), to coverage levels.
                    int area = 2 * std::clamp(units, 0, kGridArea / 2);
                    value = (area * 17 + 256) >> 9;
                } else {
                    sum += areas_[i];
                    areas_[i] = 0;
                    value = level(sum);
                }
                int from = x, to = x < hi ? x + 1 : end;
                if (value <= 0 || from >= to) continue;
                if (!segments_.empty() && segments_.back().to != from) {
                    span(row, segments_);
                    segments_.clear();
                }
                if (!segments_.empty() && segments_.back().level == value) {
                    segments_.back().to = to;
                } else {
                    segments_.push_back({from, to, value});
                }
            }
        }
        if (!segments_.empty()) span(row, segments_);
        segments_.clear();
    }

    bool evenOdd_ = false, exactArea_ = false;
    std::vector<Line> lines_;
    std::vector<const Line*> active_;
    int left_ = 0, right_ = 0;
    // The row's crossings (sub-row by sub-row), the columns its edges change, and one slot per column
    // of the rectangle for the row's changes of coverage (back at zero after each row).
    std::vector<Cell> cells_;
    std::vector<Range> ranges_;
    std::vector<double> areas_;
    std::vector<int32_t> units_;
    std::vector<CoverageSegment> segments_;
};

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
// Over with the coverage as the mask.
inline uint32_t over(uint32_t source, uint32_t destination, uint32_t mask) {
    if (mask != 255) {
        if (!source) return destination;
        source = multiply(source, mask);
    }
    uint32_t inverse = 255 - (source >> 24);
    if (inverse == 0) return source;
    if (!source) return destination;
    return addSaturated(multiply(destination, inverse), source);
}

// Bilinear interpolation of four pixels with 7-bit weights, as pixman does it.
inline uint32_t interpolate(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) {
    uint64_t wx = uint64_t(distx) << 1, wy = uint64_t(disty) << 1;
    uint64_t wxy = wx * wy, wxiy = wx * (256 - wy), wixy = (256 - wx) * wy, wixiy = (256 - wx) * (256 - wy);
    uint64_t f = (tl & 0xFF0000FFull) * wixiy + (tr & 0xFF0000FFull) * wxiy + (bl & 0xFF0000FFull) * wixy +
                 (br & 0xFF0000FFull) * wxy;
    uint64_t r = f & 0x0000FF0000FF0000ull;
    auto spread = [](uint64_t p) { return ((p << 16) & 0x000000FF00000000ull) | (p & 0x0000FF00ull); };
    f = spread(tl) * wixiy + spread(tr) * wxiy + spread(bl) * wixy + spread(br) * wxy;
    r |= ((f >> 16) & 0x000000FF00000000ull) | (f & 0xFF000000ull);
    return uint32_t(r >> 16);
}

// Bilinear samples along a run of target pixels whose four source pixels all lie inside the image: the
// first at the 16.16 position (vx, vy), each next one step on. The same sums as interpolate, with the
// weights a quarter as large (7-bit by 7-bit, so that the products fit pmaddwd) and the sums shifted
// two bits less. An image without alpha gets its alpha forced after the sum, which equals forcing it on
// the four pixels, as the weights sum to one.
void bilinearRun(const unsigned char* data, int stride, uint32_t opaque, int32_t vx, int32_t vy, int32_t stepX,
                 int32_t stepY, uint32_t* out, int count) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(128);
    for (int i = 0; i < count; ++i, vx += stepX, vy += stepY) {
        int32_t sx = vx - 0x8000, sy = vy - 0x8000;
        const unsigned char* top = data + ptrdiff_t(sy >> 16) * stride + ptrdiff_t(sx >> 16) * 4;
        __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
        __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + stride)), zero);
        __m128i wy = _mm_set1_epi16(int16_t((sy >> 9) & 0x7F));
        // Top and bottom weighed: the left pixel's channels in the low half, the right one's in the high.
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(t, _mm_sub_epi16(full, wy)), _mm_mullo_epi16(b, wy));
        __m128i lr = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
        int dx = (sx >> 9) & 0x7F;
        __m128i wx = _mm_set1_epi32(int32_t(uint32_t(dx) << 16 | uint32_t(128 - dx)));
        __m128i sum = _mm_srli_epi32(_mm_madd_epi16(lr, wx), 14);
        sum = _mm_packs_epi32(sum, sum);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum))) | opaque;
    }
#else
    for (int i = 0; i < count; ++i, vx += stepX, vy += stepY) {
        int32_t sx = vx - 0x8000, sy = vy - 0x8000;
        const auto* top = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(sy >> 16) * stride) + (sx >> 16);
        const auto* under = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(top) + stride);
        out[i] = interpolate(top[0], top[1], under[0], under[1], (sx >> 9) & 0x7F, (sy >> 9) & 0x7F) | opaque;
    }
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
    // The source position (16.16) of a target pixel's centre.
    void centre(int x, int y, int32_t& sx, int32_t& sy) const {
        int64_t rx, ry;
        apply((int64_t(x) + offsetX) * 65536 + 0x8000, (int64_t(y) + offsetY) * 65536 + 0x8000, rx, ry);
        sx = int32_t(rx), sy = int32_t(ry);
    }
};

bool hasUnityScale(const cairo_matrix_t& m) {
    constexpr double epsilon = 1.0 / 256;
    double det = m.xx * m.yy - m.yx * m.xy;
    if (std::fabs(det * det - 1.0) < epsilon) {
        if (std::fabs(m.xy) < epsilon && std::fabs(m.yx) < epsilon) return true;
        if (std::fabs(m.xx) < epsilon && std::fabs(m.yy) < epsilon) return true;
    }
    return false;
}

bool isFixedInteger(double v) { return (fixed8(v) & 0xFF) == 0; }

// Cairo keeps its bilinear filter for a good-quality pattern shrunk to no less than 3/4, or to exactly
// half along an axis at a whole-pixel offset.
bool keepsBilinear(double x, double y, double t) {
    double h = x * x + y * y;
    if (h < 1.0 / (0.75 * 0.75)) return true;
    return h > 3.99 && h < 4.01 && fixed8(x * y) == 0 && isFixedInteger(t);
}

// The matrix Cairo hands to pixman for a pattern matrix that is not a whole-pixel translation, with the
// pattern's centre (xc, yc) in device space mapped as the double matrix maps it.
bool toPixman(const cairo_matrix_t& pattern, double xc, double yc, PixmanTransform& t) {
    cairo_matrix_t m = pattern;
    if (m.x0 != 0.0 || m.y0 != 0.0) {
        // Take out the whole-pixel translation that leaves the smallest one in the matrix.
        double tx = m.x0, ty = m.y0, norm = std::max(std::fabs(tx), std::fabs(ty));
        for (int i = -1; i < 2; i += 2) {
            for (int j = -1; j < 2; j += 2) {
                double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
                if (std::fabs(den) < DBL_EPSILON) continue;
                double x = m.y0 * m.xy - m.x0 * (m.yy + j);
                double y = m.x0 * m.yx - m.y0 * (m.xx + i);
                den = 1 / den;
                x *= den;
                y *= den;
                double newNorm = std::max(std::fabs(x), std::fabs(y));
                if (norm > newNorm) {
                    norm = newNorm;
                    tx = x;
                    ty = y;
                }
            }
        }
        tx = std::floor(tx);
        ty = std::floor(ty);
        t.offsetX = int(-tx);
        t.offsetY = int(-ty);
        cairo_matrix_translate(&m, tx, ty);
    }
    t.m[0][0] = fixed16(m.xx), t.m[0][1] = fixed16(m.xy), t.m[0][2] = fixed16(m.x0);
    t.m[1][0] = fixed16(m.yx), t.m[1][1] = fixed16(m.yy), t.m[1][2] = fixed16(m.y0);
    if (hasUnityScale(m)) return true;
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return true;
    for (int i = 0; i < 5; ++i) {
        int64_t rx, ry;
        if (!t.apply(fixed16(xc), fixed16(yc), rx, ry)) return true;
        double x = double(rx) / 65536, y = double(ry) / 65536;
        cairo_matrix_transform_point(&inverse, &x, &y);
        x -= xc;
        y -= yc;
        cairo_matrix_transform_distance(&m, &x, &y);
        int32_t dx = fixed16(x), dy = fixed16(y);
        t.m[0][2] -= dx;
        t.m[1][2] -= dy;
        if (dx == 0 && dy == 0) break;
    }
    return true;
}

// Cairo's box filter for a shrink by r (r source pixels to one), one axis: for each of 2^subsample
// phases, width taps in 16.16 that sum to one.
struct BoxFilter {
    int width = 1, phaseBits = 0;
    std::vector<int32_t> taps;
    // The taps as floats.
    std::vector<float> weights;

    BoxFilter() = default;
    explicit BoxFilter(double r) {
        width = r < 1.0 ? 2 : int(std::ceil(r + 1));
        if (width > 1) {
            while (r * double(1 << phaseBits) <= 128.0) ++phaseBits;
        }
        int phases = 1 << phaseBits;
        taps.assign(size_t(phases * width), 65536);
        if (width <= 1) {
            weights.assign(taps.begin(), taps.end());
            return;
        }
        auto kernel = [r](double x) {
            return std::max(0.0, std::min(std::min(r, 1.0), std::min((r + 1) / 2 - x, (r + 1) / 2 + x)));
        };
        for (int i = 0; i < phases; ++i) {
            int32_t* p = &taps[size_t(i * width)];
            double frac = (i + 0.5) / phases;
            double x1 = std::ceil(frac - width / 2.0 - 0.5) - frac + 0.5;
            double total = 0;
            for (int j = 0; j < width; ++j) {
                double v = kernel(x1 + j);
                total += v;
                p[j] = int32_t(v * 65536.0);
            }
            total = 1 / total;
            int32_t newTotal = 0;
            for (int j = 0; j < width; ++j) {
                p[j] = int32_t(p[j] * total);
                newTotal += p[j];
            }
            p[width / 2] += 65536 - newTotal;
        }
        weights.assign(taps.begin(), taps.end());
    }
};

// The box filter's sum over the taps, as pixman works it out: each pair of taps' weight rounded to 16.16,
// each channel's total rounded and clamped. The products and their sums are whole numbers below 2^24,
// which single-precision floats hold exactly.
uint32_t convolve(const Source& source, const int32_t* tapsX, int width, int firstX, const int32_t* tapsY, int height,
                  int firstY) {
    bool inside = firstX >= 0 && firstX + width <= source.width && firstY >= 0 && firstY + height <= source.height;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128 total = _mm_setzero_ps();
    for (int i = 0; i < height; ++i) {
        int64_t fy = tapsY[i];
        if (!fy) continue;
        int y = inside ? firstY + i : std::clamp(firstY + i, 0, source.height - 1);
        const auto* pixels = reinterpret_cast<const uint32_t*>(source.data + ptrdiff_t(y) * source.stride);
        for (int j = 0; j < width; ++j) {
            int64_t fx = tapsX[j];
            if (!fx) continue;
            auto f = float((fx * fy + 0x8000) >> 16);
            int x = inside ? firstX + j : std::clamp(firstX + j, 0, source.width - 1);
            __m128i p = _mm_cvtsi32_si128(int(pixels[x] | source.opaque));
            p = _mm_unpacklo_epi16(_mm_unpacklo_epi8(p, zero), zero);
            total = _mm_add_ps(total, _mm_mul_ps(_mm_cvtepi32_ps(p), _mm_set1_ps(f)));
        }
    }
    __m128i sum = _mm_srai_epi32(_mm_add_epi32(_mm_cvtps_epi32(total), _mm_set1_epi32(0x8000)), 16);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, sum), zero)));
#else
    int32_t total[4] = {};
    for (int i = 0; i < height; ++i) {
        int64_t fy = tapsY[i];
        if (!fy) continue;
        for (int j = 0; j < width; ++j) {
            int64_t fx = tapsX[j];
            if (!fx) continue;
            auto f = int32_t((fx * fy + 0x8000) >> 16);
            uint32_t p = source.at(firstX + j, firstY + i);
            for (int c = 0; c < 4; ++c) total[c] += int32_t((p >> (8 * c)) & 0xFF) * f;
        }
    }
    uint32_t sample = 0;
    for (int c = 0; c < 4; ++c) sample |= uint32_t(std::clamp((total[c] + 0x8000) >> 16, 0, 255)) << (8 * c);
    return sample;
#endif
}

// The box filter along a run whose samples share one source row position (the image is not turned):
// each source column under the run is summed down the filter's rows once, and each sample across its
// columns. pixman rounds the weight of each pair of taps to 16.16, and this weighs by the product of the
// two (the rows' weights halved, to fit pmaddwd): the sums differ by less than a tenth of a level, so a
// sample differs from pixman's by a level at most. False, having done nothing, where the rows' weights
// do not fit.
bool boxRun(const Source& source, const BoxFilter& boxX, const BoxFilter& boxY, int32_t vx, int32_t vy, int32_t stepX,
            uint32_t* out, int count) {
#if defined(__SSE2__)
    const int shiftX = 16 - boxX.phaseBits, shiftY = 16 - boxY.phaseBits;
    const int32_t offX = ((boxX.width << 16) - 65536) >> 1, offY = ((boxY.width << 16) - 65536) >> 1;
    int32_t ry = ((vy >> shiftY) << shiftY) + ((1 << shiftY) >> 1);
    const int32_t* tapsY = &boxY.taps[size_t(((ry & 0xFFFF) >> shiftY) * boxY.width)];
    const int firstY = (ry - 1 - offY) >> 16;
    // The filter's rows in pairs, each pair's two halved weights side by side in every channel.
    constexpr int kMaxRows = 64;
    const int pairs = (boxY.width + 1) / 2;
    if (pairs > kMaxRows / 2) return false;
    const uint32_t* rows[kMaxRows];
    __m128i weights[kMaxRows / 2];
    for (int k = 0; k < pairs; ++k) {
        int32_t w[2] = {0, 0};
        for (int j = 0; j < 2; ++j) {
            int i = 2 * k + j;
            int y = std::clamp(firstY + std::min(i, boxY.width - 1), 0, source.height - 1);
            rows[i] = reinterpret_cast<const uint32_t*>(source.data + ptrdiff_t(y) * source.stride);
            if (i < boxY.width) w[j] = (tapsY[i] + 1) >> 1;
            if (w[j] < 0 || w[j] > 32767) return false;
        }
        weights[k] = _mm_set1_epi32(int32_t(uint32_t(w[1]) << 16 | uint32_t(w[0])));
    }
    auto firstColumn = [&](int32_t v) {
        int32_t rx = ((v >> shiftX) << shiftX) + ((1 << shiftX) >> 1);
        return (rx - 1 - offX) >> 16;
    };
    int32_t last = vx + stepX * (count - 1);
    const int from = std::min(firstColumn(vx), firstColumn(last));
    const int to = std::max(firstColumn(vx), firstColumn(last)) + boxX.width;
    static thread_local std::vector<float> sums;
    if (sums.size() < size_t(to - from) * 4) sums.resize(size_t(to - from) * 4);
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_cvtsi32_si128(int(source.opaque));
    for (int c = from; c < to; ++c) {
        int x = std::clamp(c, 0, source.width - 1);
        __m128i total = zero;
        for (int k = 0; k < pairs; ++k) {
            __m128i a = _mm_or_si128(_mm_cvtsi32_si128(int(rows[2 * k][x])), opaque);
            __m128i b = _mm_or_si128(_mm_cvtsi32_si128(int(rows[2 * k + 1][x])), opaque);
            __m128i ab = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
            total = _mm_add_epi32(total, _mm_madd_epi16(ab, weights[k]));
        }
        _mm_storeu_ps(&sums[size_t(c - from) * 4], _mm_cvtepi32_ps(total));
    }
    // The sum in 16.16 weights is total / 2^15; pixman rounds it to a level as (sum + 0x8000) >> 16.
    const __m128 scale = _mm_set1_ps(1.0f / 2147483648.0f), half = _mm_set1_ps(0.5f);
    for (int i = 0; i < count; ++i, vx += stepX) {
        int32_t rx = ((vx >> shiftX) << shiftX) + ((1 << shiftX) >> 1);
        const float* tapsX = &boxX.weights[size_t(((rx & 0xFFFF) >> shiftX) * boxX.width)];
        const float* column = &sums[size_t(((rx - 1 - offX) >> 16) - from) * 4];
        __m128 total = _mm_setzero_ps();
        for (int j = 0; j < boxX.width; ++j) {
            total = _mm_add_ps(total, _mm_mul_ps(_mm_loadu_ps(column + 4 * j), _mm_set1_ps(tapsX[j])));
        }
        __m128i level = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(total, scale), half));
        level = _mm_packs_epi32(level, level);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(level, level)));
    }
    return true;
#else
    (void)source, (void)boxX, (void)boxY, (void)vx, (void)vy, (void)stepX, (void)out, (void)count;
    return false;
#endif
}

enum class Filter { Nearest, Bilinear, Box };

// Samples the image along a run of target pixels, the first at the 16.16 source position (vx, vy) and
// each next one step on, with the filter.
struct Sampler {
    const Source& source;
    Filter filter;
    int32_t stepX, stepY;
    const BoxFilter &boxX, &boxY;

    void run(int32_t vx, int32_t vy, uint32_t* out, int count) const {
        switch (filter) {
            case Filter::Nearest: return nearest(vx, vy, out, count);
            case Filter::Bilinear: return bilinear(vx, vy, out, count);
            case Filter::Box: return box(vx, vy, out, count);
        }
    }

private:
    void nearest(int32_t vx, int32_t vy, uint32_t* out, int count) const {
        // At the image's own scale, unturned and inside it: a copy.
        int firstX = (vx - 1) >> 16, sourceY = (vy - 1) >> 16;
        if (stepX == 65536 && stepY == 0 && firstX >= 0 && firstX + count <= source.width && sourceY >= 0 &&
            sourceY < source.height) {
            const auto* from = reinterpret_cast<const uint32_t*>(source.data + ptrdiff_t(sourceY) * source.stride) + firstX;
            for (int i = 0; i < count; ++i) out[i] = from[i] | source.opaque;
            return;
        }
        for (int i = 0; i < count; ++i, vx += stepX, vy += stepY) out[i] = source.at((vx - 1) >> 16, (vy - 1) >> 16);
    }

    void bilinear(int32_t vx, int32_t vy, uint32_t* out, int count) const {
        // Whether every sample of the run has its four pixels inside the image.
        int64_t endX = vx + int64_t(stepX) * (count - 1), endY = vy + int64_t(stepY) * (count - 1);
        auto within = [](int64_t a, int64_t b, int size) {
            return ((std::min(a, b) - 0x8000) >> 16) >= 0 && ((std::max(a, b) - 0x8000) >> 16) + 1 < size;
        };
        if (within(vx, endX, source.width) && within(vy, endY, source.height)) {
            return bilinearRun(source.data, source.stride, source.opaque, vx, vy, stepX, stepY, out, count);
        }
        for (int i = 0; i < count; ++i, vx += stepX, vy += stepY) {
            int32_t sx = vx - 0x8000, sy = vy - 0x8000;
            int ix = sx >> 16, iy = sy >> 16;
            out[i] = interpolate(source.at(ix, iy), source.at(ix + 1, iy), source.at(ix, iy + 1),
                                 source.at(ix + 1, iy + 1), (sx >> 9) & 0x7F, (sy >> 9) & 0x7F);
        }
    }

    void box(int32_t vx, int32_t vy, uint32_t* out, int count) const {
        const int shiftX = 16 - boxX.phaseBits, shiftY = 16 - boxY.phaseBits;
        const int32_t offX = ((boxX.width << 16) - 65536) >> 1, offY = ((boxY.width << 16) - 65536) >> 1;
        if (stepY == 0 && boxRun(source, boxX, boxY, vx, vy, stepX, out, count)) return;
        for (int i = 0; i < count; ++i, vx += stepX, vy += stepY) {
            // The position rounded to the middle of its phase, as pixman aligns the filter.
            int32_t rx = ((vx >> shiftX) << shiftX) + ((1 << shiftX) >> 1);
            int32_t ry = ((vy >> shiftY) << shiftY) + ((1 << shiftY) >> 1);
            const int32_t* tapsX = &boxX.taps[size_t(((rx & 0xFFFF) >> shiftX) * boxX.width)];
            const int32_t* tapsY = &boxY.taps[size_t(((ry & 0xFFFF) >> shiftY) * boxY.width)];
            int firstX = (rx - 1 - offX) >> 16, firstY = (ry - 1 - offY) >> 16;
            out[i] = convolve(source, tapsX, boxX.width, firstX, tapsY, boxY.width, firstY);
        }
    }
};
}  // namespace

// A draw made ready to paint: how it samples its image, and its coverage runs, row by row.
struct CGSpanDraw {
    cairo_surface_t* image = nullptr;
    Source source{};
    Filter filter = Filter::Bilinear;
    PixmanTransform transform;
    BoxFilter boxX, boxY;
    int left = 0, top = 0, right = 0, bottom = 0;
    // Each run: its row and where its segments begin in the list (they end where the next run's begin).
    struct Run {
        int y;
        uint32_t first;
    };
    std::vector<Run> runs;
    std::vector<CoverageSegment> segments;

    ~CGSpanDraw() {
        if (image) cairo_surface_destroy(image);
    }

    // Paints the runs of rows from `from` on, up to the row `to`; answers the index of the first run
    // left.
    size_t paint(size_t next, int to, unsigned char* targetData, int targetStride, std::vector<uint32_t>& scratch) const {
        const Sampler sampler{source, filter, int32_t(transform.m[0][0]), int32_t(transform.m[1][0]), boxX, boxY};
        for (; next < runs.size() && runs[next].y < to; ++next) {
            const CoverageSegment* first = &segments[runs[next].first];
            const CoverageSegment* last =
                next + 1 < runs.size() ? &segments[runs[next + 1].first] : segments.data() + segments.size();
            const int y = runs[next].y, x0 = first->from, count = (last - 1)->to - x0;
            auto* row = reinterpret_cast<uint32_t*>(targetData + ptrdiff_t(y) * targetStride) + x0;
            int32_t vx, vy;
            transform.centre(x0, y, vx, vy);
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
                    for (int x = s->from - x0; x < s->to - x0; ++x) row[x] = over(row[x], *saved++, uint32_t(s->level));
                }
                continue;
            }
            sampler.run(vx, vy, scratch.data(), count);
            for (const CoverageSegment* s = first; s != last; ++s) {
                for (int x = s->from - x0; x < s->to - x0; ++x) row[x] = over(scratch[size_t(x)], row[x], uint32_t(s->level));
            }
        }
        return next;
    }
};

CGSpanBatch::CGSpanBatch() = default;
CGSpanBatch::~CGSpanBatch() { discard(); }

void CGSpanBatch::discard() {
    for (CGSpanDraw* draw : draws_) delete draw;
    draws_.clear();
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
    if (draw->filter == Filter::Box) draw->boxX = BoxFilter(shrinkX), draw->boxY = BoxFilter(shrinkY);

    cairo_surface_flush(image);
    draw->image = cairo_surface_reference(image);
    draw->source = Source{cairo_image_surface_get_data(image), cairo_image_surface_get_stride(image), width, height,
                          format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0};
    draw->left = left, draw->top = top, draw->right = right, draw->bottom = bottom;
    static thread_local Rasterizer rasterizer;
    rasterizer.reset(edges, clip.evenOdd, flattener.rectilinear);
    rasterizer.spans(left, top, right, bottom, [&](int y, const std::vector<CoverageSegment>& segments) {
        draw->runs.push_back({y, uint32_t(draw->segments.size())});
        draw->segments.insert(draw->segments.end(), segments.begin(), segments.end());
    });
    if (draw->runs.empty()) return true;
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
    // band's rows of the target stay in the cache from one draw to the next.
    static thread_local std::vector<uint32_t> scratch;
    std::vector<size_t> next(draws_.size(), 0);
    for (int band = top; band < bottom; band += kBandRows) {
        for (size_t i = 0; i < draws_.size(); ++i) {
            next[i] = draws_[i]->paint(next[i], band + kBandRows, targetData, targetStride, scratch);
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
