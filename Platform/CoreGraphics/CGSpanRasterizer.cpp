// The coverage of the clip path's polygon row by row, as Cairo's scan converter works it out.

#include "Platform/CoreGraphics/CGSpanCompositorPrivate.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cg_span {
namespace {
// Sub-rows per pixel row where Cairo's scan converter samples a row rather than measuring its area.
constexpr int kSubRows = 15;
// A pixel's whole area in the scan converter's units, and its coverage levels from them.
constexpr int kGridArea = 2 * 256 * kSubRows;
// Edges this long or wider (24.8) work out their first crossing of a row in 128 bits, as the product of
// their width and height may not fit 64.
constexpr int64_t kWideEdge = int64_t(1) << 26;

// std::floor and std::ceil for the positions and sums of a picture, far inside 64-bit integers, in a few
// instructions.
double floorOf(double v) {
    const auto t = double(int64_t(v));
    return t > v ? t - 1 : t;
}
double ceilOf(double v) {
    const auto t = double(int64_t(v));
    return t < v ? t + 1 : t;
}
// The floor of a / b (b above zero) and its remainder, with one division and no branch on the sign
// (which goes either way from edge to edge).
[[gnu::always_inline]] inline void floorDivide(int64_t a, int64_t b, int64_t& quotient, int64_t& remainder) {
    const int64_t q = a / b, r = a - q * b;
    // The quotient rounded towards zero, one less where the remainder is below zero: all ones there.
    const int64_t borrow = r >> 63;
    quotient = q + borrow, remainder = r + (b & borrow);
}
int floorDiv(int a, int b) {
    int64_t quotient, remainder;
    floorDivide(a, b, quotient, remainder);
    return int(quotient);
}

// The polygon's coverage row by row, as Cairo's scan converter works it out. For a path with curves, in
// whole 1/256ths of a pixel across and fifteenths of a row down (each end of an edge rounded to the
// nearest fifteenth): a row that no edge starts or ends in, and whose edges do not cross in it, is
// stepped whole, each edge's height in each pixel it passes worked out in fifteenths; any other row is
// sampled at the centres of its fifteen sub-rows, each sub-row covering whole 1/256ths between its
// crossings. For a rectilinear path (which Cairo clips to as boxes) every pixel gets its exact area.
//
// A row's changes of coverage are added into one slot per column of the rectangle (exact areas, sub-row
// units, or the converter's area units); only the columns that the row's edges touch are read back,
// left to right, and set back to zero on the way.
class Rasterizer {
public:
    // Takes the polygon to convert (the rasterizer's storage serves draw after draw).
    void reset(const std::vector<Edge>& edges, bool evenOdd, bool exactArea) {
        evenOdd_ = evenOdd, exactArea_ = exactArea;
        made_.clear(), keys_.clear();
        for (const Edge& e : edges) {
            Line l;
            l.x1 = e.top.x, l.y1 = e.top.y, l.x2 = e.bottom.x, l.y2 = e.bottom.y;
            l.slope = (l.x2 - l.x1) / (l.y2 - l.y1);
            l.direction = e.direction;
            if (exactArea) {
                l.firstRow = int(std::floor(l.y1 / 256)), l.endRow = int(std::ceil(l.y2 / 256));
            } else {
                // The sub-rows the edge spans, its ends rounded to the nearest sub-row as the converter
                // rounds them: the centres of those sub-rows lie on the edge.
                l.gridTop = int((int64_t(e.top.y) * kSubRows + 128) >> 8);
                l.gridBottom = int((int64_t(e.bottom.y) * kSubRows + 128) >> 8);
                if (l.gridTop >= l.gridBottom) continue;
                l.firstRow = floorDiv(l.gridTop, kSubRows), l.endRow = floorDiv(l.gridBottom - 1, kSubRows) + 1;
                // The crossing at sub-row g's centre, (2g + 1) x 256 / 30, is x1 + floor(n(g) / d) with
                // n(g) = ((2g + 1) x 128 - 15 y1) dx and d = 15 dy; from one sub-row to the next n grows
                // by 256 dx, a whole step and a remainder.
                const int64_t dx = int64_t(e.bottom.x) - e.top.x, dy = int64_t(e.bottom.y) - e.top.y;
                l.denominator = kSubRows * dy;
                l.wide = std::max(std::abs(dx), dy) >= kWideEdge;
                floorDivide(256 * dx, l.denominator, l.stepWhole, l.stepPart);
                floorDivide(kSubRows * 256 * dx, l.denominator, l.rowWhole, l.rowPart);
                // Half a sub-row's step as the converter takes it back from a sub-row's centre to the
                // row's edge: the step rounded towards zero and halved so, and half its remainder.
                // (The floor of a quotient below zero with a remainder is one less than its truncation.)
                const int64_t truncated = l.stepWhole + int64_t(dx < 0 && l.stepPart != 0);
                l.halfWhole = truncated / 2, l.halfPart = 256 * dx - truncated * l.denominator;
            }
            keys_.push_back({l.firstRow, uint32_t(made_.size())});
            made_.push_back(l);
        }
        // The lines by their first rows: the keys are sorted in place of the lines, which std::sort moves
        // the same way, as it compares the same first rows; the lines stay where they were made.
        std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.firstRow < b.firstRow; });
        lines_.resize(made_.size());
        for (size_t i = 0; i < keys_.size(); ++i) lines_[i] = &made_[keys_[i].index];
    }

    // Puts each run of touching pixels of coverage above zero within the rectangle, rows top to bottom,
    // in runs(), and its segments of one coverage level each, left to right, in segments().
    void spans(int left, int top, int right, int bottom, Buffer<CoverageRun>& runs, Buffer<CoverageSegment>& segments) {
        runs_ = &runs, segments_ = &segments;
        if (lines_.empty() || left >= right) return;
        left_ = left, right_ = right;
        if (areas_.size() < size_t(right - left)) areas_.resize(size_t(right - left), 0.0);
        // Two slots more for crossings at the right edge.
        if (units_.size() < size_t(right - left) + 2) units_.resize(size_t(right - left) + 2, 0);
        int endRow = top;
        for (const Line& l : made_) endRow = std::max(endRow, l.endRow);
        endRow = std::min(endRow, bottom);
        size_t next = 0;
        std::vector<Line*>& active = active_;
        active.clear();
        // Whether the last row's edges were all vertical and ran through the whole row; where the next
        // row has the same edges running through it too, its coverage is the same, and is copied.
        bool uniform = false;
        size_t uniformRuns = 0;
        // For a path with curves: rows before this one have the last row's edges, and none of them
        // starts or ends in them, so the rows are converted without looking at the list again.
        int quietUntil = 0;
        for (int row = std::max(top, lines_.front()->firstRow); row < endRow; ++row) {
            if (row < quietUntil) {
                rangeCount_ = 0;
                convertRow(active, row, false);
                continue;
            }
            const size_t before = active.size();
            while (next < lines_.size() && lines_[next]->firstRow <= row) active.push_back(lines_[next++]);
            const size_t added = active.size() - before;
            if (std::erase_if(active, [row](Line* l) { return l->endRow <= row; }) != 0 || added != 0) uniform = false;
            if (active.empty()) {
                if (next < lines_.size()) row = std::max(row, lines_[next]->firstRow - 1);
                continue;
            }
            // Each edge notes at most one range of columns a row.
            if (ranges_.size() < active.size()) ranges_.resize(active.size() * 2);
            rangeCount_ = 0;
            if (exactArea_) {
                const double rowTop = row * 256.0, rowBottom = rowTop + 256;
                bool through = true;
                for (const Line* l : active) through = through && l->y1 <= rowTop && l->y2 >= rowBottom;
                if (uniform && through) {
                    uniformRuns = copyRow(uniformRuns, row);
                    continue;
                }
                bool vertical = true;
                for (const Line* l : active) {
                    double ya = std::max<double>(rowTop, l->y1), yb = std::min<double>(rowBottom, l->y2);
                    if (yb <= ya) continue;
                    vertical = vertical && l->x1 == l->x2;
                    addPiece(l->x(ya) / 256, l->x(yb) / 256, l->direction * (yb - ya) / 256);
                }
                uniform = through && vertical;
                uniformRuns = runs_->count;
            } else {
                const int gridRow = row * kSubRows;
                // Sampled where an edge starts or ends within the row (one that starts at its first sub-row
                // or ends at its last steps whole with the rest).
                bool sampled = false;
                for (const Line* l : active) {
                    if (l->gridTop > gridRow || l->gridBottom < gridRow + kSubRows) sampled = true;
                }
                convertRow(active, row, sampled);
                // An edge's first and last rows are converted here, and the list changes only after them.
                // The edges that end in this row leave the list now (in order, as they would next row).
                std::erase_if(active, [row](Line* l) { return l->endRow <= row + 1; });
                quietUntil = next < lines_.size() ? lines_[next]->firstRow : endRow;
                for (const Line* l : active) quietUntil = std::min(quietUntil, l->endRow - 1);
                continue;
            }
            emit(row, RowKind::Measured);
        }
    }

private:
    // Adds the runs from the index first on (the last row's, ending the lists) again for the row;
    // answers the index of the first run added.
    size_t copyRow(size_t first, int row) {
        const size_t end = runs_->count;
        if (first == end) return end;
        CoverageRun* runs = runs_->room(end - first);
        const size_t from = runs[first].first, to = segments_->count;
        CoverageSegment* segments = segments_->room(to - from);
        const auto shift = uint32_t(to - from);
        for (size_t i = first; i < end; ++i) runs[end + i - first] = {row, runs[i].first + shift};
        std::copy(segments + from, segments + to, segments + to);
        runs_->count += end - first, segments_->count += to - from;
        return end;
    }

    struct Line {
        double x1, y1, x2, y2, slope;
        // Where the edge lies across a sampled row, for ordering the row's edges.
        double order = 0;
        int direction, gridTop = 0, gridBottom = 0, firstRow, endRow;
        // The crossings of sub-rows' centres in whole 1/256ths, stepped sub-row by sub-row (see reset).
        int64_t denominator = 1, stepWhole = 0, stepPart = 0;
        // The step from one row's first sub-row to the next row's, and half a sub-row's step as a whole
        // row takes it back (see reset).
        int64_t rowWhole = 0, rowPart = 0, halfWhole = 0, halfPart = 0;
        // Whether the first crossing's numerator may not fit 64 bits.
        bool wide = false;
        // The crossing of sub-row nextGrid (whole 1/256ths and remainder, as stepped), the one after the
        // last that a sampled row or a row stepped whole worked out.
        int nextGrid = INT32_MIN;
        int64_t nextWhole = 0, nextPart = 0;
        // Where the edge crosses the top of the row that starts at sub-row topGrid, as a row stepped
        // whole above it left it.
        int topGrid = INT32_MIN;
        int64_t top = 0;
        double x(double y) const { return x1 + (y - y1) * slope; }
    };
    // Columns from lo to hi (both included) that one edge changes in the row, within the rectangle.
    struct Range {
        int lo, hi;
    };
    // An edge in a row stepped whole: where it crosses the row's first sub-row, its top, its bottom and
    // the next row's first sub-row (whole 1/256ths), and its direction.
    struct End {
        int64_t centre, top, bottom, next;
        int direction;
    };

    // A row that a vertex lies in, or whose edges cross: each of its fifteen sub-rows with its crossings,
    // whole 1/256ths of a pixel between them. A crossing that starts a sub-row's span adds the pixel's
    // share right of it to its column and the rest to the next, one that ends a span takes the same away:
    // integers, so the order they are added in does not matter, and crossings at one place that start
    // and end spans cancel out whatever their order.
    // Answers whether it added the row's segments itself; else they are in the slots, for emit().
    bool sampleRow(std::vector<Line*>& active, int row) {
        const int gridRow = row * kSubRows;
        // The sub-rows that edges down the page cross, and those that edges up the page cross (bit s for
        // sub-row s of the row). Where no sub-row is crossed twice in one direction, each sub-row has no
        // crossing, one (which adds nothing: a lone crossing ends no span under either rule), or one of
        // each direction, which bound its span under either rule: as the path is closed, that is nearly
        // every sampled row.
        uint32_t crossed[2] = {0, 0}, twice = 0;
        for (const Line* l : active) {
            const int from = std::max(l->gridTop, gridRow), to = std::min(l->gridBottom, gridRow + kSubRows);
            if (from >= to) continue;
            const uint32_t subRows = (2u << (to - 1 - gridRow)) - (1u << (from - gridRow));
            uint32_t& mask = crossed[l->direction > 0];
            twice |= mask & subRows, mask |= subRows;
        }
        if (twice == 0) return sampledPairs(active, row, crossed[0] & crossed[1]);
        putInOrder(active, row);
        sampledCrossings(active, gridRow);
        return false;
    }
    // The edge's crossings of the sub-rows from `from` up to `to` (not included), each as its place from
    // the rectangle's left edge (those beyond the rectangle at its edges) to put(sub-row within the row
    // that starts at gridRow, place); notes the columns they change.
    template <class Put>
    [[gnu::always_inline]] void stepCrossings(Line* l, int from, int to, int gridRow, Put put) {
        const int64_t d = l->denominator, stepWhole = l->stepWhole, stepPart = l->stepPart;
        int64_t whole, part;
        crossing(l, from, whole, part);
        const int64_t first = whole;
        // Crossings left of the rectangle add all they add to its first column, as one at its left edge
        // does, and those right of it add nothing, as one at its right edge does (into the slots beyond
        // its last column, which are cleared after the row).
        const int64_t lowestAt = int64_t(left_) * 256, highestAt = int64_t(right_) * 256;
        // To the next sub-row's crossing: a whole step and a remainder, and the carry, without a branch
        // (which would go either way at random): all ones where the remainder reached the denominator.
        auto next = [&] {
            whole += stepWhole, part += stepPart;
            const int64_t carry = (d - 1 - part) >> 63;
            whole -= carry, part -= d & carry;
        };
        auto step = [&](auto place) {
            for (int sub = from - gridRow, end = to - gridRow;;) {
                put(sub, place(whole));
                if (++sub == end) break;
                next();
            }
        };
        // The crossings run from the first (which may lie beyond the edge's top end, as the sub-row's
        // centre may lie above it) towards the bottom end, and do not pass it.
        const auto bottomAt = int64_t(l->x2);
        if (std::min(first, bottomAt) >= lowestAt && std::max(first, bottomAt) <= highestAt) {
            step([lowestAt](int64_t x) { return int(x - lowestAt); });
        } else {
            step([lowestAt, highestAt](int64_t x) { return int(std::clamp(x, lowestAt, highestAt) - lowestAt); });
        }
        // The crossings run one way, so the first and last bound them.
        const int64_t lowest = std::min(first, whole), highest = std::max(first, whole);
        // The crossing of the next sub-row, for the row below.
        next();
        l->nextGrid = to, l->nextWhole = whole, l->nextPart = part;
        if (lowest < highestAt) addRange(int(std::max(lowest, lowestAt) >> 8), int(std::min(highest, highestAt) >> 8) + 1);
    }
    // The edge's crossing of sub-row g's centre, whole 1/256ths and remainder: carried on from the row
    // above where that crossed up to this sub-row.
    [[gnu::always_inline]] static void crossing(const Line* l, int g, int64_t& whole, int64_t& part) {
        if (l->nextGrid == g) {
            whole = l->nextWhole, part = l->nextPart;
            return;
        }
        const int64_t d = l->denominator, height = (2 * int64_t(g) + 1) * 128 - kSubRows * int64_t(l->y1),
                      dx = int64_t(l->x2) - int64_t(l->x1);
        if (!l->wide) {
            floorDivide(height * dx, d, whole, part);
        } else {
            const __int128 numerator = __int128(height) * dx;
            __int128 quotient = numerator / d;
            if (numerator % d < 0) --quotient;
            whole = int64_t(quotient), part = int64_t(numerator - quotient * d);
        }
        whole += int64_t(l->x1);
    }
    // Puts the edges in their order across the middle of the row, so that each sub-row's crossings come
    // in order, or nearly.
    static void putInOrder(std::vector<Line*>& active, int row) {
        const double middle = row * 256.0 + 128;
        for (Line* l : active) l->order = l->x(std::clamp(middle, l->y1, l->y2));
        for (size_t i = 1; i < active.size(); ++i) {
            Line* l = active[i];
            size_t j = i;
            for (; j > 0 && active[j - 1]->order > l->order; --j) active[j] = active[j - 1];
            active[j] = l;
        }
    }
    // Converts a row of a path with curves and adds its segments: sampled where an edge starts or ends
    // in it, else stepped whole unless its edges cross in it.
    void convertRow(std::vector<Line*>& active, int row, bool sampled) {
        if (!sampled && wholeRow(active, row)) return;
        if (!sampleRow(active, row)) emit(row, RowKind::Sampled);
    }
    // Where an edge crosses a row's top, from its crossing of the row's first sub-row (whole and part):
    // half a sub-row's step back, as the converter takes it, to the nearest 1/256th.
    [[gnu::always_inline]] static int64_t rowEdge(const Line* l, int64_t whole, int64_t part) {
        // The remainder over twice the denominator, less half the step's remainder, lies above -d and
        // below 3d: it rounds up from d on.
        return whole - l->halfWhole + int64_t(2 * part - l->halfPart >= l->denominator);
    }
    // The edge's ends in the row that starts at sub-row gridRow, and the remainder of its crossing of
    // the next row's first sub-row (whose whole part is e.next).
    [[gnu::always_inline]] static void rowEnds(const Line* l, int gridRow, End& e, int64_t& nextPart) {
        int64_t whole, part;
        crossing(l, gridRow, whole, part);
        // The row above, stepped whole, left where the edge crosses this row's top.
        e.centre = whole, e.top = l->topGrid == gridRow ? l->top : rowEdge(l, whole, part), e.direction = l->direction;
        whole += l->rowWhole, part += l->rowPart;
        // The carry without a branch (which would go either way at random).
        const int64_t carry = (l->denominator - 1 - part) >> 63;
        whole -= carry, part -= l->denominator & carry;
        e.bottom = rowEdge(l, whole, part), e.next = whole, nextPart = part;
    }
    // Carries the edge's crossing of the next row's first sub-row on to that row, and where it crosses
    // that row's top.
    [[gnu::always_inline]] static void carry(Line* l, int gridRow, const End& e, int64_t nextPart) {
        l->nextGrid = gridRow + kSubRows, l->nextWhole = e.next, l->nextPart = nextPart;
        l->topGrid = gridRow + kSubRows, l->top = e.bottom;
    }
    // A row stepped whole, as the converter steps it, and its segments added: each edge from where it
    // crosses the row's top to where it crosses its bottom, the spans between them by the fill rule.
    // False, having changed nothing but the edges' carried crossings, where two edges cross within the
    // row.
    bool wholeRow(const std::vector<Line*>& active, int row) {
        const int gridRow = row * kSubRows;
        const size_t n = active.size();
        if (n == 2) {
            // Two edges (nearly every row of a path that is one ring), worked out in registers.
            End e0, e1;
            int64_t part0, part1;
            rowEnds(active[0], gridRow, e0, part0), rowEnds(active[1], gridRow, e1, part1);
            const bool swapped = e1.centre < e0.centre;
            const End &a = swapped ? e1 : e0, &b = swapped ? e0 : e1;
            if (b.next < a.next) return false;
            if ((evenOdd_ || a.direction + b.direction == 0) && wholePair(row, a, b)) {
                carry(active[0], gridRow, e0, part0), carry(active[1], gridRow, e1, part1);
                return true;
            }
        }
        if (ends_.size() < n) ends_.resize(n * 2);
        End* ends = ends_.data();
        for (size_t i = 0; i < n; ++i) {
            int64_t part;
            rowEnds(active[i], gridRow, ends[i], part);
            carry(active[i], gridRow, ends[i], part);
        }
        // In their order across the row's first sub-row; the edges cross where that differs from their
        // order across the next row's.
        for (size_t i = 1; i < n; ++i) {
            const End e = ends[i];
            size_t j = i;
            for (; j > 0 && ends[j - 1].centre > e.centre; --j) ends[j] = ends[j - 1];
            ends[j] = e;
        }
        for (size_t i = 1; i < n; ++i) {
            if (ends[i].next < ends[i - 1].next) return false;
        }
        if (evenOdd_) {
            for (size_t i = 0; i + 1 < n; i += 2) wholeEdge(ends[i], 1), wholeEdge(ends[i + 1], -1);
        } else {
            int winding = 0;
            for (size_t i = 0; i < n; ++i) {
                const int before = winding;
                winding += ends[i].direction;
                if (before == 0 && winding != 0) {
                    wholeEdge(ends[i], 1);
                } else if (before != 0 && winding == 0) {
                    wholeEdge(ends[i], -1);
                }
            }
        }
        emit(row, RowKind::Whole);
        return true;
    }
    // A row stepped whole with two edges, a starting its span and b ending it, whose pixels lie inside
    // the rectangle, apart (nearly every row of a path that is one ring): each column's level is read
    // out as the edges' pixels are worked out, with the sums that the slots would give, without the
    // slots. False, having added nothing, for other edges.
    bool wholePair(int row, const End& a, const End& b) {
        const int64_t aLeft = std::min(a.top, a.bottom), aRight = std::max(a.top, a.bottom);
        const int64_t bLeft = std::min(b.top, b.bottom), bRight = std::max(b.top, b.bottom);
        const int64_t aLast = aRight >> 8, bFirst = bLeft >> 8, bLast = bRight >> 8;
        if ((aLeft >> 8) < left_ || aLast >= bFirst || bLast >= right_) return false;
        RowWriter writer(*this, row);
        int cover = 0;
        auto readOut = [&](int sign) __attribute__((always_inline)) {
            return [&, sign](int64_t x, int64_t height, int64_t leftArea) __attribute__((always_inline)) {
                cover += int(sign * height * 512);
                writer.column(int(x), int(x) + 1, gridLevel(cover - int(sign * leftArea)));
            };
        };
        edgeCells(aLeft, aRight, right_, readOut(1));
        if (aLast + 1 < bFirst) writer.column(int(aLast) + 1, int(bFirst), gridLevel(cover));
        edgeCells(bLeft, bRight, right_, readOut(-1));
        if (bLast + 1 < right_) writer.column(int(bLast) + 1, right_, gridLevel(cover));
        writer.finish(*this);
        return true;
    }
    // An edge's share of a whole row: its height in each pixel it passes, in sub-rows (an edge that
    // starts a span adds it, sign 1; one that ends a span takes it away, -1), with the area it leaves
    // to its left in the pixel; a pixel's coverage is the heights of the pixels left of it and its own,
    // less that area. Each pixel's height is where the edge crosses its right side, in whole sub-rows
    // rounded down from the edge's left end, less where it crosses its left side.
    void wholeEdge(const End& e, int sign) {
        const int64_t left = std::min(e.top, e.bottom), right = std::max(e.top, e.bottom);
        if ((left >> 8) >= right_) return;
        addRange(int(left >> 8), int(std::min<int64_t>((right >> 8) + 1, right_)));
        edgeCells(left, right, right_, [this, sign](int64_t x, int64_t height, int64_t leftArea) {
            cell(x, sign * height, sign * leftArea);
        });
    }
    // The pixels an edge passes in a row stepped whole, left to right up to the column `limit`, each to
    // put(column, height in sub-rows, area left of the edge in the converter's units), for the edge's
    // ends left and right (whole 1/256ths, in either order down the row).
    template <class Put>
    [[gnu::always_inline]] static void edgeCells(int64_t left, int64_t right, int limit, Put put) {
        const int64_t ix1 = left >> 8, fx1 = left & 255, ix2 = right >> 8, fx2 = right & 255;
        if (ix1 == ix2) {
            put(ix1, kSubRows, (fx1 + fx2) * kSubRows);
            return;
        }
        // The numerators and dx are above zero, and dx is below 2^31 (a path with curves lies within the
        // target, at most 32767 pixels wide): unsigned 32-bit divisions, the quickest.
        const int64_t dx = right - left;
        const auto divisor = uint32_t(dx), first = uint32_t((256 - fx1) * kSubRows), whole = uint32_t(256 * kSubRows);
        int64_t y = first / divisor, remainder = first % divisor;
        put(ix1, y, y * (256 + fx1));
        if (ix1 + 1 < ix2) {
            const int64_t stepY = whole / divisor, stepRemainder = whole % divisor;
            for (int64_t x = ix1 + 1; x < ix2; ++x) {
                int64_t h = stepY;
                remainder += stepRemainder;
                if (remainder >= dx) ++h, remainder -= dx;
                y += h;
                if (x >= limit) return;
                put(x, h, h * 256);
            }
        }
        put(ix2, kSubRows - y, (kSubRows - y) * fx2);
    }
    // Adds a pixel's height (sub-rows) and the area left of the edge in it to the slots: the area
    // counts for the pixel, the height for it and every pixel right of it. Pixels left of the
    // rectangle add their heights to its first column; those right of it add nothing.
    [[gnu::always_inline]] void cell(int64_t x, int64_t height, int64_t leftArea) {
        int32_t* units = units_.data();
        if (x < left_) {
            units[0] += int32_t(height * 512);
            return;
        }
        if (x >= right_) return;
        units[x - left_] += int32_t(height * 512 - leftArea);
        units[x - left_ + 1] += int32_t(leftArea);
    }
    // Adds a crossing that starts a span (sign 1) or ends one (-1).
    [[gnu::always_inline]] static void addCrossing(int32_t* units, int x, int sign) {
        const int i = x >> 8, f = x & 255;
        units[i] += sign * (256 - f);
        units[i + 1] += sign * f;
    }
    // A sampled row whose sub-rows have one crossing of each direction at most: each edge's crossings
    // go straight to its direction's place in their sub-rows, and each sub-row in both (spans) adds the
    // span between its two. Answers whether it added the row's segments itself (see spanPair).
    bool sampledPairs(const std::vector<Line*>& active, int row, uint32_t spans) {
        const int gridRow = row * kSubRows;
        // Each direction's crossings, sub-row by sub-row, and the least and greatest of them.
        Crossings places[2];
        for (Line* l : active) {
            const int from = std::max(l->gridTop, gridRow), to = std::min(l->gridBottom, gridRow + kSubRows);
            if (from >= to) continue;
            Crossings& direction = places[l->direction > 0];
            int* slots = direction.at;
            stepCrossings(l, from, to, gridRow, [slots](int sub, int x) { slots[sub] = x; });
            // An edge's crossings run one way: its first and last bound them.
            direction.bound(slots[from - gridRow]), direction.bound(slots[to - 1 - gridRow]);
        }
        if (spans == 0) return false;
        // Each sub-row's span starts at its left crossing and ends at its right one; the places after
        // the spans' lie far right (see ColumnSums). Where every sub-row has a span and one direction's
        // crossings all lie left of the other's (nearly every sampled row of a path that is one ring),
        // those are the starts and the others the ends.
        Crossings starts, ends;
        int count = 0;
        if (spans == kAllSubRows && places[0].greatest < places[1].least) {
            starts = places[0], ends = places[1], count = kSubRows;
        } else if (spans == kAllSubRows && places[1].greatest < places[0].least) {
            starts = places[1], ends = places[0], count = kSubRows;
        } else {
            for (uint32_t rest = spans; rest != 0; rest &= rest - 1) {
                const int sub = std::countr_zero(rest);
                const int a = places[0].at[sub], b = places[1].at[sub];
                starts.add(count, std::min(a, b)), ends.add(count, std::max(a, b));
                ++count;
            }
        }
        if (spanPair(row, starts, ends, count)) return true;
        int32_t* units = units_.data();
        for (int i = 0; i < count; ++i) addCrossing(units, starts.at[i], 1), addCrossing(units, ends.at[i], -1);
        return false;
    }
    // A sampled row's starts or ends of spans, one a sub-row, and the least and greatest of them.
    struct Crossings {
        static constexpr int kFar = 1 << 30;
        alignas(16) int at[16] = {kFar, kFar, kFar, kFar, kFar, kFar, kFar, kFar,
                                  kFar, kFar, kFar, kFar, kFar, kFar, kFar, kFar};
        int least = INT32_MAX, greatest = INT32_MIN;
        [[gnu::always_inline]] void add(int i, int x) {
            at[i] = x;
            bound(x);
        }
        [[gnu::always_inline]] void bound(int x) { least = std::min(least, x), greatest = std::max(greatest, x); }
    };
    // Every sub-row of a row, bit s for sub-row s.
    static constexpr uint32_t kAllSubRows = (1u << kSubRows) - 1;
    // The sub-rows' spans of a sampled row whose starts all lie in columns left of all their ends, and
    // within the rectangle (nearly every sampled row of a path that is one ring): each column's level is
    // worked out from the crossings in it and added as a segment, without the slots. A start at x adds
    // to column c what a crossing adds to the slots up to c, min(max(256 (c + 1) - x, 0), 256); an end
    // takes the same away. False, having added nothing, for other spans (or starts or ends spread over
    // more than kPairColumns columns).
    bool spanPair(int row, const Crossings& starts, const Crossings& ends, int count) {
        const int aFirst = starts.least >> 8, aLast = starts.greatest >> 8;
        const int bFirst = ends.least >> 8, bLast = ends.greatest >> 8;
        if (aLast >= bFirst || bLast >= right_ - left_ || aLast - aFirst >= kPairColumns || bLast - bFirst >= kPairColumns)
            return false;
        const ColumnSums a(starts.at, aFirst), b(ends.at, bFirst);
        RowWriter writer(*this, row);
        const int full = 256 * count;
        for (int c = aFirst; c <= aLast; ++c) {
            writer.column(left_ + c, left_ + c + 1, gridLevel(2 * a.upTo(c - aFirst)));
        }
        if (aLast + 1 < bFirst) writer.column(left_ + aLast + 1, left_ + bFirst, gridLevel(2 * full));
        for (int c = bFirst; c <= bLast; ++c) {
            writer.column(left_ + c, left_ + c + 1, gridLevel(2 * (full - b.upTo(c - bFirst))));
        }
        writer.finish(*this);
        return true;
    }
    // Columns a sampled row's starts or ends may spread over for spanPair: their places from the first
    // one's left side fit 16 bits.
    static constexpr int kPairColumns = 120;
    // The sums of what up to kSubRows crossings, in columns from `first` on, add to the slots up to a
    // column.
    class ColumnSums {
    public:
        // The sixteen crossings (those far right add nothing), from the column `first` on, 16 bits each
        // (those beyond the 16 bits lie far right).
        ColumnSums(const int (&crossings)[16], int first) {
#if defined(__SSE2__)
            const __m128i base = _mm_set1_epi32(256 * first);
            auto place = [&](int i) {
                return _mm_sub_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(crossings + i)), base);
            };
            low_ = _mm_packs_epi32(place(0), place(4)), high_ = _mm_packs_epi32(place(8), place(12));
#else
            for (int i = 0; i < 16; ++i) places_[i] = int16_t(std::min(crossings[i] - 256 * first, 32767));
#endif
        }
        // Sum of min(max(256 (column + 1) - place, 0), 256), the column from `first`.
        int upTo(int column) const {
            const int limit = 256 * (column + 1);
#if defined(__SSE2__)
            const __m128i l = _mm_set1_epi16(int16_t(limit)), zero = _mm_setzero_si128(), whole = _mm_set1_epi16(256);
            const __m128i s0 = _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(l, low_), zero), whole);
            const __m128i s1 = _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(l, high_), zero), whole);
            __m128i sum = _mm_madd_epi16(_mm_add_epi16(s0, s1), _mm_set1_epi16(1));
            sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
            sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
            return _mm_cvtsi128_si32(sum);
#else
            int sum = 0;
            for (int16_t p : places_) sum += std::clamp(limit - p, 0, 256);
            return sum;
#endif
        }

    private:
#if defined(__SSE2__)
        __m128i low_, high_;
#else
        int16_t places_[16];
#endif
    };
    // Any sampled row: each sub-row's crossings are noted, sorted and gone through by the fill rule.
    void sampledCrossings(const std::vector<Line*>& active, int gridRow) {
        const size_t n = active.size();
        if (crossings_.size() < n * kSubRows) crossings_.resize(n * kSubRows);
        // (Of another type than the crossings, so that the compiler keeps a count in a register while
        // the crossings are stored.)
        size_t counts[kSubRows] = {};
        int* crossings = crossings_.data();
        for (Line* l : active) {
            const int from = std::max(l->gridTop, gridRow), to = std::min(l->gridBottom, gridRow + kSubRows);
            if (from >= to) continue;
            // Each crossing (from the rectangle's left edge) with its direction in its lowest bits (0 down
            // the page, 2 up), so that sorting the numbers sorts the crossings.
            const int direction = l->direction > 0 ? 0 : 2;
            stepCrossings(l, from, to, gridRow, [&](int sub, int x) {
                crossings[size_t(sub) * n + counts[sub]++] = x * 4 + direction;
            });
        }
        int32_t* units = units_.data();
        for (int sub = 0; sub < kSubRows; ++sub) {
            int* subRow = &crossings[size_t(sub) * n];
            const int count = int(counts[sub]);
            // A few crossings, mostly in order already: sorted as they come.
            for (int i = 1; i < count; ++i) {
                int c = subRow[i], j = i;
                for (; j > 0 && subRow[j - 1] > c; --j) subRow[j] = subRow[j - 1];
                subRow[j] = c;
            }
            if (evenOdd_) {
                // Every crossing starts or ends a span by turns; a span that no crossing ends adds nothing.
                for (int i = 0; i + 1 < count; i += 2) addCrossing(units, subRow[i] >> 2, 1), addCrossing(units, subRow[i + 1] >> 2, -1);
                continue;
            }
            int winding = 0, lastStart = 0;
            bool in = false;
            for (int i = 0; i < count; ++i) {
                const int c = subRow[i];
                winding += 1 - (c & 3);
                const bool nowIn = winding != 0;
                if (nowIn != in) {
                    addCrossing(units, c >> 2, nowIn ? 1 : -1);
                    if (nowIn) lastStart = c;
                    in = nowIn;
                }
            }
            if (in) addCrossing(units, lastStart >> 2, -1);
        }
    }

    // Notes the columns an edge changes (columns left of the rectangle count as its first, those right
    // of it are dropped).
    [[gnu::always_inline]] void addRange(int lo, int hi) {
        if (lo >= right_) return;
        lo = std::max(lo, left_);
        ranges_[rangeCount_++] = {lo, std::max(lo, std::min(hi, right_ - 1))};
    }
    // The slot of a column; -1 for a column right of the rectangle.
    int place(int x) const { return x >= right_ ? -1 : std::max(x, left_) - left_; }
    // Adds to a column's change of coverage (a pixel's whole area is 1).
    void add(int x, double delta) {
        if (unsigned(x - left_) < unsigned(right_ - left_)) {
            areas_[size_t(x - left_)] += delta;
            return;
        }
        if (delta == 0) return;
        if (int i = place(x); i >= 0) areas_[size_t(i)] += delta;
    }
    // A piece of an edge within one row, from x0 to x1 (pixels, either order), covering d of the row's
    // height (signed by the edge's direction): the columns it changes, and the area it leaves to its
    // right in each pixel it passes.
    struct Piece {
        double x0, x1, d, floor0, ceil1;
        // The first and last columns it changes.
        int i0, last;
    };
    static Piece piece(double x0, double x1, double d) {
        if (x0 > x1) std::swap(x0, x1);
        double floor0 = floorOf(x0);
        int i0 = int(floor0);
        double ceil1 = ceilOf(x1);
        return {x0, x1, d, floor0, ceil1, i0, std::max(i0 + 1, int(ceil1))};
    }
    // The change of coverage the piece makes in each of its columns, left to right, to add(column, change).
    template <class Add>
    [[gnu::always_inline]] static void spread(const Piece& p, Add add) {
        const double x0 = p.x0, x1 = p.x1, d = p.d, floor0 = p.floor0, ceil1 = p.ceil1;
        const int i0 = p.i0;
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
    void addPiece(double x0, double x1, double d) {
        const Piece p = piece(x0, x1, d);
        addRange(p.i0, p.last);
        spread(p, [this](int x, double delta) { add(x, delta); });
    }
    // The coverage level of a pixel's exact area, which is a winding number's share of the pixel.
    // (A template on the fill rule, so that the loop along a row has no tests of it.)
    template <bool EvenOdd>
    static int level(double sum) {
        const double winding = std::fabs(sum);
        double coverage;
        if constexpr (EvenOdd) {
            // Up to 1 the coverage is the winding itself, as it is for nearly every pixel of a path
            // whose parts do not overlap; beyond, fmod(winding, 2), exactly: halving, flooring
            // (truncating, as the winding is not negative) and the difference lose nothing.
            coverage = winding;
            if (winding > 1) [[unlikely]] {
                coverage = winding - 2 * double(int64_t(winding * 0.5));
                coverage = std::min(coverage, 2 - coverage);
            }
        } else {
            coverage = std::min(winding, 1.0);
        }
        return int(coverage * 255 + 0.5);
    }
    // The coverage level of an area in the converter's units (kGridArea a whole pixel).
    static int gridLevel(int area) { return (std::clamp(area, 0, kGridArea) * 17 + 256) >> 9; }
    // How a row's changes of coverage were added: exact areas (a rectilinear path), sub-row units of
    // sampled sub-rows, or area units of a row stepped whole.
    enum class RowKind { Measured, Sampled, Whole };
    // Reads the row's changes of coverage back over the columns its edges touch, merged into intervals
    // of touching columns.
    void emit(int row, RowKind kind) {
        Range* ranges = ranges_.data();
        const size_t n = rangeCount_;
        for (size_t i = 1; i < n; ++i) {
            Range r = ranges[i];
            size_t j = i;
            for (; j > 0 && ranges[j - 1].lo > r.lo; --j) ranges[j] = ranges[j - 1];
            ranges[j] = r;
        }
        if (kind == RowKind::Measured) {
            auto measured = [&]<bool EvenOdd>() {
                double sum = 0;
                double* slots = areas_.data();
                emitLevels(row, [&](size_t i) {
                    sum += slots[i];
                    slots[i] = 0;
                    return level<EvenOdd>(sum);
                });
            };
            evenOdd_ ? measured.operator()<true>() : measured.operator()<false>();
            return;
        }
        int units = 0;
        int32_t* slots = units_.data();
        // The area in the converter's units: twice the sub-row units of a sampled row.
        const int scale = kind == RowKind::Sampled ? 2 : 1;
        emitLevels(row, [&](size_t i) {
            units += slots[i];
            slots[i] = 0;
            return gridLevel(scale * units);
        });
        // The slots beyond the rectangle's last column, which the row may have changed.
        slots[right_ - left_] = slots[right_ - left_ + 1] = 0;
    }
    // Adds a row's segments to the lists column by column, left to right: a column of a level above
    // zero that touches the open segment and has its level widens it, any other starts a segment (and a
    // run, where it does not touch the last); the open segment is added when the next one starts.
    struct RowWriter {
        int row;
        CoverageRun *runs, *runsFrom;
        CoverageSegment *segmentsStart, *segments;
        // Where the open run's segments begin, and its last segment, not yet added (open while its level
        // is above zero).
        uint32_t first;
        struct {
            int from, to, level;
        } open{0, 0, 0};

        RowWriter(Rasterizer& r, int row) : row(row) {
            // Each column of the rectangle adds one segment and one run at most.
            const auto columns = size_t(r.right_ - r.left_);
            runs = runsFrom = r.runs_->room(columns) + r.runs_->count;
            segmentsStart = r.segments_->room(columns);
            segments = segmentsStart + r.segments_->count;
            first = uint32_t(segments - segmentsStart);
        }
        // Column x, reaching to `to`, with its level.
        [[gnu::always_inline]] void column(int x, int to, int value) {
            if (value <= 0) return;
            if (open.to == x && open.level == value) {
                open.to = to;
                return;
            }
            if (open.level > 0) {
                *segments++ = segment();
                if (open.to != x) {
                    *runs++ = {row, first};
                    first = uint32_t(segments - segmentsStart);
                }
            }
            open = {x, to, value};
        }
        CoverageSegment segment() const { return {uint16_t(open.from), uint16_t(open.to), uint16_t(open.level)}; }
        void finish(Rasterizer& r) {
            if (open.level > 0) {
                *segments++ = segment();
                *runs++ = {row, first};
            }
            r.runs_->count += size_t(runs - runsFrom);
            r.segments_->count = size_t(segments - segmentsStart);
        }
    };
    // Each column up to the last of its interval of touching columns is a segment of its own level
    // (which levelAt answers from the column's slot), the last one reaches to the next interval;
    // touching segments of one level are one.
    template <class LevelAt>
    void emitLevels(int row, LevelAt levelAt) {
        const Range* ranges = ranges_.data();
        const size_t n = rangeCount_;
        RowWriter writer(*this, row);
        for (size_t k = 0; k < n;) {
            const int lo = ranges[k].lo;
            int hi = ranges[k].hi;
            for (++k; k < n && ranges[k].lo <= hi + 1; ++k) hi = std::max(hi, ranges[k].hi);
            const int end = k < n ? ranges[k].lo : right_;
            // Merged intervals do not touch, so the last column reaches one column on at least.
            for (int x = lo; x <= hi; ++x) writer.column(x, x < hi ? x + 1 : end, levelAt(size_t(x - left_)));
        }
        writer.finish(*this);
    }

    bool evenOdd_ = false, exactArea_ = false;
    struct Key {
        int firstRow;
        uint32_t index;
    };
    // The lines as they are made from the edges, with their first rows, and in order of their first rows.
    std::vector<Line> made_;
    std::vector<Key> keys_;
    std::vector<Line*> lines_;
    std::vector<Line*> active_;
    int left_ = 0, right_ = 0;
    // The row's crossings (sub-row by sub-row), the columns its edges change, and one slot per column
    // of the rectangle for the row's changes of coverage (back at zero after each row).
    std::vector<int> crossings_;
    std::vector<Range> ranges_;
    std::vector<End> ends_;
    size_t rangeCount_ = 0;
    std::vector<double> areas_;
    std::vector<int32_t> units_;
    // Where the rows' runs and segments are added.
    Buffer<CoverageRun>* runs_ = nullptr;
    Buffer<CoverageSegment>* segments_ = nullptr;
};

}  // namespace

void addCoverage(const std::vector<Edge>& edges, bool evenOdd, bool exactArea, int left, int top, int right, int bottom,
                 Buffer<CoverageRun>& runs, Buffer<CoverageSegment>& segments) {
    // The rasterizer's own storage serves draw after draw.
    static thread_local Rasterizer rasterizer;
    rasterizer.reset(edges, evenOdd, exactArea);
    rasterizer.spans(left, top, right, bottom, runs, segments);
}
}  // namespace cg_span
