#include "Platform/CoreGraphics/CGSpanCompositor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {
// How far a flattened curve may stray from the curve, in pixels.
constexpr double kFlatness = 0.05;
// How far outside the image a point of the path may lie and still count as inside (rounding).
constexpr double kImageSlack = 0.01;
// How many rows ahead the pixels are fetched.
constexpr int kAhead = 4;

struct Point {
    double x, y;
};

// A change of the winding sum from a column on, in one row.
struct Cell {
    int x;
    float delta;
};

// The path as closed polygons of line segments.
void flatten(const std::vector<CGPathElement>& path, std::vector<std::vector<Point>>& polygons) {
    Point current{0, 0};
    auto startPolygon = [&](Point p) {
        polygons.emplace_back();
        polygons.back().push_back(p);
    };
    auto lineTo = [&](Point p) {
        if (polygons.empty()) startPolygon(current);
        polygons.back().push_back(p);
        current = p;
    };
    auto cubicTo = [&](Point p1, Point p2, Point p3) {
        Point p0 = current;
        double d1 = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
        double d2 = std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
        // The chord of a piece 1/n long strays at most 6 max(d) / (8 n^2) from the curve.
        int n = std::clamp(int(std::ceil(std::sqrt(6 * std::max(d1, d2) / (8 * kFlatness)))), 1, 1000);
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, u = 1 - t;
            double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            lineTo({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        }
    };
    for (const auto& e : path) {
        Point p0{e.points[0].x, e.points[0].y}, p1{e.points[1].x, e.points[1].y}, p2{e.points[2].x, e.points[2].y};
        switch (e.type) {
            case kCGPathElementMoveToPoint:
                startPolygon(p0);
                current = p0;
                break;
            case kCGPathElementAddLineToPoint: lineTo(p0); break;
            case kCGPathElementAddQuadCurveToPoint:
                cubicTo({current.x + 2.0 / 3 * (p0.x - current.x), current.y + 2.0 / 3 * (p0.y - current.y)},
                        {p1.x + 2.0 / 3 * (p0.x - p1.x), p1.y + 2.0 / 3 * (p0.y - p1.y)}, p1);
                break;
            case kCGPathElementAddCurveToPoint: cubicTo(p0, p1, p2); break;
            case kCGPathElementCloseSubpath:
                if (!polygons.empty()) {
                    current = polygons.back().front();
                    startPolygon(current);
                }
                break;
        }
    }
}

// The rows of cells that the path's edges leave: each edge adds, in every row it crosses, the area it
// leaves to its right in each pixel it passes, so that a row's running sum from the left is the signed
// coverage of each pixel.
class Rasterizer {
public:
    // The rows' cells live on from one draw to the next on each thread, keeping their room.
    Rasterizer(int left, int top, int right, int bottom)
        : left_(left), top_(top), right_(right), bottom_(bottom), rows_(spareRows()) {
        if (rows_.size() < size_t(bottom - top)) rows_.resize(size_t(bottom - top));
        for (size_t r = 0; r < size_t(bottom - top); ++r) rows_[r].clear();
    }

    void addLine(Point p0, Point p1) {
        if (p0.y == p1.y) return;
        float direction = 1;
        if (p0.y > p1.y) {
            std::swap(p0, p1);
            direction = -1;
        }
        double slope = (p1.x - p0.x) / (p1.y - p0.y);
        int firstRow = std::max(top_, int(std::floor(p0.y))), endRow = std::min(bottom_, int(std::ceil(p1.y)));
        for (int row = firstRow; row < endRow; ++row) {
            double ya = std::max<double>(row, p0.y), yb = std::min<double>(row + 1, p1.y);
            double dy = yb - ya;
            if (dy <= 0) continue;
            double xa = p0.x + (ya - p0.y) * slope, xb = p0.x + (yb - p0.y) * slope;
            addPiece(rows_[size_t(row - top_)], std::min(xa, xb), std::max(xa, xb), direction * dy);
        }
    }

    // Calls span(y, x0, x1, coverage) for each run of pixels of one coverage above zero.
    template <class Span>
    void spans(bool evenOdd, Span&& span) {
        for (size_t r = 0; r < size_t(bottom_ - top_); ++r) {
            auto& cells = rows_[r];
            if (cells.empty()) continue;
            std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
            double sum = 0;
            for (size_t i = 0; i < cells.size();) {
                int x = cells[i].x;
                while (i < cells.size() && cells[i].x == x) sum += cells[i++].delta;
                int end = i < cells.size() ? cells[i].x : right_;
                double winding = std::fabs(sum), coverage = winding;
                if (evenOdd) {
                    coverage = std::fmod(winding, 2.0);
                    if (coverage > 1) coverage = 2 - coverage;
                } else {
                    coverage = std::min(1.0, winding);
                }
                auto level = int(coverage * 255 + 0.5);
                if (level > 0 && end > x) span(top_ + int(r), x, end, level);
            }
        }
    }

private:
    static std::vector<std::vector<Cell>>& spareRows() {
        thread_local std::vector<std::vector<Cell>> rows;
        return rows;
    }
    void add(std::vector<Cell>& cells, int x, double delta) {
        if (x >= right_ || delta == 0) return;
        cells.push_back({std::max(x, left_), float(delta)});
    }
    // A piece of an edge within one row, from x0 to x1 (x0 <= x1), covering d of the row's height
    // (signed by the edge's direction).
    void addPiece(std::vector<Cell>& cells, double x0, double x1, double d) {
        double floor0 = std::floor(x0);
        int i0 = int(floor0);
        double ceil1 = std::ceil(x1);
        if (ceil1 <= floor0 + 1) {
            // Within one pixel: the part of d left of the edge's middle stays in the pixel.
            double middle = 0.5 * (x0 + x1) - floor0;
            add(cells, i0, d * (1 - middle));
            add(cells, i0 + 1, d * middle);
            return;
        }
        // Across several pixels: the area right of the edge grows linearly, then quadratically at its ends.
        double s = 1 / (x1 - x0);
        double f0 = x0 - floor0, a0 = 0.5 * s * (1 - f0) * (1 - f0);
        int i1 = int(ceil1);
        double f1 = x1 - ceil1 + 1, am = 0.5 * s * f1 * f1;
        add(cells, i0, d * a0);
        if (i1 == i0 + 2) {
            add(cells, i0 + 1, d * (1 - a0 - am));
        } else {
            double a1 = s * (1.5 - f0);
            add(cells, i0 + 1, d * (a1 - a0));
            for (int x = i0 + 2; x < i1 - 1; ++x) add(cells, x, d * s);
            double a2 = a1 + double(i1 - i0 - 3) * s;
            add(cells, i1 - 1, d * (1 - a2 - am));
        }
        add(cells, i1, d * am);
    }

    int left_, top_, right_, bottom_;
    std::vector<std::vector<Cell>>& rows_;
};

inline uint32_t mulByte(uint32_t value, uint32_t factor) {
    uint32_t t = value * factor + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Bilinear interpolation of four premultiplied pixels with 7-bit weights, as pixman does it.
inline uint32_t interpolate(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) {
    uint32_t wx = uint32_t(distx) << 1, wy = uint32_t(disty) << 1;
    uint32_t wbr = wx * wy, wtr = wx * (256 - wy), wbl = (256 - wx) * wy, wtl = (256 - wx) * (256 - wy);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint64_t sum = uint64_t((tl >> shift) & 0xFF) * wtl + uint64_t((tr >> shift) & 0xFF) * wtr +
                       uint64_t((bl >> shift) & 0xFF) * wbl + uint64_t((br >> shift) & 0xFF) * wbr;
        result |= uint32_t(sum >> 16) << shift;
    }
    return result;
}

// Premultiplied over, the source first multiplied by the mask.
inline uint32_t over(uint32_t source, uint32_t destination, uint32_t mask) {
    if (mask != 255) {
        uint32_t masked = 0;
        for (int shift = 0; shift < 32; shift += 8) masked |= mulByte((source >> shift) & 0xFF, mask) << shift;
        source = masked;
    }
    uint32_t inverse = 255 - (source >> 24);
    if (inverse == 0) return source;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t channel = ((source >> shift) & 0xFF) + mulByte((destination >> shift) & 0xFF, inverse);
        result |= std::min<uint32_t>(channel, 255) << shift;
    }
    return result;
}
}  // namespace

bool CGSpanCompositeImage(cairo_surface_t* target, const CGSpanClip& clip, cairo_surface_t* image,
                          const std::array<double, 6>& m, double alpha) {
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_format_t format = cairo_image_surface_get_format(image);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    // A rotation (or reflection) with one scale, no smaller than where Cairo's good filter stops being
    // bilinear.
    double xx = m[0], yx = m[1], xy = m[2], yy = m[3];
    double scaleX = std::hypot(xx, yx), scaleY = std::hypot(xy, yy);
    if (!(scaleX >= 0.76) || std::fabs(scaleX - scaleY) > 1e-6 * scaleX || std::fabs(xx * xy + yx * yy) > 1e-6 * scaleX * scaleY)
        return false;
    double det = xx * yy - yx * xy;
    // Device to image.
    double ixx = yy / det, iyx = -yx / det, ixy = -xy / det, iyy = xx / det;
    double ix0 = -(ixx * m[4] + ixy * m[5]), iy0 = -(iyx * m[4] + iyy * m[5]);

    int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    int targetWidth = cairo_image_surface_get_width(target), targetHeight = cairo_image_surface_get_height(target);
    if (width <= 0 || height <= 0) return false;
    std::vector<std::vector<Point>> polygons;
    flatten(clip.path, polygons);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& polygon : polygons) {
        for (const Point& p : polygon) {
            // Inside the image, where Cairo's clip to the image's rectangle changes nothing.
            double u = ixx * p.x + ixy * p.y + ix0, v = iyx * p.x + iyy * p.y + iy0;
            if (u < -kImageSlack || v < -kImageSlack || u > width + kImageSlack || v > height + kImageSlack) return false;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    int left = std::max({clip.left, 0, int(std::floor(std::max(minX, -1.0)))});
    int top = std::max({clip.top, 0, int(std::floor(std::max(minY, -1.0)))});
    int right = std::min({clip.right, targetWidth, int(std::ceil(std::min(maxX, 1e6))) + 1});
    int bottom = std::min({clip.bottom, targetHeight, int(std::ceil(std::min(maxY, 1e6))) + 1});
    if (left >= right || top >= bottom) return true;

    Rasterizer rasterizer(left, top, right, bottom);
    for (const auto& polygon : polygons) {
        for (size_t i = 0; i < polygon.size(); ++i) rasterizer.addLine(polygon[i], polygon[(i + 1) % polygon.size()]);
    }

    cairo_surface_flush(target);
    cairo_surface_flush(image);
    auto* targetData = cairo_image_surface_get_data(target);
    int targetStride = cairo_image_surface_get_stride(target);
    const auto* imageData = cairo_image_surface_get_data(image);
    int imageStride = cairo_image_surface_get_stride(image);
    uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
    auto fade = uint32_t(int(std::clamp(alpha, 0.0, 1.0) * 65535 + 0.5) >> 8);
    auto pixelAt = [&](int x, int y) {
        x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
        return reinterpret_cast<const uint32_t*>(imageData + ptrdiff_t(y) * imageStride)[x] | opaque;
    };
    const auto stepU = std::llround(ixx * 65536), stepV = std::llround(iyx * 65536);
    rasterizer.spans(clip.evenOdd, [&](int y, int x0, int x1, int level) {
        uint32_t mask = mulByte(uint32_t(level), fade);
        if (mask == 0) return;
        auto* row = reinterpret_cast<uint32_t*>(targetData + ptrdiff_t(y) * targetStride);
        // The rows of a thin ring lie far apart in memory: fetch the pixels a few rows on ahead.
        if (y + kAhead < targetHeight) {
            const auto* ahead = targetData + ptrdiff_t(y + kAhead) * targetStride;
            for (int x = x0; x < x1; x += 16) __builtin_prefetch(ahead + ptrdiff_t(x) * 4, 1);
            double ax = x0 + 0.5, ay = y + kAhead + 0.5;
            int su = std::clamp(int(ixx * ax + ixy * ay + ix0), 0, width - 1);
            int sv = std::clamp(int(iyx * ax + iyy * ay + iy0), 0, height - 2);
            __builtin_prefetch(imageData + ptrdiff_t(sv) * imageStride + ptrdiff_t(su) * 4);
            __builtin_prefetch(imageData + ptrdiff_t(sv + 1) * imageStride + ptrdiff_t(su) * 4);
        }
        // The pixels' centres in the image, less half a pixel: the top left of the four samples, stepped
        // along the row in pixman's 16.16 fixed point, whose top 7 fraction bits weigh the samples.
        double cx = x0 + 0.5, cy = y + 0.5;
        auto fu = std::llround((ixx * cx + ixy * cy + ix0 - 0.5) * 65536), fv = std::llround((iyx * cx + iyy * cy + iy0 - 0.5) * 65536);
        for (int x = x0; x < x1; ++x, fu += stepU, fv += stepV) {
            int sx = int(fu >> 16), sy = int(fv >> 16);
            int distx = int((fu >> 9) & 0x7F), disty = int((fv >> 9) & 0x7F);
            uint32_t sample = interpolate(pixelAt(sx, sy), pixelAt(sx + 1, sy), pixelAt(sx, sy + 1),
                                          pixelAt(sx + 1, sy + 1), distx, disty);
            row[x] = over(sample, row[x], mask);
        }
    });
    cairo_surface_mark_dirty_rectangle(target, left, top, right - left, bottom - top);
    return true;
}
