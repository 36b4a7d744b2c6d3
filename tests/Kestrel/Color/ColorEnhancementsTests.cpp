/*
 * Checks the UIColor category: RGBA packed into a 32-bit number or parsed from hex text,
 * colour-space models and RGB component access, the exceptions raised for pattern colours, and
 * per-component arithmetic that clamps each result to 0 through 1. expectRGBA is the shared check:
 * it reads all four components through redGreenBlueAlpha and compares them as floats.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "tests/support/ImageFixtures.h"

namespace {

void expectRGBA(const Ref<UIColor>& color, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    ASSERT_NE(color, nullptr);
    // Filled with -1 so that a component the call fails to write cannot pass as a value in the 0
    // to 1 range.
    CGFloat c[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(redGreenBlueAlpha(color, &c[0], &c[1], &c[2], &c[3]));
    EXPECT_FLOAT_EQ(c[0], r);
    EXPECT_FLOAT_EQ(c[1], g);
    EXPECT_FLOAT_EQ(c[2], b);
    EXPECT_FLOAT_EQ(c[3], a);
}

TEST(ColorEnhancements, NumbersAndHexadecimalText) {
    // Red sits in the top byte and alpha in the low byte, so this reads as red 1 and alpha
    // 128/255, and it packs back to the same number.
    auto red = colorWithRGBAHex(0xFF000080);
    expectRGBA(red, 1, 0, 0, 128 / 255.0f);
    EXPECT_EQ(RGBAHex(red), 0xFF000080u);
    // A grey of 0.5 gives 0x80 in each colour byte, with full alpha.
    EXPECT_EQ(RGBAHex(UIColor::colorWithWhite(0.5f, 1)), 0x808080FFu);
    // Components are clamped before packing: 1.5 becomes FF and -1 becomes 00.
    EXPECT_EQ(RGBAHex(UIColor::colorWithRed(1.5f, -1, 0.5f, 1)), 0xFF0080FFu);
    // The 0x or 0X prefix is optional, and the hex digits are case-insensitive.
    for (const char* text : {"0x000000FF", "0X000000ff", "000000FF"}) expectRGBA(colorWithRGBAHexString(ns(text)), 0, 0, 0, 1);
    EXPECT_EQ(colorWithRGBAHexString(ns("G1234567")), nullptr);
    // A bad digit gives nullptr, but a text of the wrong length raises KInvalidArgumentException,
    // whose reason names hexString.
    try {
        colorWithRGBAHexString(ns("FFF"));
        FAIL() << "no exception";
    } catch (const KInvalidArgumentException& e) {
        EXPECT_NE(e.reasonText().find("hexString"), std::string::npos);
    }
}

TEST(ColorEnhancements, ModelsAndComponents) {
    EXPECT_EQ(colorSpaceModel(UIColor::redColor()), kCGColorSpaceModelRGB);
    // A white-based colour still provides RGB, with the same value in red, green and blue.
    EXPECT_TRUE(canProvideRGBComponents(UIColor::colorWithWhite(0.2f, 1)));
    expectRGBA(UIColor::colorWithWhite(0.25f, 0.5f), 0.25f, 0.25f, 0.25f, 0.5f);
    // A pattern colour gives no components: NO, the pointers untouched, and the assertions' texts.
    auto pattern = UIColor::colorWithPatternImage(plainImage(2, 2, 1, 0xFF0000FF));
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(colorSpaceModel(pattern), kCGColorSpaceModelPattern);
    EXPECT_FALSE(canProvideRGBComponents(pattern));
    // Set to 7 so that any write by the failing call would show.
    CGFloat untouched[4] = {7, 7, 7, 7};
    EXPECT_FALSE(redGreenBlueAlpha(pattern, &untouched[0], &untouched[1], &untouched[2], &untouched[3]));
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[3], 7);
    // Turns a raised NSException into "name: reason" text, so the messages can be compared
    // exactly.
    auto assertion = [](const std::function<void()>& action) -> std::string {
        try {
            action();
        } catch (const NSException& e) {
            return e.nameText() + ": " + e.reasonText();
        }
        return "(no exception)";
    };
    const std::string arithmetic = "NSInternalInconsistencyException: Must be a RGB color to use arithmatic operations";
    EXPECT_EQ(assertion([&] { RGBAHex(pattern); }), "NSInternalInconsistencyException: Must be a RGB color to use rgbHex");
    EXPECT_EQ(assertion([&] { colorByMultiplyingBy(pattern, 0.5f); }), arithmetic);
    EXPECT_EQ(assertion([&] { colorByLuminanceMapping(pattern); }), arithmetic);
    EXPECT_EQ(assertion([&] { colorByDarkeningToRedGreenBlueAlpha(pattern, 0, 0, 0, 0); }), arithmetic);
    EXPECT_EQ(assertion([&] { colorByAddingColor(UIColor::redColor(), pattern); }), arithmetic);  // the argument
    CGFloat green = 0;
    // Null pointers are allowed for components that the caller does not want.
    EXPECT_TRUE(redGreenBlueAlpha(UIColor::greenColor(), nullptr, &green, nullptr, nullptr));
    EXPECT_FLOAT_EQ(green, 1);
}

TEST(ColorEnhancements, Arithmetic) {
    auto base = UIColor::colorWithRed(0.6f, 0.2f, 0.4f, 0.5f);
    // Addition clamps at 1, so 0.6 plus 0.6 gives red 1. Adding 0 to alpha leaves it at 0.5.
    expectRGBA(colorByAddingRedGreenBlueAlpha(base, 0.6f, 0.1f, 0, 0), 1, 0.3f, 0.4f, 0.5f);
    // Blue 0.4 times 3 clamps to 1, and green 0.2 times 0.5 gives 0.1.
    expectRGBA(colorByMultiplyingByRedGreenBlueAlpha(base, 2, 0.5f, 3, 1), 1, 0.1f, 1, 0.5f);
    // Lightening takes the larger value in each pair: red stays 0.6, green and blue rise to 0.5,
    // and alpha keeps 0.5 over 0.
    expectRGBA(colorByLighteningToRedGreenBlueAlpha(base, 0.5f, 0.5f, 0.5f, 0), 0.6f, 0.5f, 0.5f, 0.5f);
    // Darkening takes the smaller value: red falls to 0.5, and the others keep their lower values.
    expectRGBA(colorByDarkeningToRedGreenBlueAlpha(base, 0.5f, 0.5f, 0.5f, 1), 0.5f, 0.2f, 0.4f, 0.5f);
    // The single-number forms change red, green and blue only, so alpha stays 0.5.
    expectRGBA(colorByMultiplyingBy(base, 0.5f), 0.3f, 0.1f, 0.2f, 0.5f);
    expectRGBA(colorByAdding(base, 0.1f), 0.7f, 0.3f, 0.5f, 0.5f);
    auto dark = UIColor::colorWithWhite(0.2f, 0.8f), mid = UIColor::colorWithWhite(0.5f, 1);
    // The forms that take a colour keep the receiver's alpha: lightening a 0.2 grey with alpha 0.8
    // toward a 0.5 grey gives alpha 0.8, not the larger 1.
    expectRGBA(colorByLighteningToColor(dark, mid), 0.5f, 0.5f, 0.5f, 0.8f);
    expectRGBA(colorByDarkeningToColor(mid, dark), 0.2f, 0.2f, 0.2f, 1);
    // White times base gives base's components but keeps white's alpha of 1.
    expectRGBA(colorByMultiplyingByColor(UIColor::whiteColor(), base), 0.6f, 0.2f, 0.4f, 1);
    // Pure red maps to its red weight alone, 0.2126, in every channel, and alpha is kept.
    expectRGBA(colorByLuminanceMapping(UIColor::colorWithRed(1, 0, 0, 0.5f)), 0.2126f, 0.2126f, 0.2126f, 0.5f);
}

}  // namespace
