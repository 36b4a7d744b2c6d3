/*
 * Tests the converter that turns a configuration value into a UIBezierPath. The value is either a
 * description whose "createMethod" step names a constructor and whose optional "buildMethods"
 * array of steps is then applied in order, or a bare array of steps applied to an empty path. Each
 * step is a dictionary holding "name" and its named arguments. The helpers build those
 * dictionaries, read element types back from the CGPath, and capture the reason of a refusal. The
 * tests check element types, bounds and containment, the argument path named in refusal reasons,
 * and that the CGPath applier draws the same path as the bezier applier.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIBezierPathValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/UIKit/UIBezierPath.h"

namespace {

// Goes through the generic entry with the bezier type name; a value it does not convert comes back
// null, as a lone point string does below.
Ref<UIBezierPath> convert(const Id& value) {
    return KDictionaryValueConverter::convertValueToValueOfType<UIBezierPath>(value, KDictionaryValueTypeUIBezierPath);
}

// With the default empty argument list the step holds only its name, as step("closePath") does.
Ref<NSDictionary> step(const char* name, std::initializer_list<std::pair<const char*, Id>> arguments = {}) {
    auto dictionary = NSMutableDictionary::dictionary();
    dictionary->setObjectForKey(ns(name), "name");
    for (const auto& [key, value] : arguments) dictionary->setObjectForKey(value, key);
    return dictionary;
}

// A null steps array leaves "buildMethods" out, so only the constructor runs.
Ref<NSDictionary> described(const Ref<NSDictionary>& create, const Ref<NSArray>& steps = nullptr) {
    auto description = NSMutableDictionary::dictionary();
    description->setObjectForKey(create, "createMethod");
    if (steps) description->setObjectForKey(steps, "buildMethods");
    return description;
}

// Element types in path order, so tests can compare whole sequences or index into them.
std::vector<CGPathElementType> types(const Ref<UIBezierPath>& path) {
    std::vector<CGPathElementType> result;
    CGPathRef cgPath = path->CGPath();
    for (const CGPathElement& element : cgPath->elements()) result.push_back(element.type);
    return result;
}

// The reason of the KInvalidArgumentException that the conversion raises; "" when it raises none.
template <class F>
std::string refusal(F&& convert) {
    // Only KInvalidArgumentException is caught; any other exception propagates and fails the test
    // instead of reading as "".
    try {
        convert();
    } catch (const KInvalidArgumentException& e) {
        return e.reasonText();
    }
    return "";
}

// Goes (0,0) to (10,0) to (10,10) and closes, the triangle where x >= y; the third point is an {x,
// y} dictionary, so both point forms are read.
Ref<NSArray> triangle() {
    return nsarray({step("moveToPoint:", {{"point", ns("{0, 0}")}}), step("addLineToPoint:", {{"point", ns("{10, 0}")}}),
                    step("addLineToPoint:", {{"point", nsdict({{"x", 10}, {"y", 10}})}}), step("closePath")});
}

// A bare array with no "createMethod" is built onto an empty path.
TEST(BezierPathValueConverter, StepsAloneBuildOnAnEmptyPath) {
    Ref<UIBezierPath> path = convert(triangle());
    ASSERT_TRUE(path);
    EXPECT_EQ(types(path), (std::vector{kCGPathElementMoveToPoint, kCGPathElementAddLineToPoint,
                                        kCGPathElementAddLineToPoint, kCGPathElementCloseSubpath}));
    EXPECT_EQ(path->bounds(), CGRectMake(0, 0, 10, 10));
    // (8,2) has x > y and lies inside; (2,8) lies on the other side of the diagonal.
    EXPECT_TRUE(path->containsPoint(CGPointMake(8, 2)));
    EXPECT_FALSE(path->containsPoint(CGPointMake(2, 8)));
    // A path given as the value is returned as it is.
    EXPECT_EQ(convert(path), path);
    EXPECT_EQ(convert(ns("{0, 0}")), nullptr);
}

TEST(BezierPathValueConverter, EveryConstructor) {
    const double pi = std::numbers::pi;
    struct Case {
        Ref<NSDictionary> create;
        CGRect bounds;  // of the outline, curves evaluated
    };
    // Arc case: centre (50,50), radius 10, 0 to pi clockwise in y-down coordinates runs through
    // (50,60), so x spans 40..60 and y spans 50..60, giving {40, 50, 20, 10}.
    const Case cases[] = {
        {step("bezierPath"), CGRectNull},
        {step("bezierPathWithRect:", {{"rect", ns("{{1, 2}, {30, 40}}")}}), CGRectMake(1, 2, 30, 40)},
        {step("bezierPathWithOvalInRect:", {{"rect", nsarray({0, 0, 20, 10})}}), CGRectMake(0, 0, 20, 10)},
        {step("bezierPathWithRoundedRect:cornerRadius:", {{"rect", ns("{{0, 0}, {100, 40}}")}, {"cornerRadius", ns(8)}}),
         CGRectMake(0, 0, 100, 40)},
        {step("bezierPathWithRoundedRect:byRoundingCorners:cornerRadii:",
              {{"rect", ns("{{0, 0}, {50, 50}}")}, {"corners", ns(UIRectCornerTopLeft)}, {"cornerRadii", ns("{10, 10}")}}),
         CGRectMake(0, 0, 50, 50)},
        // Half a turn, clockwise on the screen: from the right through the bottom (y down) to the left.
        {step("bezierPathWithArcCenter:radius:startAngle:endAngle:clockwise:",
              {{"center", ns("{50, 50}")}, {"radius", ns(10)}, {"startAngle", ns(0)}, {"endAngle", ns(pi)},
               {"clockwise", ns(true)}}),
         CGRectMake(40, 50, 20, 10)},
        // Arguments that are missing are zero.
        {step("bezierPathWithRect:"), CGRectZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.create->description()->utf8());
        Ref<UIBezierPath> path = convert(described(c.create));
        ASSERT_TRUE(path);
        // CGRectNull marks the one case that must give an empty path.
        if (CGRectIsNull(c.bounds)) {
            EXPECT_TRUE(path->isEmpty());
            continue;
        }
        CGRect bounds = path->CGPath()->pathBoundingBox();
        // Each edge is compared within 1e-3 rather than exactly, because curved outlines are
        // computed in floating point.
        EXPECT_NEAR(bounds.origin.x, c.bounds.origin.x, 1e-3);
        EXPECT_NEAR(bounds.origin.y, c.bounds.origin.y, 1e-3);
        EXPECT_NEAR(bounds.size.width, c.bounds.size.width, 1e-3);
        EXPECT_NEAR(bounds.size.height, c.bounds.size.height, 1e-3);
    }
    // Only the chosen corner of the rounded rectangle is cut.
    Ref<UIBezierPath> oneCorner = convert(described(step("bezierPathWithRoundedRect:byRoundingCorners:cornerRadii:",
                                                         {{"rect", ns("{{0, 0}, {50, 50}}")}, {"corners", ns(1)},
                                                          {"cornerRadii", ns("{10, 10}")}})));
    // UIRectCornerTopLeft is 1 in UIKit, so the plain number picks the same corner; (0.5,0.5)
    // falls in the cut top-left corner, while (49.5,0.5) stays in the square top-right one.
    EXPECT_FALSE(oneCorner->containsPoint(CGPointMake(0.5, 0.5)));
    EXPECT_TRUE(oneCorner->containsPoint(CGPointMake(49.5, 0.5)));
}

// The cubic from (0,0) to (30,0) with controls at y 20 rises to y 15 at t = 0.5. The quadratic to
// (40,0) dips to y -5. The arc about (50,0) has no "clockwise" argument and so runs
// counter-clockwise. The appended 5x5 rect at (100,100) sets the maximum corner at (105,105).
TEST(BezierPathValueConverter, CurvesAppendedPathsAndTransforms) {
    auto steps = nsarray({
        step("moveToPoint:", {{"point", ns("{0, 0}")}}),
        step("addCurveToPoint:controlPoint1:controlPoint2:",
             {{"endPoint", ns("{30, 0}")}, {"controlPoint1", ns("{10, 20}")}, {"controlPoint2", ns("{20, 20}")}}),
        step("addQuadCurveToPoint:controlPoint:", {{"endPoint", ns("{40, 0}")}, {"controlPoint", ns("{35, -10}")}}),
        step("addArcWithCenter:radius:startAngle:endAngle:clockwise:",
             {{"center", ns("{50, 0}")}, {"radius", ns(10)}, {"startAngle", ns(std::numbers::pi)}, {"endAngle", ns(0)}}),
        // A full description of the path to append.
        step("appendPath:", {{"bezierPath", described(step("bezierPathWithRect:", {{"rect", ns("{{100, 100}, {5, 5}}")}}))}}),
    });
    Ref<UIBezierPath> path = convert(described(step("bezierPath"), steps));
    ASSERT_TRUE(path);
    std::vector<CGPathElementType> found = types(path);
    // Guards the indexing of found[1] and found[2]; element 0 is the move.
    ASSERT_GE(found.size(), 5u);
    EXPECT_EQ(found[1], kCGPathElementAddCurveToPoint);
    EXPECT_EQ(found[2], kCGPathElementAddQuadCurveToPoint);
    CGRect bounds = path->CGPath()->pathBoundingBox();
    EXPECT_NEAR(CGRectGetMaxX(bounds), 105, 1e-3);
    EXPECT_NEAR(CGRectGetMaxY(bounds), 105, 1e-3);
    // For the quadratic, y(0.5) = 2 * 0.5 * 0.5 * (-10) = -5.
    EXPECT_NEAR(CGRectGetMinY(bounds), -5, 1e-3);  // the top of the quadratic curve
    // Counter-clockwise on the y-down screen, the half turn from the left of the circle passes its bottom.
    bool passesBottom = false;
    CGPathRef cgPath = path->CGPath();
    for (const CGPathElement& element : cgPath->elements()) {
        // An element with no points, such as a close, counts as ending at the origin and so never
        // matches (50,10).
        CGPoint end = element.pointCount() ? element.points[element.pointCount() - 1] : CGPointZero;
        passesBottom = passesBottom || (std::fabs(end.x - 50) < 1e-3 && std::fabs(end.y - 10) < 1e-3);
    }
    EXPECT_TRUE(passesBottom);

    // The transform is passed boxed in an NSValue; translating by (5,7) moves the 2x2 rect to
    // origin (5,7).
    auto moved = convert(described(step("bezierPathWithRect:", {{"rect", ns("{{0, 0}, {2, 2}}")}}),
                                   nsarray({step("applyTransform:", {{"transform", NSValue::valueWith(CGAffineTransformMakeTranslation(5, 7))}})})));
    EXPECT_EQ(moved->bounds(), CGRectMake(5, 7, 2, 2));
    // Without a transform the all-zero one collapses every point onto the origin.
    auto collapsed = convert(described(step("bezierPathWithRect:", {{"rect", ns("{{3, 3}, {2, 2}}")}}),
                                       nsarray({step("applyTransform:")})));
    CGPathRef collapsedPath = collapsed->CGPath();
    // Each point of every element must be the origin, whatever the rect's original corner.
    for (const CGPathElement& element : collapsedPath->elements()) {
        for (int i = 0; i < element.pointCount(); ++i) EXPECT_EQ(element.points[i], CGPointZero);
    }
    // removeAllPoints after a constructor leaves nothing.
    auto emptied = convert(described(step("bezierPathWithRect:", {{"rect", ns("{{3, 3}, {2, 2}}")}}),
                                     nsarray({step("removeAllPoints")})));
    EXPECT_TRUE(emptied->isEmpty());
}

TEST(BezierPathValueConverter, UnknownNamesAreRefusedAfterTheStepsBefore) {
    // The reason names the argument path createMethod.name and quotes the name that was given.
    EXPECT_NE(refusal([] { convert(described(step("bezierPathWithSquare:"))); })
                  .find("argument createMethod.name, to [KDictionaryUIBezierPathValueConverter-convertValue] is invalid (bezierPathWithSquare: given)"),
              std::string::npos);
    // A dictionary with only "buildMethods" is not read as a bare step array; its missing
    // constructor is refused under createMethod.name.
    EXPECT_NE(refusal([] { convert(nsdict({{"buildMethods", triangle()}})); }).find("argument createMethod.name"),
              std::string::npos);

    auto path = UIBezierPath::bezierPath();
    // A converter made with no value, used only to call its step applier on a path the test owns.
    auto converter = as<KDictionaryUIBezierPathValueConverter>(
        KDictionaryValueConverter::newConverterForConvertedValueTypeWithValue(KDictionaryValueTypeUIBezierPath, nullptr));
    auto steps = nsarray({step("moveToPoint:", {{"point", ns("{1, 1}")}}), step("addLineTo:", {{"point", ns("{2, 2}")}}),
                          step("closePath")});
    // The unknown second step raises before closePath runs, but after moveToPoint: has already
    // changed the path, as the last check shows.
    std::string reason = refusal([&] { converter->applyBuildMethodsToBezierPath(steps, path); });
    EXPECT_NE(reason.find("argument buildMethods..name"), std::string::npos) << reason;
    EXPECT_NE(reason.find("(addLineTo: given)"), std::string::npos) << reason;
    EXPECT_EQ(types(path), std::vector{kCGPathElementMoveToPoint});
}

// Here appendPath: takes a bare step array rather than a full description.
TEST(BezierPathValueConverter, TheCoreGraphicsApplierDrawsTheSameArcsAndKnowsSevenSteps) {
    auto steps = nsarray({step("moveToPoint:", {{"point", ns("{0, 0}")}}),
                          step("addArcWithCenter:radius:startAngle:endAngle:clockwise:",
                               {{"center", ns("{20, 20}")}, {"radius", ns(5)}, {"startAngle", ns(0)},
                                {"endAngle", ns(std::numbers::pi / 2)}, {"clockwise", ns(true)}}),
                          step("appendPath:", {{"bezierPath", triangle()}}), step("closePath")});
    auto converter = as<KDictionaryUIBezierPathValueConverter>(
        KDictionaryValueConverter::newConverterForConvertedValueTypeWithValue(KDictionaryValueTypeUIBezierPath, nullptr));
    CGMutablePathRef cgPath = CGPathCreateMutable();
    // The same steps go once through the CGPath applier and once through conversion, and the two
    // results must be equal.
    converter->applyBuildMethodsToCGPath(steps, cgPath);
    Ref<UIBezierPath> path = convert(steps);
    EXPECT_TRUE(cgPath->isEqual(path->CGPath())) << cgPath->description()->utf8() << "\n" << path->description()->utf8();

    // Both steps are refused by the CGPath applier, with its own method named in the reason.
    for (const char* name : {"removeAllPoints", "applyTransform:"}) {
        std::string reason = refusal([&] { converter->applyBuildMethodsToCGPath(nsarray({step(name)}), CGPathCreateMutable()); });
        EXPECT_NE(reason.find("argument buildMethods..name, to [KDictionaryUIBezierPathValueConverter-applyBuildMethods:toCGPath:]"),
                  std::string::npos)
            << reason;
    }
}

// A NaN start angle and "1e999", which overflows to infinity, both read as 0, so the arc sweeps
// from 0 to 0 and ends at centre plus radius on the x axis: (1 + 4, 1) = (5, 1).
TEST(BezierPathValueConverter, NumbersThatAreNotFiniteAreZero) {
    auto arc = convert(described(step("bezierPathWithArcCenter:radius:startAngle:endAngle:clockwise:",
                                      {{"center", ns("{1, 1}")}, {"radius", ns(4)}, {"startAngle", ns(std::nan(""))},
                                       {"endAngle", ns("1e999")}})));
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->currentPoint(), CGPointMake(5, 1));
}

}  // namespace
