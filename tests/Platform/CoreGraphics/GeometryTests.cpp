/*
 * Checks the rectangle, affine transform, text conversion and path functions against values worked
 * out by hand. It covers edges, insets, intersections, unions, containment and rounding of
 * rectangles; the application, inversion, rotation and concatenation order of transforms; the text
 * forms of points, sizes, rectangles, insets and transforms and how they are read back, including
 * text that cannot be read; and arcs added to paths. Each test builds its own values, so no state
 * passes between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIGeometry.h"

// r spans x from 10 to 110 and y from 20 to 70, so its middle x is 10 + 100 / 2 = 60 and its
// maximum y is 20 + 50 = 70.
TEST(CGGeometry, RectangleFunctions) {
    CGRect r = CGRectMake(10, 20, 100, 50);
    EXPECT_EQ(CGRectGetMidX(r), 60);
    EXPECT_EQ(CGRectGetMaxY(r), 70);
    // Negative sizes are standardised before edges are read.
    CGRect flipped = CGRectMake(110, 70, -100, -50);
    // Standardised, flipped starts at 110 - 100 = 10 and 70 - 50 = 20 with size (100, 50), which
    // is r exactly.
    EXPECT_EQ(CGRectGetMinX(flipped), 10);
    EXPECT_TRUE(CGRectEqualToRect(flipped, r));

    // Each side moves in: x 10 + 5 = 15, y 20 + 10 = 30, width 100 - 2 * 5 = 90, height 50 - 2 *
    // 10 = 30.
    EXPECT_EQ(CGRectInset(r, 5, 10), CGRectMake(15, 30, 90, 30));
    // Taking 60 from both sides would need 120 of a width of only 100, so the result is null
    // rather than a negative size.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(r, 60, 0)));
    // x 10..110 overlaps 50..150 in 50..110, and y 20..70 overlaps 0..30 in 20..30, which gives
    // (50, 20, 60, 10).
    EXPECT_EQ(CGRectIntersection(r, CGRectMake(50, 0, 100, 30)), CGRectMake(50, 20, 60, 10));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(r, CGRectMake(500, 0, 1, 1))));
    EXPECT_TRUE(CGRectIntersectsRect(r, CGRectMake(100, 60, 20, 20)));
    EXPECT_FALSE(CGRectIntersectsRect(r, CGRectMake(110, 20, 10, 10)));  // only touching
    // The union spans x 0..110 and y 0..70.
    EXPECT_EQ(CGRectUnion(r, CGRectMake(0, 0, 1, 1)), CGRectMake(0, 0, 110, 70));
    EXPECT_EQ(CGRectUnion(CGRectNull, r), r);
    EXPECT_TRUE(CGRectContainsPoint(r, CGPointMake(10, 20)));
    EXPECT_FALSE(CGRectContainsPoint(r, CGPointMake(110, 20)));  // the maximum edge is outside
    EXPECT_TRUE(CGRectContainsRect(r, CGRectMake(20, 30, 10, 10)));
    // The edges round outward, so 0.5..1.5 becomes 0..2 on each axis.
    EXPECT_EQ(CGRectIntegral(CGRectMake(0.5f, 0.5f, 1, 1)), CGRectMake(0, 0, 2, 2));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(0, 0, 0, 5)));
}

TEST(CGGeometry, AffineTransforms) {
    // (1, 1) is first moved to (2, 2) and then scaled to (2 * 2, 2 * 3) = (4, 6).
    auto t = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 3), 1, 1);  // translate, then scale
    EXPECT_EQ(CGPointApplyAffineTransform(CGPointMake(1, 1), t), CGPointMake(4, 6));
    auto inverse = CGAffineTransformInvert(t);
    CGPoint back = CGPointApplyAffineTransform(CGPointMake(4, 6), inverse);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
    auto rotation = CGAffineTransformMakeRotation(std::numbers::pi_v<float> / 2);
    CGPoint turned = CGPointApplyAffineTransform(CGPointMake(1, 0), rotation);
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, 1, 1e-6);
    // The corners of the 2 by 1 rectangle turn to (0, 0), (0, 2), (-1, 2) and (-1, 0), whose
    // bounds start at x -1 and are 1 wide and 2 high.
    CGRect box = CGRectApplyAffineTransform(CGRectMake(0, 0, 2, 1), rotation);
    EXPECT_NEAR(box.origin.x, -1, 1e-6);
    EXPECT_NEAR(box.size.width, 1, 1e-6);
    EXPECT_NEAR(box.size.height, 2, 1e-6);
    // Concatenation applies the first transform first.
    auto both = CGAffineTransformConcat(CGAffineTransformMakeTranslation(1, 0), CGAffineTransformMakeScale(10, 10));
    // The origin is moved to (1, 0) first and then scaled by 10 to (10, 0).
    EXPECT_EQ(CGPointApplyAffineTransform(CGPointZero, both), CGPointMake(10, 0));
}

TEST(UIGeometry, TextsRoundTrip) {
    EXPECT_EQ(NSStringFromCGRect(CGRectMake(0, 0, 320, 50.5f))->utf8(), "{{0, 0}, {320, 50.5}}");
    EXPECT_EQ(NSStringFromCGPoint(CGPointMake(-1, 2))->utf8(), "{-1, 2}");
    EXPECT_EQ(NSStringFromCGAffineTransform(CGAffineTransformMakeScale(2, 2))->utf8(), "[2, 0, 0, 2, 0, 0]");
    EXPECT_EQ(CGRectFromString(ns("{{1, 2}, {3, 4}}")), CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(CGPointFromString(ns("{ 10 , 20 }")), CGPointMake(10, 20));
    EXPECT_EQ(CGSizeFromString(ns("{320, 50}")), CGSizeMake(320, 50));
    // Text that is not a size gives the zero size, and a null string gives the zero point.
    EXPECT_EQ(CGSizeFromString(ns("nonsense")), CGSizeZero);
    EXPECT_EQ(CGPointFromString(nullptr), CGPointZero);
    EXPECT_EQ(UIEdgeInsetsFromString(ns("{2, 0, -2, 0}")), UIEdgeInsetsMake(2, 0, -2, 0));
    EXPECT_EQ(CGAffineTransformFromString(ns("[1, 0, 0, 1, 5, 6]")), CGAffineTransformMakeTranslation(5, 6));
    auto value = valueWithUIEdgeInsets(UIEdgeInsetsMake(1, 2, 3, 4));
    EXPECT_EQ(value->get<UIEdgeInsets>(), UIEdgeInsetsMake(1, 2, 3, 4));
    EXPECT_EQ(value->description()->utf8(), "UIEdgeInsets: {1, 2, 3, 4}");
}

TEST(CGPath, ArcsAndArcToPoint) {
    auto path = CGPathCreateMutable();
    // A quarter circle from (10, 0) to (0, 10) around the origin, with increasing angles.
    CGPathAddArc(path, nullptr, 0, 0, 10, 0, std::numbers::pi_v<float> / 2, false);
    EXPECT_NEAR(CGPathGetCurrentPoint(path).x, 0, 1e-4);
    EXPECT_NEAR(CGPathGetCurrentPoint(path).y, 10, 1e-4);
    ASSERT_EQ(path->elements().size(), 2u);  // move, one cubic
    EXPECT_EQ(path->elements()[1].type, kCGPathElementAddCurveToPoint);

    // Rounding the corner (100, 0) between a horizontal and a vertical edge: a line to the first tangent
    // point (90, 0), then an arc ending at (100, 10).
    auto corner = CGPathCreateMutable();
    CGPathMoveToPoint(corner, nullptr, 0, 0);
    // A radius-10 arc tangent to both edges touches the horizontal one at (90, 0) and the vertical
    // one at (100, 10).
    CGPathAddArcToPoint(corner, nullptr, 100, 0, 100, 100, 10);
    ASSERT_GE(corner->elements().size(), 3u);
    EXPECT_EQ(corner->elements()[1].type, kCGPathElementAddLineToPoint);
    EXPECT_NEAR(corner->elements()[1].points[0].x, 90, 1e-4);
    EXPECT_NEAR(CGPathGetCurrentPoint(corner).x, 100, 1e-4);
    EXPECT_NEAR(CGPathGetCurrentPoint(corner).y, 10, 1e-4);

    auto circle = CGPathCreateWithEllipseInRect(CGRectMake(0, 0, 20, 20), nullptr);
    EXPECT_TRUE(CGPathContainsPoint(circle, nullptr, CGPointMake(10, 10), false));
    // (1, 1) lies about 12.7 from the centre (10, 10), outside the radius of 10.
    EXPECT_FALSE(CGPathContainsPoint(circle, nullptr, CGPointMake(1, 1), false));
    CGRect box = CGPathGetPathBoundingBox(circle);
    EXPECT_NEAR(box.size.width, 20, 0.1);
    EXPECT_TRUE(CGPathEqualToPath(circle, CGPathCreateCopy(circle)));
}
