#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

#include "Platform/CoreGraphics/CGSpanCompositor.h"
#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/Foundation/Foundation.h"

namespace {
constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kClear = 0x00000000;

uint32_t pixel(const CGContextRef& c, size_t x, size_t y) { return CGBitmapContextCreateImage(c)->pixelAt(x, y); }

// An image of width x height pixels with rectangles (of the y-up bitmap) filled in colours 0xRRGGBBAA.
CGImageRef paintedBitmap(size_t width, size_t height, std::initializer_list<std::pair<CGRect, uint32_t>> fills) {
    auto context = CGBitmapContextCreate(nullptr, width, height, 8, 0, nullptr, 0);
    for (const auto& [rect, colour] : fills) {
        CGContextSetRGBFillColor(context, CGFloat(colour >> 24) / 255, CGFloat((colour >> 16) & 0xFF) / 255,
                                 CGFloat((colour >> 8) & 0xFF) / 255, CGFloat(colour & 0xFF) / 255);
        CGContextFillRect(context, rect);
    }
    return CGBitmapContextCreateImage(context);
}

// The reference for images drawn through a clip: Cairo paints the image over the whole bitmap itself,
// through the context's clip and transform, as the context does where it does not paint by spans.
void paintByCairo(const CGContextRef& c, const CGImageRef& image) {
    cairo_t* cr = c->cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, 0, double(c->height()));
    cairo_scale(cr, double(c->width()) / double(image->width()), -double(c->height()) / double(image->height()));
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, double(image->width()), double(image->height()));
    cairo_clip(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}
}  // namespace

TEST(CGContext, BitmapContextFillsStrokesAndClips) {
    auto c = CGBitmapContextCreate(nullptr, 40, 40, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedFirst);
    ASSERT_TRUE(c);
    // The bitmap context's origin is at the bottom left: a rectangle at y 0..10 fills the bottom rows.
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 40, 10));
    EXPECT_EQ(pixel(c, 5, 35), kRed);
    EXPECT_EQ(pixel(c, 5, 5), kClear);

    // A clip limits later drawing; restoring the state lifts it.
    CGContextSaveGState(c);
    CGContextClipToRect(c, CGRectMake(0, 20, 20, 20));
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
    CGContextRestoreGState(c);
    EXPECT_EQ(pixel(c, 5, 5), kBlue);
    EXPECT_EQ(pixel(c, 35, 5), kClear);
    EXPECT_EQ(pixel(c, 35, 35), kRed);

    CGContextClearRect(c, CGRectMake(0, 0, 40, 40));
    EXPECT_EQ(pixel(c, 5, 35), kClear);

    // A stroked circle of width 4 around (20, 20), radius 10: the ring is coloured, the centre is not.
    CGContextSetStrokeColorWithColor(c, CGColorCreateGenericRGB(0, 0, 1, 1));
    CGContextSetLineWidth(c, 4);
    CGContextAddArc(c, 20, 20, 10, 0, 2 * std::numbers::pi_v<float>, 1);
    CGContextStrokePath(c);
    EXPECT_EQ(pixel(c, 30, 20), kBlue);
    EXPECT_EQ(pixel(c, 20, 20), kClear);
    EXPECT_TRUE(CGContextIsPathEmpty(c));
}

TEST(CGContext, DrawImageIsUprightInBitmapContexts) {
    // A 2 x 2 source whose top row is red and bottom row blue.
    auto image = paintedBitmap(2, 2, {{CGRectMake(0, 0, 2, 1), kBlue}, {CGRectMake(0, 1, 2, 1), kRed}});
    EXPECT_EQ(image->pixelAt(0, 0), kRed);
    EXPECT_EQ(image->pixelAt(0, 1), kBlue);

    auto c = CGBitmapContextCreate(nullptr, 20, 20, 8, 0, nullptr, 0);
    CGContextSetInterpolationQuality(c, kCGInterpolationNone);
    CGContextDrawImage(c, CGRectMake(0, 0, 20, 20), image);
    EXPECT_EQ(pixel(c, 10, 2), kRed);
    EXPECT_EQ(pixel(c, 10, 18), kBlue);

    auto png = image->PNGRepresentation();
    auto decoded = CGImage::imageWithData(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelAt(1, 0), kRed);
    auto jpeg = CGImage::imageWithData(image->JPEGRepresentation(1.0));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width(), 2u);
    EXPECT_FALSE(CGImage::imageWithData(NSData::dataWithBytes("not an image", 12)));
}

TEST(CGContext, RecordingContextLogsOperationsWithTheirState) {
    auto c = CGContext::recordingContext(CGSizeMake(25, 25));
    CGContextSetLineWidth(c, 4);
    CGContextSetStrokeColorWithColor(c, CGColorCreateGenericGray(1, 1));
    CGContextSetFillColorWithColor(c, CGColorCreateGenericRGB(1, 0, 0, 1));
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, 10, 0);
    CGContextDrawPath(c, kCGPathFillStroke);
    CGContextSetLineCap(c, kCGLineCapRound);
    CGContextStrokeRectWithWidth(c, CGRectMake(1, 1, 2, 2), 2);

    const auto& ops = c->operations();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].name, "fillPath");
    EXPECT_EQ(ops[1].name, "strokePath");
    EXPECT_EQ(ops[1].path, "M 0 0 L 10 0");
    EXPECT_EQ(ops[1].lineWidth, 4);
    EXPECT_TRUE(ops[1].strokeColor->isEqual(CGColorCreateGenericGray(1, 1)));
    EXPECT_TRUE(ops[0].fillColor->isEqual(CGColorCreateGenericRGB(1, 0, 0, 1)));
    EXPECT_EQ(ops[2].lineWidth, 2);
    EXPECT_EQ(ops[2].lineCap, kCGLineCapRound);
    EXPECT_EQ(ops[2].path, "M 1 1 L 3 1 L 3 3 L 1 3 Z");
}

TEST(CGContext, BitmapLayoutsReadBackInTheirByteOrder) {
    struct Case {
        uint32_t info;
        uint8_t bytes[4];
    } cases[] = {
        {kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big, {0xFF, 0x66, 0x33, 0xFF}},  // R G B A
        {kCGImageAlphaPremultipliedFirst, {0xFF, 0xFF, 0x66, 0x33}},                            // A R G B
        {kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, {0x33, 0x66, 0xFF, 0xFF}},
        {kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Little, {0xFF, 0x33, 0x66, 0xFF}},
    };
    for (const Case& c : cases) {
        auto context = CGBitmapContextCreate(nullptr, 3, 2, 8, 12, CGColorSpaceCreateDeviceRGB(), c.info);
        ASSERT_TRUE(context);
        CGContextSetRGBFillColor(context, 1, 0.4f, 0.2f, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 1, 1));  // the bottom row's first pixel
        const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
        EXPECT_EQ(CGBitmapContextGetBytesPerRow(context), 12u);
        EXPECT_EQ(CGBitmapContextGetBitmapInfo(context), c.info);
        EXPECT_EQ(std::vector<uint8_t>(bytes + 12, bytes + 16), std::vector<uint8_t>(c.bytes, c.bytes + 4)) << c.info;
        EXPECT_EQ(bytes[0], 0);  // the top row is untouched
    }

    // A caller's buffer: the context starts from its pixels and writes its drawing back.
    std::vector<uint8_t> buffer(4 * 4 * 2, 0);
    buffer[0] = 0x00, buffer[1] = 0x00, buffer[2] = 0xFF, buffer[3] = 0xFF;  // top left: opaque blue
    auto context = CGBitmapContextCreate(buffer.data(), 4, 2, 8, 16, nullptr,
                                         kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    EXPECT_EQ(CGBitmapContextCreateImage(context)->pixelAt(0, 0), kBlue);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(3, 1, 1, 1));  // top right
    CGContextFlush(context);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 12, buffer.begin() + 16), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
}

TEST(CGContext, RadialGradientsExtendOnlyWhereAsked) {
    const CGFloat components[] = {0, 0, 1, 1, 0, 1, 0, 1};  // blue to green
    auto gradient = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components, nullptr, 2);
    struct Case {
        uint32_t options;
        uint32_t centre, ring, outside;  // inside the start circle, between the circles, beyond the end
    } cases[] = {
        {0, kClear, 0, kClear},
        {kCGGradientDrawsBeforeStartLocation, kBlue, 0, kClear},
        {kCGGradientDrawsAfterEndLocation, kClear, 0, 0x00FF00FF},
        {kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation, kBlue, 0, 0x00FF00FF},
    };
    for (const Case& c : cases) {
        auto context = CGBitmapContextCreate(nullptr, 60, 60, 8, 0, nullptr, 0);
        CGContextDrawRadialGradient(context, gradient, CGPointMake(30, 30), 8, CGPointMake(30, 30), 20, c.options);
        EXPECT_EQ(pixel(context, 30, 30), c.centre) << c.options;
        EXPECT_EQ(pixel(context, 57, 57), c.outside) << c.options;
        EXPECT_EQ(pixel(context, 44, 30) >> 24, 0u);  // no red anywhere
        EXPECT_EQ(pixel(context, 44, 30) & 0xFF, 0xFFu) << c.options;  // the ring is always painted
    }
}

namespace {
// A cell 4 wide whose left half is green, counting how often it is drawn.
void drawHalfGreenCell(void* info, const CGContextRef& context) {
    ++*static_cast<int*>(info);
    CGContextSetRGBFillColor(context, 0, 1, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 2, 4));
}
}  // namespace

TEST(CGContext, PatternStrokesDrawANewCellForEachStroke) {
    int cells = 0;
    CGPatternCallbacks callbacks;
    callbacks.drawPattern = drawHalfGreenCell;
    auto pattern = CGPatternCreate(&cells, CGRectMake(0, 0, 4, 4), CGAffineTransformIdentity, 4, 4,
                                   kCGPatternTilingConstantSpacing, true, &callbacks);
    auto context = CGBitmapContextCreate(nullptr, 16, 16, 8, 0, nullptr, 0);
    CGContextSetStrokeColorSpace(context, CGColorSpaceCreatePattern(nullptr));
    const CGFloat alpha[] = {1};
    CGContextSetStrokePattern(context, pattern, alpha);
    CGContextSetLineWidth(context, 8);
    for (int stroke = 0; stroke < 2; ++stroke) {
        CGContextMoveToPoint(context, 0, 8);
        CGContextAddLineToPoint(context, 16, 8);
        CGContextStrokePath(context);
    }
    EXPECT_EQ(cells, 2);
    EXPECT_EQ(pixel(context, 1, 8), 0x00FF00FFu);
    EXPECT_EQ(pixel(context, 3, 8), kClear);
    EXPECT_EQ(pixel(context, 13, 8), 0x00FF00FFu);
    EXPECT_EQ(pixel(context, 1, 1), kClear);  // outside the line
}

namespace {
// The pixel under a point of a y-up bitmap context 40 pixels high.
uint32_t under(const CGContextRef& c, CGFloat x, CGFloat y) {
    return pixel(c, size_t(x), size_t(39 - std::floor(y)));
}
}  // namespace

TEST(CGContext, ImagesDrawWithTheirInterpolationAndAlpha) {
    // Two pixels, red then blue, stretched over 20 x 10.
    auto image = paintedBitmap(2, 1, {{CGRectMake(0, 0, 1, 1), kRed}, {CGRectMake(1, 0, 1, 1), kBlue}});
    struct Case {
        CGInterpolationQuality quality;
        CGFloat alpha;
        bool blended;  // the pixels beside the middle mix the two colours
    } cases[] = {
        {kCGInterpolationLow, 1, false},
        {kCGInterpolationHigh, 1, true},
        {kCGInterpolationLow, 0.5f, false},
    };
    for (const Case& c : cases) {
        auto context = CGBitmapContextCreate(nullptr, 20, 10, 8, 0, nullptr, 0);
        CGContextSetInterpolationQuality(context, c.quality);
        CGContextSetAlpha(context, c.alpha);
        CGContextDrawImage(context, CGRectMake(0, 0, 20, 10), image);
        uint32_t left = pixel(context, 9, 5), right = pixel(context, 10, 5);
        EXPECT_NEAR(double(left & 0xFF), 255 * c.alpha, 1) << c.quality;
        if (c.blended) {
            EXPECT_GT(left & 0xFF00, 0x2000u);
            EXPECT_GT(right >> 24, 0x20u);
        } else {
            EXPECT_EQ(left & 0xFFFFFF00, 0xFF000000u) << c.quality;
            EXPECT_EQ(right & 0xFFFFFF00, 0x0000FF00u) << c.quality;
        }
        EXPECT_EQ(pixel(context, 0, 0) & 0xFFFFFF00, 0xFF000000u);
    }
}

TEST(CGContext, PathsFillAndClipUnderShearsRotationsAndCurves) {
    constexpr CGFloat pi = std::numbers::pi_v<CGFloat>;
    struct Case {
        const char* what;
        std::function<void(const CGContextRef&)> draw;
        std::vector<CGPoint> inside, outside;  // points of the y-up context
    } cases[] = {
        {"a clip to a circle",
         [](const CGContextRef& c) {
             CGContextAddArc(c, 20, 20, 10, 0, 2 * pi, 0);
             CGContextClip(c);
             CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
         },
         {{20, 20}, {28, 20}},
         {{2, 2}, {20, 32}, {28, 28}}},
        {"a vertical shear",
         [](const CGContextRef& c) {
             CGContextConcatCTM(c, CGAffineTransformMake(1, 0.5f, 0, 1, 0, 0));
             CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
         },
         {{9.5f, 12}, {0.5f, 5}},
         {{9.5f, 2}, {0.5f, 12}}},
        {"a quarter turn",
         [](const CGContextRef& c) {
             CGContextTranslateCTM(c, 30, 0);
             CGContextRotateCTM(c, pi / 2);
             CGContextFillRect(c, CGRectMake(0, 0, 20, 5));
         },
         {{27, 10}, {29, 19}},
         {{22, 10}, {27, 25}}},
        {"a quadratic curve",
         [](const CGContextRef& c) {
             CGContextMoveToPoint(c, 0, 0);
             CGContextAddQuadCurveToPoint(c, 20, 40, 40, 0);
             CGContextClosePath(c);
             CGContextFillPath(c);
         },
         {{20, 18}, {5, 2}},
         {{20, 22}, {5, 12}}},
    };
    for (const Case& c : cases) {
        auto context = CGBitmapContextCreate(nullptr, 40, 40, 8, 0, nullptr, 0);
        CGContextSetRGBFillColor(context, 0, 0, 1, 1);
        c.draw(context);
        for (CGPoint p : c.inside) EXPECT_EQ(under(context, p.x, p.y), kBlue) << c.what << " at " << p.x << "," << p.y;
        for (CGPoint p : c.outside) EXPECT_EQ(under(context, p.x, p.y), kClear) << c.what << " at " << p.x << "," << p.y;
    }

    // The bounding box of a path holds its control points; the path's own box only the curve.
    auto arch = CGPathCreateMutable();
    CGPathMoveToPoint(arch, nullptr, 0, 0);
    CGPathAddQuadCurveToPoint(arch, nullptr, 20, 40, 40, 0);
    EXPECT_EQ(CGPathGetBoundingBox(arch), CGRectMake(0, 0, 40, 40));
    CGRect curve = CGPathGetPathBoundingBox(arch);
    EXPECT_NEAR(curve.size.height, 20, 0.01);
    EXPECT_NEAR(curve.size.width, 40, 0.01);
}

TEST(CGContext, ImagesInRectanglesAreWholePixelsOfTheImage) {
    // 4 x 3 pixels: a red column, a green row and a blue corner make the parts tell apart.
    auto image = paintedBitmap(4, 3, {{CGRectMake(1, 0, 1, 3), kRed}, {CGRectMake(0, 1, 4, 1), 0x00FF00FF},
                                      {CGRectMake(3, 0, 1, 1), kBlue}});
    struct Case {
        CGRect rect;
        size_t width, height;
        size_t fromX, fromY;  // the image's pixel at the part's top left
    } cases[] = {
        {CGRectMake(1, 1, 2, 2), 2, 2, 1, 1},
        {CGRectMake(1.5f, 0.5f, 1, 1), 2, 2, 1, 0},  // widened to whole pixels
        {CGRectMake(3, 2, 5, 5), 1, 1, 3, 2},        // cut to the image
    };
    for (const Case& c : cases) {
        auto part = CGImageCreateWithImageInRect(image, c.rect);
        ASSERT_TRUE(part);
        EXPECT_EQ(CGImageGetWidth(part), c.width);
        EXPECT_EQ(CGImageGetHeight(part), c.height);
        EXPECT_EQ(part->pixelAt(0, 0), image->pixelAt(c.fromX, c.fromY));
    }
    EXPECT_FALSE(CGImageCreateWithImageInRect(image, CGRectMake(10, 10, 2, 2)));
}

TEST(CGContext, AnImageDrawnThroughAClipPathIsPaintedAsCairoPaintsIt) {
    // A picture whose colours change at every pixel, so that any shift of the sampling shows.
    auto source = CGBitmapContextCreate(nullptr, 80, 60, 8, 0, nullptr, 0);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            CGContextSetRGBFillColor(source, CGFloat((x * 37 + y * 11) % 256) / 255, CGFloat((x * 5 + y * 53) % 256) / 255,
                                     CGFloat((x * y) % 256) / 255, 1);
            CGContextFillRect(source, CGRectMake(x, y, 1, 1));
        }
    }
    CGImageRef drawn = CGBitmapContextCreateImage(source);
    // The same picture without alpha, its unused bytes zero, as decoded photographs come.
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 80, 60);
    cairo_surface_flush(drawn->surface());
    for (int y = 0; y < 60; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(drawn->surface()) +
                                                             y * cairo_image_surface_get_stride(drawn->surface()));
        auto* to = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(rgb) + y * cairo_image_surface_get_stride(rgb));
        for (int x = 0; x < 80; ++x) to[x] = from[x] & 0x00FFFFFF;
    }
    cairo_surface_mark_dirty(rgb);
    CGImageRef opaque = CGImage::imageWithSurface(rgb);
    constexpr CGFloat turn = 2 * std::numbers::pi_v<CGFloat>;
    // The clips the distortions draw through (about the picture's centre): rings, the picture less a
    // circle, and square rings.
    auto ring = [&](const CGContextRef& c, CGFloat outer, CGFloat inner) {
        CGContextAddArc(c, 40, 30, outer, 0, turn, 0);
        if (inner <= 0) return;
        CGContextClosePath(c);
        CGContextMoveToPoint(c, 40 + inner, 30);
        CGContextAddArc(c, 40, 30, inner, 0, turn, 0);
    };
    auto squares = [&](const CGContextRef& c, CGFloat outer, CGFloat inner) {
        CGContextAddRect(c, CGRectMake(40 - outer, 30 - outer, 2 * outer, 2 * outer));
        CGContextAddRect(c, CGRectMake(40 - inner, 30 - inner, 2 * inner, 2 * inner));
    };
    auto polygon = [&](const CGContextRef& c, std::initializer_list<CGPoint> points) {
        CGContextMoveToPoint(c, points.begin()->x, points.begin()->y);
        for (auto p = points.begin() + 1; p != points.end(); ++p) CGContextAddLineToPoint(c, p->x, p->y);
        CGContextClosePath(c);
    };
    struct Case {
        const char* name;
        std::function<void(const CGContextRef&)> clip;
        CGFloat angle, scale;
        bool rectangleFirst;  // a rectangle of whole pixels clipped before the path
        bool winding = false;  // the clip by the nonzero winding rule, not the even-odd one
        bool leftToCairo = false;  // a draw that Cairo paints, not the spans
    } cases[] = {
        {"turned ring", [&](auto& c) { ring(c, 25, 10.3f); }, 0.3f, 1, false},
        {"enlarged ring", [&](auto& c) { ring(c, 25, 20.6f); }, 0, 1.7f, false},
        {"picture less a circle", [&](auto& c) { CGContextAddRect(c, CGRectMake(0, 0, 80, 60)); ring(c, 23.5f, 0); }, 0, 1, false},
        {"square ring", [&](auto& c) { squares(c, 25, 21.3f); }, 0, 0.9f, false},
        {"shrunk square ring", [&](auto& c) { squares(c, 17.2f, 12.1f); }, 0, 0.6f, false},
        {"square ring shrunk to a quarter", [&](auto& c) { squares(c, 7, 3.7f); }, 0, 0.25f, false},
        {"circle within a rectangle", [&](auto& c) { ring(c, 28, 0); }, 0.1f, 1.2f, true, false, true},
        // Past the rectangle's top and bottom only, where Cairo makes no vertices.
        {"circle between a rectangle's sides", [&](auto& c) { ring(c, 24, 0); }, 0.1f, 1.2f, true},
        // Cairo cuts the ring at the rectangle's sides, which makes vertices there.
        {"ring beyond a rectangle's sides", [&](auto& c) { ring(c, 38, 29.4f); }, 0.2f, 1.8f, true, false, true},
        // Both circles run one way: the whole disc, with rows of two edges and of four.
        {"ring by the winding rule", [&](auto& c) { ring(c, 25, 10.3f); }, 0.3f, 1, false, true},
        // Polygons other than rectangles are left to Cairo. Long, nearly level edges running down the page
        // and up it: most of their rows hold no vertex, and each of their pixels holds a part of an edge.
        {"nearly level edges", [&](auto& c) { polygon(c, {{2, 10.3f}, {78, 13.7f}, {78, 50}, {2, 50}}); }, 0, 1, false,
         false, true},
        {"nearly level edges up the page", [&](auto& c) { polygon(c, {{2, 40.55f}, {78, 20.2f}, {78, 55}, {2, 55}}); },
         0, 1, false, false, true},
        {"nearly level diamond", [&](auto& c) { polygon(c, {{2, 30.5f}, {40, 20.25f}, {78, 30.5f}, {40, 58.1f}}); }, 0, 1,
         false, true, true},
        // In the bitmap's rows (which run down from its top): a nearly level edge that starts just below
        // a row's top, and one that ends there, meeting another edge that it crosses at the centre of the
        // next row's first fifteenth.
        {"nearly level edge from a row's top",
         [&](auto& c) { polygon(c, {{4, 20.0026f}, {78, 15.4f}, {70, 2}, {6, 4}}); }, 0, 1, false, false, true},
        {"nearly level edges meeting at a row's top",
         [&](auto& c) { polygon(c, {{2, 39.5f}, {76, 38.9f}, {47.088f, 14.9711f}, {25, 16.8f}}); }, 0, 1, false, false,
         true},
        // A disc reaching past the bitmap's top, enlarged, whose samples Cairo may take otherwise.
        {"enlarged disc past the top", [&](auto& c) { CGContextAddArc(c, 40, 52, 12, 0, turn, 0); }, 0, 1.7f, false, false,
         true},
        // A polygon that crosses itself, by both rules, is left to Cairo.
        {"crossed edges", [&](auto& c) { polygon(c, {{4, 9.3f}, {76, 52.1f}, {70, 5.6f}, {9, 54.2f}, {40, 2.7f}}); }, 0, 1,
         false, false, true},
        {"crossed edges by the winding rule",
         [&](auto& c) { polygon(c, {{4, 9.3f}, {76, 52.1f}, {70, 5.6f}, {9, 54.2f}, {40, 2.7f}}); }, 0, 1, false, true,
         true},
        // An edge whose end lies on another (a T).
        {"an end on another edge", [&](auto& c) { polygon(c, {{4, 4}, {76, 30}, {4, 56}, {40, 17}, {10, 8}}); }, 0, 1,
         false, false, true},
        // Two edges meeting at a narrow angle, a quarter of a pixel apart at the far end: a sliver, each
        // of whose pixels both edges cross.
        {"sliver", [&](auto& c) { polygon(c, {{70, 40}, {10.25f, 20}, {10, 20}}); }, 0, 1, false, false, true},
        // Slanted edges ending on the bitmap's left side.
        {"slanted edges onto the left side", [&](auto& c) { polygon(c, {{60, 47}, {20, 44.2f}, {0, 31.6f}, {0, 8.2f}}); }, 0,
         1, false, true, true},
        // Rectangles that overlap with their left sides in one column of pixels: part of such a pixel lies
        // in both (winding 2), part in neither.
        {"overlapping rectangles",
         [&](auto& c) {
             CGContextAddRect(c, CGRectMake(10.3f, 10.2f, 30.2f, 29.9f));
             CGContextAddRect(c, CGRectMake(10.7f, 20.6f, 39.5f, 29.8f));
         },
         0, 1, false, true, true},
        {"overlapping rectangles by the even-odd rule",
         [&](auto& c) {
             CGContextAddRect(c, CGRectMake(10.3f, 10.2f, 30.2f, 29.9f));
             CGContextAddRect(c, CGRectMake(10.7f, 20.6f, 39.5f, 29.8f));
         },
         0, 1, false, false, true},
    };
    // Each clip with the picture and with its copy without alpha.
    std::vector<std::pair<const Case*, CGImageRef>> runs;
    for (const CGImageRef& picture : {drawn, opaque}) {
        for (const Case& k : cases) runs.emplace_back(&k, picture);
    }
    for (const auto& run : runs) {
        const Case& k = *run.first;
        const CGImageRef& image = run.second;
        auto prepare = [&](const CGContextRef& c) {
            CGContextSetInterpolationQuality(c, kCGInterpolationHigh);
            if (k.rectangleFirst) CGContextClipToRect(c, CGRectMake(5, 5, 60, 45));
        };
        auto transform = [&](const CGContextRef& c) {
            CGContextTranslateCTM(c, 40, 30);
            CGContextRotateCTM(c, k.angle);
            CGContextScaleCTM(c, k.scale, k.scale);
            CGContextTranslateCTM(c, -40, -30);
        };
        auto draw = [&](bool byCairo) {
            auto c = CGBitmapContextCreate(nullptr, 80, 60, 8, 0, nullptr, 0);
            c->setDrawsClippedImagesBySpans(true);
            CGContextSetRGBFillColor(c, 0.2f, 0.4f, 0.6f, 0.7f);
            CGContextFillRect(c, CGRectMake(0, 0, 80, 60));
            prepare(c);
            k.clip(c);
            k.winding ? CGContextClip(c) : CGContextEOClip(c);
            transform(c);
            if (!byCairo) {
                CGContextDrawImage(c, CGRectMake(0, 0, 80, 60), image);
                return CGBitmapContextCreateImage(c);
            }
            paintByCairo(c, image);
            return CGBitmapContextCreateImage(c);
        };
        // The draw qualifies for painting by spans, or is left to Cairo.
        {
            auto c = CGBitmapContextCreate(nullptr, 80, 60, 8, 0, nullptr, 0);
            k.clip(c);
            CGSpanClip clip{c->currentPath()->elements(), !k.winding, 0, 0, 80, 60};
            // The rectangle in the rows of the bitmap, which run down from its top.
            if (k.rectangleFirst) clip.left = 5, clip.top = 10, clip.right = 65, clip.bottom = 55;
            CGContextBeginPath(c);
            transform(c);
            CGContextTranslateCTM(c, 0, 60);  // the image's rows from the top, as the draw maps them
            CGContextScaleCTM(c, 1, -1);
            CGAffineTransform m = CGAffineTransformInvert(CGContextGetCTM(c));
            EXPECT_EQ(CGSpanCompositeImage(c->surface(), clip, image->surface(), {m.a, m.b, m.c, m.d, m.tx, m.ty}),
                      !k.leftToCairo)
                << k.name;
        }
        // Cairo's own coverage of the clip tells the pixels inside it, outside it and on its edge.
        auto coverage = CGBitmapContextCreate(nullptr, 80, 60, 8, 0, nullptr, 0);
        prepare(coverage);
        CGContextSetRGBFillColor(coverage, 1, 1, 1, 1);
        k.clip(coverage);
        k.winding ? CGContextFillPath(coverage) : CGContextEOFillPath(coverage);
        CGImageRef mask = CGBitmapContextCreateImage(coverage);
        // A pixel is wholly inside (or outside) the clip when it and its neighbours are.
        auto onEdge = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    size_t nx = size_t(std::clamp(x + dx, 0, 79)), ny = size_t(std::clamp(y + dy, 0, 59));
                    uint32_t level = mask->pixelAt(nx, ny) & 0xFF;
                    if (level != (mask->pixelAt(size_t(x), size_t(y)) & 0xFF) || (level != 0 && level != 255)) return true;
                }
            }
            return false;
        };
        CGImageRef spans = draw(false), cairo = draw(true);
        int inside = 0, edge = 0, edgePixels = 0, edgePixelsOff = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) {
                uint32_t a = spans->pixelAt(size_t(x), size_t(y)), b = cairo->pixelAt(size_t(x), size_t(y));
                const bool onTheEdge = onEdge(x, y);
                int difference = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    difference = std::max(difference, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                }
                int& worst = onTheEdge ? edge : inside;
                worst = std::max(worst, difference);
                edgePixels += onTheEdge, edgePixelsOff += onTheEdge && difference > 2;
            }
        }
        // The same colours inside the clip and outside; the antialiased edge may differ a little (Cairo's
        // scan converter is followed, not copied bit for bit), and nearly all of it by 2 levels at most.
        const char* kind = image == opaque ? " (no alpha)" : "";
        EXPECT_LE(inside, 1) << k.name << kind;
        EXPECT_LE(edge, kCGSpanEdgeTolerance) << k.name << kind;
        EXPECT_LE(edgePixelsOff * 50, edgePixels) << k.name << kind;
    }
}

TEST(CGContext, OnlyContextsThatAskPaintClippedImagesBySpansAndTheSwitchLeavesThemToCairo) {
    CGImageRef picture = paintedBitmap(80, 60, {{CGRectMake(0, 0, 80, 60), 0x336699FF}, {CGRectMake(10, 5, 30, 30), kBlue},
                                                {CGRectMake(35, 20, 30, 25), 0xFF000080}});
    constexpr CGFloat turn = 2 * std::numbers::pi_v<CGFloat>;
    // A turned ring of the picture, by the context or by Cairo itself.
    auto draw = [&](bool asksForSpans, bool byCairo) {
        auto c = CGBitmapContextCreate(nullptr, 80, 60, 8, 0, nullptr, 0);
        c->setDrawsClippedImagesBySpans(asksForSpans);
        CGContextSetInterpolationQuality(c, kCGInterpolationHigh);
        CGContextAddArc(c, 40, 30, 25.3f, 0, turn, 0);
        CGContextClosePath(c);
        CGContextMoveToPoint(c, 40 + 10.6f, 30);
        CGContextAddArc(c, 40, 30, 10.6f, 0, turn, 0);
        CGContextEOClip(c);
        CGContextTranslateCTM(c, 40, 30);
        CGContextRotateCTM(c, 0.3f);
        CGContextTranslateCTM(c, -40, -30);
        byCairo ? paintByCairo(c, picture) : CGContextDrawImage(c, CGRectMake(0, 0, 80, 60), picture);
        return CGBitmapContextCreateImage(c);
    };
    auto differing = [](const CGImageRef& a, const CGImageRef& b) {
        int count = 0;
        for (size_t y = 0; y < 60; ++y) {
            for (size_t x = 0; x < 80; ++x) count += a->pixelAt(x, y) != b->pixelAt(x, y);
        }
        return count;
    };
    const CGImageRef cairo = draw(false, true);
    EXPECT_EQ(differing(draw(false, false), cairo), 0) << "a context that does not ask";
    EXPECT_GT(differing(draw(true, false), cairo), 0) << "the spans follow Cairo's edges closely, not bit for bit";
    for (const char* off : {"off", "0"}) {
        ASSERT_EQ(setenv("KESTREL_SPAN_COMPOSITOR", off, 1), 0);
        EXPECT_FALSE(CGSpanCompositorEnabled());
        EXPECT_EQ(differing(draw(true, false), cairo), 0) << "switched " << off;
    }
    unsetenv("KESTREL_SPAN_COMPOSITOR");
    EXPECT_TRUE(CGSpanCompositorEnabled());
}

TEST(CGContext, AClipEdgeSlantingFromItsLeftmostPointIsPaintedWithinTheClip) {
    // The lower edge leaves the leftmost point (just right of a pixel's left side, low in a sub-row of
    // Cairo's scan converter) slanting right, so that its crossing of that sub-row's centre lies above
    // the point, and left of the pixel. The right side bulges (polygons are left to Cairo).
    CGImageRef picture = paintedBitmap(80, 60, {{CGRectMake(0, 0, 80, 60), kBlue}});
    auto target = CGBitmapContextCreate(nullptr, 80, 60, 8, 0, nullptr, 0);
    CGSpanClip clip{{{kCGPathElementMoveToPoint, {{10.02, 29.46}}},
                     {kCGPathElementAddLineToPoint, {{70, 9.46}}},
                     {kCGPathElementAddQuadCurveToPoint, {{74, 24.46}, {70, 39.46}}},
                     {kCGPathElementCloseSubpath, {}}},
                    true, 0, 0, 80, 60};
    ASSERT_TRUE(CGSpanCompositeImage(target->surface(), clip, picture->surface(), {1, 0, 0, 1, 0, 0}));
    for (size_t y = 0; y < 60; ++y) {
        for (size_t x = 0; x < 10; ++x) ASSERT_EQ(pixel(target, x, y), kClear) << x << ", " << y;
    }
    EXPECT_EQ(pixel(target, 60, 30), kBlue);
}

TEST(CGContext, KeptClippedDrawsPaintAsDrawnOneByOne) {
    // Turned, overlapping rings of a picture, then a fill over part of them, two more rings and two
    // discs side by side: a context that keeps its clipped draws must paint each pixel as one that paints
    // at once. Without alpha, what a later draw covers wholly is left out of the earlier ones (the rings
    // and discs hide one, two or three stretches of a row), which must change nothing either.
    CGImageRef withAlpha = paintedBitmap(70, 50, {{CGRectMake(0, 0, 70, 50), 0x40C08080}, {CGRectMake(10, 5, 30, 30), kBlue},
                                                  {CGRectMake(35, 20, 30, 25), 0xFF000080}});
    cairo_surface_t* opaque = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 70, 50);
    cairo_t* cr = cairo_create(opaque);
    cairo_set_source_surface(cr, withAlpha->surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    CGImageRef withoutAlpha = CGImage::imageWithSurface(opaque);
    ASSERT_EQ(CGImageGetAlphaInfo(withoutAlpha), kCGImageAlphaNoneSkipFirst);
    constexpr CGFloat turn = 2 * std::numbers::pi_v<CGFloat>;
    for (CGImageRef picture : {withAlpha, withoutAlpha}) {
        auto draw = [&](bool keeps) {
            auto c = CGBitmapContextCreate(nullptr, 70, 50, 8, 0, nullptr, 0);
            c->setDrawsClippedImagesBySpans(true);
            c->setKeepsClippedImageDraws(keeps);
            CGContextSetInterpolationQuality(c, kCGInterpolationHigh);
            auto turned = [&](CGFloat angle) {
                CGContextTranslateCTM(c, 35, 25);
                CGContextRotateCTM(c, angle);
                CGContextTranslateCTM(c, -35, -25);
                CGContextDrawImage(c, CGRectMake(0, 0, 70, 50), picture);
                CGContextRestoreGState(c);
            };
            // The first ring is not turned (its samples are the picture's own pixels).
            auto ring = [&](int i) {
                CGContextSaveGState(c);
                CGContextAddArc(c, 35, 25, 24 - 2.5f * CGFloat(i), 0, turn, 0);
                CGContextClosePath(c);
                CGContextMoveToPoint(c, 35 + 14 - 2.5f * CGFloat(i), 25);
                CGContextAddArc(c, 35, 25, 14 - 2.5f * CGFloat(i), 0, turn, 0);
                CGContextEOClip(c);
                turned(0.2f * CGFloat(i));
            };
            auto disc = [&](CGFloat x, CGFloat angle) {
                CGContextSaveGState(c);
                CGContextAddArc(c, x, 25, 9, 0, turn, 0);
                CGContextClip(c);
                turned(angle);
            };
            for (int i = 0; i < 4; ++i) ring(i);
            CGContextSetRGBFillColor(c, 0, 1, 0, 0.5f);
            CGContextFillRect(c, CGRectMake(20, 0, 15, 50));
            for (int i = 4; i < 6; ++i) ring(i);
            disc(22.5f, 0.3f);
            disc(47.5f, -0.3f);
            return CGBitmapContextCreateImage(c);
        };
        CGImageRef kept = draw(true), painted = draw(false);
        int differing = 0;
        for (size_t y = 0; y < 50; ++y) {
            for (size_t x = 0; x < 70; ++x) differing += kept->pixelAt(x, y) != painted->pixelAt(x, y);
        }
        EXPECT_EQ(differing, 0) << (picture == withAlpha ? "with alpha" : "without alpha");
        EXPECT_NE(painted->pixelAt(27, 25), 0u);
    }
}
