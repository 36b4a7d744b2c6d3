/*
 * Tests KValueConverter turning NSDictionary descriptions into typed values. It covers geometry
 * NSValues, affine transforms by component or by named operation, colours by component or by
 * combining named colours, fonts and arrays. It also covers images (solid, animated, resizable)
 * with their pixel bounds, CALayer trees, and KAnimation objects chosen by class name. Values
 * inside a description may be numbers, strings such as "{1, 2}", nested dictionaries or ready
 * objects. UI-dependent cases run under UITestCase, which provides advance().
 */
#include <gtest/gtest.h>

#include <numbers>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/Multiple/KSequentialMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerOpacityAnimation.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/UITestCase.h"

namespace {

// Converts to an explicit output value type rather than one picked by a template argument.
Id convert(const Id& value, const Ref<KValueType>& type) {
    return KValueConverter_convertNSObjectWithOutputValueType(value, type);
}

// When the result is not an NSValue, the gtest failure is recorded and the identity is returned,
// so the caller's comparison still runs.
CGAffineTransform transformOf(const Id& description) {
    auto value = as<NSValue>(convert(description, KValueTypeCGAffineTransform::valueType()));
    EXPECT_NE(value, nullptr);
    return value ? value->get<CGAffineTransform>() : CGAffineTransformIdentity;
}

// Coordinates within 1e-4 count as equal, since rotation by a float pi is not exact.
bool near(CGPoint a, CGPoint b) { return std::abs(a.x - b.x) < 1e-4 && std::abs(a.y - b.y) < 1e-4; }

TEST(TypedDictionaryConverters, Geometry) {
    // "y" given as text still parses; unknown keys such as "w" and "h" give CGSizeZero rather than
    // nil; a rect may mix text and dictionary parts, and a missing origin is zero.
    const std::tuple<Id, Ref<KValueType>, Id> cases[] = {
        {nsdict({{"x", 1}, {"y", "2"}}), KValueTypeCGPoint::valueType(), NSValue::valueWith(CGPointMake(1, 2))},
        {nsdict({{"width", 3}, {"height", 4}}), KValueTypeCGSize::valueType(), NSValue::valueWith(CGSizeMake(3, 4))},
        {nsdict({{"w", 3}, {"h", 4}}), KValueTypeCGSize::valueType(), NSValue::valueWith(CGSizeZero)},
        {nsdict({{"origin", "{1, 2}"}, {"size", nsdict({{"width", 3}, {"height", 4}})}}), KValueTypeCGRect::valueType(),
         NSValue::valueWith(CGRectMake(1, 2, 3, 4))},
        {nsdict({{"size", "{3, 4}"}}), KValueTypeCGRect::valueType(), NSValue::valueWith(CGRectMake(0, 0, 3, 4))},
    };
    for (const auto& [description, type, expected] : cases) {
        EXPECT_TRUE(expected->isEqual(convert(description, type))) << description->description()->utf8();
    }
}

TEST(TypedDictionaryConverters, AffineTransformForms) {
    const float pi = std::numbers::pi_v<float>;
    // A dictionary holding only "b", or nothing at all, converts to the identity. An unknown
    // operation type also gives the identity, whatever other keys it carries.
    const std::pair<Id, CGAffineTransform> cases[] = {
        {nsdict({{"a", 2}, {"d", 2}}), CGAffineTransformMakeScale(2, 2)},
        {nsdict({{"b", 5}}), CGAffineTransformIdentity},
        {nsdict({}), CGAffineTransformIdentity},
        {nsdict({{"operation", nsdict({{"type", "translate"}, {"tx", 5}, {"ty", 0}})}}),
         CGAffineTransformMakeTranslation(5, 0)},
        {nsdict({{"operation", nsdict({{"type", "makeScale"}, {"sx", 2}, {"sy", 3}})}}), CGAffineTransformMakeScale(2, 3)},
        {nsdict({{"operation", nsdict({{"type", "scale"}, {"sx", 2}, {"sy", 3}, {"transform", "[1, 0, 0, 1, 4, 0]"}})}}),
         CGAffineTransformScale(CGAffineTransformMakeTranslation(4, 0), 2, 3)},
        {nsdict({{"operation", nsdict({{"type", "invert"}, {"transform", nsdict({{"a", 2}, {"d", 4}})}})}}),
         CGAffineTransformMakeScale(0.5f, 0.25f)},
        {nsdict({{"operation", nsdict({{"type", "makeXYShear"}, {"xProportion", 2}, {"yProportion", 3}})}}),
         CGAffineTransformMake(1, 3, 2, 1, 0, 0)},
        {nsdict({{"operation", nsdict({{"type", "concat"}, {"transform", "[2, 0, 0, 2, 0, 0]"}})},
                 {"concatTransform", "[1, 0, 0, 1, 1, 1]"}}),
         CGAffineTransformMake(2, 0, 0, 2, 1, 1)},
        {nsdict({{"operation", nsdict({{"type", "unknown"}, {"tx", 5}})}}), CGAffineTransformIdentity},
    };
    for (const auto& [description, expected] : cases) {
        EXPECT_EQ(transformOf(description), expected) << description->description()->utf8();
    }
    // A half turn about (10, 10) sends the origin to (20, 20) and keeps (10, 10) fixed.
    CGAffineTransform about = transformOf(nsdict(
        {{"operation", nsdict({{"type", "makeRotationAboutPoint"}, {"angle", pi}, {"point", "{10, 10}"}})}}));
    EXPECT_TRUE(near(CGPointApplyAffineTransform(CGPointMake(0, 0), about), CGPointMake(20, 20)));
    EXPECT_TRUE(near(CGPointApplyAffineTransform(CGPointMake(10, 10), about), CGPointMake(10, 10)));
}

TEST(TypedDictionaryConverters, ColourForms) {
    const std::pair<Id, Ref<UIColor>> cases[] = {
        {nsdict({{"green", 1}}), UIColor::colorWithRed(0, 1, 0, 1)},
        {nsdict({{"red", 1}, {"blue", "0.5"}, {"alpha", 0.25}}), UIColor::colorWithRed(1, 0, 0.5f, 0.25f)},
        {nsdict({{"hue", 0.5}, {"saturation", 1}}), UIColor::colorWithHue(0.5f, 1, 0, 1)},
        {nsdict({{"white", 0.5}, {"alpha", 0.5}}), UIColor::colorWithWhite(0.5f, 0.5f)},
        {nsdict({{"color", "red"}, {"alpha", 0.3}}), UIColor::redColor()->colorWithAlphaComponent(0.3f)},
        {nsdict({{"color", "0x808080FF"}, {"luminanceMapping", true}}),
         colorByLuminanceMapping(colorWithRGBAHex(0x808080FF))},
        {nsdict({{"color", "white"}, {"multiply", "red"}}), colorByMultiplyingByColor(UIColor::whiteColor(), UIColor::redColor())},
        {nsdict({{"color", "black"}, {"add", nsdict({{"blue", 1}})}}),
         colorByAddingColor(UIColor::blackColor(), UIColor::blueColor())},
        {nsdict({{"color", "red"}, {"lighten", "white"}}), colorByLighteningToColor(UIColor::redColor(), UIColor::whiteColor())},
        {nsdict({{"color", "red"}, {"darken", "black"}}), colorByDarkeningToColor(UIColor::redColor(), UIColor::blackColor())},
        {nsdict({{"color", "red"}}), nullptr},
        {nsdict({{"colour", "red"}}), nullptr},
        // Components beyond a float's range.
        {nsdict({{"hue", 1e300}}), nullptr},
        {nsdict({{"white", "1e39"}}), nullptr},
        {nsdict({{"red", 1}, {"alpha", -1e300}}), nullptr},
    };
    for (const auto& [description, expected] : cases) {
        Id result = KValueConverter_convert<UIColor>(description);
        if (!expected) {
            EXPECT_EQ(result, nullptr) << description->description()->utf8();
        } else {
            EXPECT_TRUE(expected->isEqual(result)) << description->description()->utf8() << " gave "
                                                   << (result ? result->description()->utf8() : "nil");
        }
    }
}

TEST(TypedDictionaryConverters, FontsAndArrays) {
    const std::pair<Id, Ref<UIFont>> fonts[] = {
        {nsdict({{"name", "system"}, {"size", 12}}), UIFont::systemFontOfSize(12)},
        {nsdict({{"name", "system"}, {"size", 12}, {"bold", true}, {"italic", true}}), UIFont::boldSystemFontOfSize(12)},
        {nsdict({{"name", "system"}, {"size", 13}, {"italic", true}}), UIFont::italicSystemFontOfSize(13)},
    };
    for (const auto& [description, expected] : fonts) {
        EXPECT_TRUE(expected->isEqual(KValueConverter_convert<UIFont>(description))) << description->description()->utf8();
    }
    EXPECT_EQ(KValueConverter_convert<UIFont>(nsdict({{"name", "No Such Font Family"}, {"size", 12}})), nullptr);
    // A dictionary with keys a and b converts to the array of its values, 1 and 2.
    EXPECT_TRUE(KValueConverter_convert<NSArray>(nsdict({{"a", 1}, {"b", 2}}))->isEqual(nsarray({1, 2})));
}

class TypedDictionaryImages : public UITestCase {};

TEST_F(TypedDictionaryImages, ImageForms) {
    auto solid = KValueConverter_convert<UIImage>(nsdict({{"color", "0x0000FFFF"}, {"size", "{4, 4}"}}));
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->size(), CGSizeMake(4, 4));
    // The solid image has the requested size and fills each pixel with the given RGBA value.
    EXPECT_EQ(solid->CGImage()->pixelAt(2, 2), 0x0000FFFFu);

    // The "missing" string is not an image and is left out, so two frames remain.
    auto frames = nsarray({plainImage(2, 2, 1, 0xFF0000FF), nsdict({{"color", "red"}, {"size", "{2, 2}"}}), "missing"});
    auto animated = KValueConverter_convert<UIImage>(nsdict({{"animated", true}, {"duration", 1.5}, {"images", frames}}));
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->images()->count(), 2u);
    EXPECT_EQ(animated->duration(), 1.5);
    // Frames from a description keep within 64 MiB of pixels together; the rest are left out.
    auto large = NSMutableArray::array();
    // Each 1024×1024 frame takes 4 MiB at 4 bytes a pixel, 80 MiB for all 20, so at most 16 fit
    // under the 64 MiB bound.
    for (int i = 0; i < 20; ++i) large->addObject(nsdict({{"color", "red"}, {"size", "{1024, 1024}"}}));
    auto bounded = KValueConverter_convert<UIImage>(nsdict({{"animated", true}, {"images", large}}));
    ASSERT_NE(bounded, nullptr);
    ASSERT_GT(bounded->images()->count(), 0u);
    EXPECT_LT(bounded->images()->count(), 20u);
    uint64_t kept = 0;
    for (const Id& frame : *bounded->images()) {
        const CGImageRef& bitmap = as<UIImage>(frame)->CGImage();
        kept += uint64_t(bitmap->width()) * bitmap->height() * 4;
    }
    EXPECT_LE(kept, uint64_t(64) << 20);
    // A described picture past the pixels of a picture from outside is not made; one at the bound is.
    EXPECT_EQ(KValueConverter_convert<UIImage>(nsdict({{"color", "red"}, {"size", "{2049, 2048}"}})), nullptr);
    EXPECT_EQ(KValueConverter_convert<UIImage>(nsdict({{"color", "red"}, {"size", "{1e30, 1e30}"}})), nullptr);
    auto atBound = KValueConverter_convert<UIImage>(nsdict({{"color", "red"}, {"size", "{2048, 2048}"}}));
    ASSERT_NE(atBound, nullptr);
    EXPECT_EQ(atBound->CGImage()->width(), 2048u);
    // Animated with no images still gives an image, with zero frames.
    auto empty = KValueConverter_convert<UIImage>(nsdict({{"animated", true}}));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->images()->count(), 0u);

    auto resizable = KValueConverter_convert<UIImage>(
        nsdict({{"resizable", true}, {"image", plainImage(9, 9, 1, 0xFF0000FF)}, {"capInsets", "{2, 3, 4, 5}"}}));
    ASSERT_NE(resizable, nullptr);
    // capInsets read as top, left, bottom, right, so leftCapWidth is the left inset, 3.
    EXPECT_EQ(resizable->capInsets(), UIEdgeInsetsMake(2, 3, 4, 5));
    EXPECT_EQ(resizable->leftCapWidth(), 3);
    // A colour with no size makes no image.
    EXPECT_EQ(KValueConverter_convert<UIImage>(nsdict({{"color", "red"}})), nullptr);
}

class TypedLayerAndAnimation : public UITestCase {};

TEST_F(TypedLayerAndAnimation, LayerWithNestedSublayersAndMask) {
    auto path = UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 5, 5));
    // Values arrive in mixed forms: text structs, a position dictionary, opacity as text, a hex
    // number for the background colour, a named border colour, a path object, and nested
    // dictionaries for sublayers and mask.
    auto description = nsdict({
        {"bounds", "{{0, 0}, {100, 50}}"},
        {"position", nsdict({{"x", 50}, {"y", 25}})},
        {"opacity", "0.5"},
        {"hidden", false},
        {"backgroundColor", 0xFF0000FFu},
        {"borderColor", "blue"},
        {"borderWidth", 2},
        {"cornerRadius", 4},
        {"shadowOffset", "{1, 2}"},
        {"shadowPath", path},
        {"contentsGravity", "center"},
        {"transform", "CATransform3DIdentity"},
        {"affineTransform", nsdict({{"a", 2}, {"d", 2}})},
        {"name", "root"},
        {"sublayers", nsarray({nsdict({{"name", "first"}, {"frame", "{{0, 0}, {10, 10}}"}}),
                               nsdict({{"name", "second"}, {"sublayers", nsarray({nsdict({{"name", "inner"}})})}})})},
        {"mask", nsdict({{"name", "mask"}, {"bounds", "{{0, 0}, {100, 50}}"}})},
    });
    auto layer = KValueConverter_convert<CALayer>(description);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->bounds(), CGRectMake(0, 0, 100, 50));
    EXPECT_EQ(layer->position(), CGPointMake(50, 25));
    EXPECT_FLOAT_EQ(layer->opacity(), 0.5f);
    EXPECT_TRUE(layer->backgroundColor()->isEqual(UIColor::redColor()->CGColor()));
    EXPECT_TRUE(layer->borderColor()->isEqual(UIColor::blueColor()->CGColor()));
    EXPECT_EQ(layer->borderWidth(), 2);
    EXPECT_EQ(layer->shadowOffset(), CGSizeMake(1, 2));
    EXPECT_TRUE(path->CGPath()->isEqual(layer->shadowPath()));
    EXPECT_EQ(layer->contentsGravity()->utf8(), "center");
    // The description holds both "transform" and "affineTransform", and the layer ends with the
    // scale of 2.
    EXPECT_EQ(layer->affineTransform(), CGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(layer->name()->utf8(), "root");
    ASSERT_EQ(layer->sublayerList().size(), 2u);
    EXPECT_EQ(layer->sublayerList()[0]->name()->utf8(), "first");
    EXPECT_EQ(layer->sublayerList()[0]->frame(), CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(layer->sublayerList()[1]->sublayerList().at(0)->name()->utf8(), "inner");
    ASSERT_NE(layer->mask(), nullptr);
    EXPECT_EQ(layer->mask()->name()->utf8(), "mask");

    // A text where a path object is expected converts to nothing.
    auto unpathed = KValueConverter_convert<CALayer>(nsdict({{"shadowPath", "M 0 0"}, {"name", "x"}}));
    ASSERT_NE(unpathed, nullptr);
    EXPECT_EQ(unpathed->shadowPath(), nullptr);
}

TEST_F(TypedLayerAndAnimation, AnimationFromADescription) {
    auto layer = CALayer::layer();
    // "class" picks the animation class. The layer object goes in as it is, and the options
    // dictionary goes to the animation's options.
    auto description = nsdict({
        {"class", "KSequentialMultipleAnimation"},
        {"name", "both"},
        {"userInfo", nsdict({{"k", "v"}})},
        {"animations",
         nsarray({nsdict({{"class", "KSingleLayerOpacityAnimation"},
                          {"layer", layer},
                          {"options", nsdict({{KSingleLayerOpacityAnimationOpacityToOption, 0.25},
                                              {KAnimationDurationOption, 2}})}}),
                  nsdict({{"class", "KNoAnimation"}})})},
    });
    auto sequence = as<KSequentialMultipleAnimation>(KValueConverter_convert<KAnimation>(description));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->name()->utf8(), "both");
    EXPECT_TRUE(sequence->userInfo()->isEqual(nsdict({{"k", "v"}})));
    ASSERT_EQ(sequence->animations()->count(), 2u);
    auto fade = as<KSingleLayerOpacityAnimation>(sequence->animations()->objectAtIndex(0));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->layer(), layer);
    EXPECT_TRUE(fade->valueForOption(KSingleLayerOpacityAnimationOpacityToOption)->isEqual(ns(0.25)));

    fade->start(nullptr);
    // 2.5 seconds is past the 2-second duration, so the fade has reached its target opacity.
    advance(2.5);
    EXPECT_FLOAT_EQ(layer->opacity(), 0.25f);

    // A description with no class, or with a class that is not an animation, raises instead of
    // returning nil.
    EXPECT_THROW(KValueConverter_convert<KAnimation>(nsdict({{"name", "x"}})), NSException);
    EXPECT_THROW(KValueConverter_convert<KAnimation>(nsdict({{"class", "UIView"}})), NSException);
}

}  // namespace
