// Images drawn through random clip paths by the span compositor, against Cairo drawing the same: the
// input gives a bitmap's size, the fill rule, whether the bitmap's rows are flipped, whether the picture
// has alpha, the sampling the compositor uses, the turn and the scale of the picture, and the path (moves,
// lines, circles and closes, self-crossing ones included). Each pixel of the two pictures must agree
// within a level inside and outside the clip, and on its edge within twice kCGSpanEdgeTolerance (once for
// each side of the pixel) for each subpath whose outline passes near the pixel (a pixel that Cairo's fill
// covers in part lies on one); paths the compositor cannot paint so are left to Cairo, whose pictures
// then agree exactly.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGSpanCompositor.h"

namespace {

constexpr const char* kSpanClipName = "span_clip";
constexpr int kMostElements = 64;

class SpanInput {
public:
    SpanInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool byte(uint8_t& value) {
        if (at_ >= size_) return false;
        value = data_[at_++];
        return true;
    }
    // A float (4 bytes, little-endian) that is finite and at most `bound` in size.
    bool real(float& value, float bound) {
        if (size_ - at_ < 4) return false;
        uint32_t bits = uint32_t(data_[at_]) | uint32_t(data_[at_ + 1]) << 8 | uint32_t(data_[at_ + 2]) << 16 |
                        uint32_t(data_[at_ + 3]) << 24;
        at_ += 4;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value) && std::fabs(value) <= bound;
    }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

// A picture whose colours change at every pixel, so that any shift of the sampling shows; with alpha,
// its alpha changes too.
CGImageRef picture(int width, int height, bool opaque) {
    cairo_surface_t* surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha = opaque ? 255 : uint32_t(128 + (x * 7 + y * 3) % 128);
            auto channel = [&](int v) { return uint32_t(v % 256) * alpha / 255; };
            row[x] = alpha << 24 | channel(x * 37 + y * 11) << 16 | channel(x * 5 + y * 53) << 8 | channel(x * y);
        }
    }
    cairo_surface_mark_dirty(surface);
    return CGImage::imageWithSurface(surface);
}

struct Element {
    int kind;  // 0 move, 1 line, 2 circle, 3 close
    float x, y, radius;
};

struct Drawing {
    int width, height;
    bool evenOdd, flipped, opaque;
    CGSpanSampling sampling;
    float angle, scale;
    std::vector<Element> path;

    // The path, each subpath closed where asked (as a fill closes it), or only its subpath `only` (from
    // its starting point); answers how many subpaths it has.
    int addPath(const CGContextRef& c, bool closeEach = false, int only = -1) const {
        if (flipped) {
            CGContextTranslateCTM(c, 0, CGFloat(height));
            CGContextScaleCTM(c, 1, -1);
        }
        int subpath = -1;
        bool open = false, inSubpath = false, hasStart = false;
        CGFloat startX = 0, startY = 0;
        auto emits = [&] { return only < 0 || subpath == only; };
        auto close = [&] {
            if (closeEach && open && emits()) CGContextClosePath(c);
            open = false;
        };
        for (const Element& e : path) {
            switch (e.kind) {
                case 0:
                    close();
                    ++subpath, inSubpath = true;
                    startX = e.x, startY = e.y, hasStart = true;
                    if (emits()) CGContextMoveToPoint(c, e.x, e.y);
                    break;
                case 1:
                    // A line after a closed subpath starts the next one at the closed one's start.
                    if (!inSubpath) {
                        ++subpath, inSubpath = true;
                        if (emits() && only >= 0 && hasStart) CGContextMoveToPoint(c, startX, startY);
                    }
                    if (emits()) CGContextAddLineToPoint(c, e.x, e.y);
                    open = true;
                    break;
                case 2:
                    close();
                    ++subpath, inSubpath = false;
                    startX = e.x + e.radius, startY = e.y, hasStart = true;
                    if (emits()) {
                        CGContextMoveToPoint(c, e.x + e.radius, e.y);
                        CGContextAddArc(c, e.x, e.y, e.radius, 0, 2 * std::numbers::pi_v<CGFloat>, 0);
                        CGContextClosePath(c);
                    }
                    break;
                default:
                    if (emits()) CGContextClosePath(c);
                    open = false, inSubpath = false;
                    break;
            }
        }
        close();
        return subpath + 1;
    }
    // The picture through the path, by spans or by Cairo.
    CGImageRef draw(const CGImageRef& image, bool bySpans) const {
        auto c = CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0, nullptr, 0);
        c->setDrawsClippedImagesBySpans(bySpans);
        CGContextSetRGBFillColor(c, 0.2f, 0.4f, 0.6f, 0.7f);
        CGContextFillRect(c, CGRectMake(0, 0, width, height));
        CGContextSetInterpolationQuality(c, kCGInterpolationHigh);
        addPath(c);
        evenOdd ? CGContextEOClip(c) : CGContextClip(c);
        CGContextTranslateCTM(c, width * 0.5f, height * 0.5f);
        CGContextRotateCTM(c, angle);
        CGContextScaleCTM(c, scale, scale);
        CGContextTranslateCTM(c, -width * 0.5f, -height * 0.5f);
        CGContextDrawImage(c, CGRectMake(0, 0, width, height), image);
        return CGBitmapContextCreateImage(c);
    }
    // For each pixel, how many of the subpaths' outlines pass within a pixel and a half of it: its edge,
    // where even a sliver too thin for a level of coverage is drawn. The rest lie wholly inside or
    // outside the path.
    std::vector<int> edges() const {
        std::vector<int> counts(size_t(width) * size_t(height));
        // addPath answers how many subpaths there are, known once the first is drawn.
        int subpaths = 1;
        for (int k = 0; k < subpaths; ++k) {
            auto c = CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0, nullptr, 0);
            CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
            CGContextSetLineWidth(c, 3);
            subpaths = addPath(c, true, k);
            CGContextStrokePath(c);
            const CGImageRef stroke = CGBitmapContextCreateImage(c);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) counts[size_t(y) * size_t(width) + size_t(x)] += (stroke->pixelAt(size_t(x), size_t(y)) & 0xFF) != 0;
            }
        }
        return counts;
    }
    // The path filled: a pixel it covers only in part lies on its edge too (the stroke leaves out a
    // subpath smaller than Cairo's precision, such as a disc a tenth of a pixel across).
    CGImageRef fill() const {
        auto c = CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0, nullptr, 0);
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        addPath(c);
        evenOdd ? CGContextEOFillPath(c) : CGContextFillPath(c);
        return CGBitmapContextCreateImage(c);
    }
};

bool read(SpanInput& in, Drawing& d) {
    uint8_t w, h, flags;
    if (!in.byte(w) || !in.byte(h) || !in.byte(flags)) return false;
    d.width = 8 + w % 121, d.height = 8 + h % 121;
    d.evenOdd = flags & 1, d.flipped = flags & 2, d.opaque = flags & 4;
    d.sampling = CGSpanSampling((flags >> 3) % 3);
    if (!in.real(d.angle, 8) || !in.real(d.scale, 8) || std::fabs(d.scale) < 0.125f) return false;
    const float bound = 4.0f * float(std::max(d.width, d.height));
    uint8_t kind;
    while (int(d.path.size()) < kMostElements && in.byte(kind)) {
        Element e{kind % 4, 0, 0, 0};
        if (e.kind < 3 && (!in.real(e.x, bound) || !in.real(e.y, bound))) return false;
        if (e.kind == 2 && (!in.real(e.radius, bound) || !(e.radius > 0))) return false;
        d.path.push_back(e);
    }
    return !d.path.empty();
}

std::string hex(uint32_t pixel) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", pixel);
    return text;
}

}  // namespace

int fuzzSpanClip(const uint8_t* data, size_t size) {
    SpanInput in(data, size);
    Drawing d{};
    if (!read(in, d)) return 0;
    const CGImageRef image = picture(d.width, d.height, d.opaque);
    const CGSpanSampling before = CGSpanSamplingInUse();
    CGSpanUseSampling(d.sampling);
    const CGImageRef spans = d.draw(image, true);
    CGSpanUseSampling(before);
    const CGImageRef cairo = d.draw(image, false), fill = d.fill();
    const std::vector<int> edges = d.edges();
    // Each outline passing near a pixel may move its coverage by the edge tolerance at each of the
    // pixel's two sides; a pixel the fill covers in part lies on at least one outline.
    auto tolerance = [&](int x, int y) {
        const uint32_t covered = fill->pixelAt(size_t(x), size_t(y)) & 0xFF;
        const int outlines = std::max(edges[size_t(y) * size_t(d.width) + size_t(x)], covered != 0 && covered != 0xFF ? 1 : 0);
        return outlines ? outlines * 2 * kCGSpanEdgeTolerance : 1;
    };
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const uint32_t a = spans->pixelAt(size_t(x), size_t(y)), b = cairo->pixelAt(size_t(x), size_t(y));
            int difference = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                difference = std::max(difference, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            }
            const int allowed = tolerance(x, y);
            FUZZ_CHECK(difference <= allowed, kSpanClipName,
                       "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") of " + std::to_string(d.width) +
                           " x " + std::to_string(d.height) + " lies " + std::to_string(difference) +
 " levels from Cairo's, beyond " + std::to_string(allowed) + " (" + hex(a) + " by spans, " +
                           hex(b) + " by Cairo)");
        }
    }
    return 0;
}
