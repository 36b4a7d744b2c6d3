/*
 * Converts colours to and from packed 0xRRGGBBAA numbers and hexadecimal text, maps a colour to
 * its luminance grey, and combines a colour's components with given values. Arithmetic reads the
 * receiver's components through componentsOf, which asserts an RGB or monochrome space and reads
 * them with redGreenBlueAlpha, so a grey takes part as equal red, green and blue. The shorthands
 * all lead into four component functions. Each of those pairs the receiver's components with the
 * given ones through one operation and builds a new colour from the results.
 */
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSScanner.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/GeometryTypes.h"

namespace {

const char* const arithmeticAssertion = "Must be a RGB color to use arithmatic operations";

struct Components {
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
};

Components componentsOf(const Ref<UIColor>& color, const char* assertion) {
    K_ASSERT(canProvideRGBComponents(color), assertion);
    // Components start at 0, so a colour that gives none past the assertion comes back as all
    // zeros.
    Components c;
    redGreenBlueAlpha(color, &c.red, &c.green, &c.blue, &c.alpha);
    return c;
}

// Out-of-range values go to the nearest end: 1.3 becomes 1 and -0.2 becomes 0, while values inside
// 0..1 pass unchanged.
CGFloat clamp(CGFloat value) { return value > 1 ? 1 : value < 0 ? 0 : value; }

// op is applied channel by channel, receiver's value first. With multiply, a red of 0.8 and a
// given 0.5 give 0.4; with add they give 1.3, clamped to 1.
Ref<UIColor> combine(const Ref<UIColor>& color, Components given, const std::function<CGFloat(CGFloat, CGFloat)>& op) {
    Components own = componentsOf(color, arithmeticAssertion);
    return UIColor::colorWithRed(op(own.red, given.red), op(own.green, given.green), op(own.blue, given.blue),
                                 op(own.alpha, given.alpha));
}

CGFloat multiply(CGFloat a, CGFloat b) { return clamp(a * b); }
CGFloat add(CGFloat a, CGFloat b) { return clamp(a + b); }
CGFloat lighten(CGFloat a, CGFloat b) { return std::max(a, b); }
CGFloat darken(CGFloat a, CGFloat b) { return std::min(a, b); }

// A shorthand with another colour: its red, green and blue, and the alpha that leaves the receiver's.
Ref<UIColor> withColor(const Ref<UIColor>& color, const Ref<UIColor>& other, CGFloat alpha,
                       Ref<UIColor> (*op)(const Ref<UIColor>&, CGFloat, CGFloat, CGFloat, CGFloat)) {
    // The alpha passed here, like the one in colorByMultiplyingBy and the other one-value
    // shorthands, is each operation's identity: 1 for multiply and darken, 0 for add and lighten.
    // Darken then gives min(a, 1), which is a for any alpha in 0..1.
    Components c = componentsOf(other, arithmeticAssertion);
    return op(color, c.red, c.green, c.blue, alpha);
}

}  // namespace

Ref<UIColor> colorWithRGBAHex(uint32_t hex) {
    // Each shift brings one byte down to the low eight bits: 0xFF8000FF gives red 255/255 = 1,
    // green 128/255 ≈ 0.502, blue 0 and alpha 1.
    return UIColor::colorWithRed(static_cast<CGFloat>((hex >> 24) & 0xFF) / 255.0f,
                                 static_cast<CGFloat>((hex >> 16) & 0xFF) / 255.0f,
                                 static_cast<CGFloat>((hex >> 8) & 0xFF) / 255.0f,
                                 static_cast<CGFloat>(hex & 0xFF) / 255.0f);
}

Ref<UIColor> colorWithRGBAHexString(const Ref<NSString>& hexString) {
    Ref<NSString> digits = hexString ? hexString->uppercaseString()->stringByReplacingOccurrencesOfString(ns("0X"), ns(""))
                                     : nullptr;
    // The length is checked on the text after uppercasing and removing "0X", so "0xff8000ff"
    // passes as eight digits while "ff8000" raises.
    if (!digits || digits->length() != 8) {
        KInvalidArgumentException::exceptionWithArgumentName("hexString", digits, UIColor::classObject().get(),
                                                             "colorWithRGBAHexString:", nullptr)
            .raise();
    }
    unsigned hex = 0;
    // The scanner reads the text as given; NSScanner's scanHexInt accepts a leading "0x" or "0X".
    // A failed scan gives nil rather than a colour.
    if (!NSScanner::scannerWithString(hexString)->scanHexInt(&hex)) return nullptr;
    return colorWithRGBAHex(hex);
}

Ref<UIColor> colorByLuminanceMapping(const Ref<UIColor>& color) {
    Components c = componentsOf(color, arithmeticAssertion);
    // Pure red gives 0.2126 and pure green 0.7152. The three weights sum to 1, so white stays at
    // 1.
    CGFloat white = 0.2126f * c.red + 0.7152f * c.green;
    white += 0.0722f * c.blue;
    return UIColor::colorWithWhite(white, c.alpha);
}

Ref<UIColor> colorByMultiplyingByRedGreenBlueAlpha(const Ref<UIColor>& color, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return combine(color, {r, g, b, a}, multiply);
}
Ref<UIColor> colorByAddingRedGreenBlueAlpha(const Ref<UIColor>& color, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return combine(color, {r, g, b, a}, add);
}
Ref<UIColor> colorByLighteningToRedGreenBlueAlpha(const Ref<UIColor>& color, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return combine(color, {r, g, b, a}, lighten);
}
Ref<UIColor> colorByDarkeningToRedGreenBlueAlpha(const Ref<UIColor>& color, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return combine(color, {r, g, b, a}, darken);
}

Ref<UIColor> colorByMultiplyingBy(const Ref<UIColor>& color, CGFloat f) { return colorByMultiplyingByRedGreenBlueAlpha(color, f, f, f, 1); }
Ref<UIColor> colorByAdding(const Ref<UIColor>& color, CGFloat f) { return colorByAddingRedGreenBlueAlpha(color, f, f, f, 0); }
Ref<UIColor> colorByLighteningTo(const Ref<UIColor>& color, CGFloat f) { return colorByLighteningToRedGreenBlueAlpha(color, f, f, f, 0); }
Ref<UIColor> colorByDarkeningTo(const Ref<UIColor>& color, CGFloat f) { return colorByDarkeningToRedGreenBlueAlpha(color, f, f, f, 1); }

Ref<UIColor> colorByMultiplyingByColor(const Ref<UIColor>& color, const Ref<UIColor>& other) {
    return withColor(color, other, 1, colorByMultiplyingByRedGreenBlueAlpha);
}
Ref<UIColor> colorByAddingColor(const Ref<UIColor>& color, const Ref<UIColor>& other) {
    return withColor(color, other, 0, colorByAddingRedGreenBlueAlpha);
}
Ref<UIColor> colorByLighteningToColor(const Ref<UIColor>& color, const Ref<UIColor>& other) {
    return withColor(color, other, 0, colorByLighteningToRedGreenBlueAlpha);
}
Ref<UIColor> colorByDarkeningToColor(const Ref<UIColor>& color, const Ref<UIColor>& other) {
    return withColor(color, other, 1, colorByDarkeningToRedGreenBlueAlpha);
}

CGColorSpaceModel colorSpaceModel(const Ref<UIColor>& color) {
    return color ? CGColorSpaceGetModel(CGColorGetColorSpace(color->CGColor())) : kCGColorSpaceModelUnknown;
}

bool canProvideRGBComponents(const Ref<UIColor>& color) {
    CGColorSpaceModel model = colorSpaceModel(color);
    return model == kCGColorSpaceModelRGB || model == kCGColorSpaceModelMonochrome;
}

bool redGreenBlueAlpha(const Ref<UIColor>& color, CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) {
    if (!canProvideRGBComponents(color)) return false;
    // A monochrome colour holds two components, white then alpha; an RGB colour holds four, red,
    // green, blue and alpha. The indexes below follow that layout.
    const CGFloat* c = CGColorGetComponents(color->CGColor());
    bool grey = colorSpaceModel(color) == kCGColorSpaceModelMonochrome;
    if (red) *red = c[0];
    if (green) *green = grey ? c[0] : c[1];
    if (blue) *blue = grey ? c[0] : c[2];
    if (alpha) *alpha = grey ? c[1] : c[3];
    return true;
}

uint32_t RGBAHex(const Ref<UIColor>& color) {
    K_ASSERT(canProvideRGBComponents(color), "Must be a RGB color to use rgbHex");
    Components c;
    if (!redGreenBlueAlpha(color, &c.red, &c.green, &c.blue, &c.alpha)) return 0;
    // Each component is rounded to the nearest step of 255: 0.5 gives 127.5, which rounds to 128 =
    // 0x80, and 1.2 clamps to 1, giving 255.
    auto byte = [](CGFloat v) { return static_cast<uint32_t>(std::lround(clamp(v) * 255.0f)); };
    return byte(c.red) << 24 | byte(c.green) << 16 | byte(c.blue) << 8 | byte(c.alpha);
}
