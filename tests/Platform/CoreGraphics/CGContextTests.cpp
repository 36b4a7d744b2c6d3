#include <gtest/gtest.h>

#include <numbers>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/Foundation/Foundation.h"

namespace {
constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kClear = 0x00000000;

uint32_t pixel(const CGContextRef& c, size_t x, size_t y) { return CGBitmapContextCreateImage(c)->pixelAt(x, y); }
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
    auto source = CGBitmapContextCreate(nullptr, 2, 2, 8, 0, nullptr, 0);
    CGContextSetRGBFillColor(source, 0, 0, 1, 1);
    CGContextFillRect(source, CGRectMake(0, 0, 2, 1));
    CGContextSetRGBFillColor(source, 1, 0, 0, 1);
    CGContextFillRect(source, CGRectMake(0, 1, 2, 1));
    auto image = CGBitmapContextCreateImage(source);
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
