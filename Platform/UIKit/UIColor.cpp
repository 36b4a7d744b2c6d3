/*
 * Makes colour objects around a CGColor. The RGB, white, hue and pattern constructors each fill
 * color_, and the hue one converts to RGB first. A string-keyed table maps selector names to the
 * named-colour factories, and each call to a factory makes a new object. The readers convert
 * color_ back to RGB, white or hue. description, hash and equality all read the CGColor, so
 * colours with equal CGColors compare and hash alike.
 */
#include "Platform/UIKit/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_CLASS(UIColor)

namespace {
using Factory = Ref<UIColor> (*)();

// Built once, on the first call.
const std::unordered_map<std::string, Factory>& namedColors() {
    static const std::unordered_map<std::string, Factory> table{
        {"blackColor", &UIColor::blackColor},
        {"darkGrayColor", &UIColor::darkGrayColor},
        {"lightGrayColor", &UIColor::lightGrayColor},
        {"whiteColor", &UIColor::whiteColor},
        {"grayColor", &UIColor::grayColor},
        {"redColor", &UIColor::redColor},
        {"greenColor", &UIColor::greenColor},
        {"blueColor", &UIColor::blueColor},
        {"cyanColor", &UIColor::cyanColor},
        {"yellowColor", &UIColor::yellowColor},
        {"magentaColor", &UIColor::magentaColor},
        {"orangeColor", &UIColor::orangeColor},
        {"purpleColor", &UIColor::purpleColor},
        {"brownColor", &UIColor::brownColor},
        {"clearColor", &UIColor::clearColor},
        {"lightTextColor", &UIColor::lightTextColor},
        {"darkTextColor", &UIColor::darkTextColor},
        {"groupTableViewBackgroundColor", &UIColor::groupTableViewBackgroundColor},
        {"viewFlipsideBackgroundColor", &UIColor::viewFlipsideBackgroundColor},
        {"scrollViewTexturedBackgroundColor", &UIColor::scrollViewTexturedBackgroundColor},
        {"underPageBackgroundColor", &UIColor::underPageBackgroundColor},
    };
    return table;
}

// %g gives the shortest form, so 1 prints as "1" and 0.5 as "0.5".
std::string component(CGFloat value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}
}  // namespace

// The components are passed through without clamping.
Ref<UIColor> UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    auto color = make<UIColor>();
    color->color_ = CGColorCreateGenericRGB(red, green, blue, alpha);
    return color;
}

Ref<UIColor> UIColor::colorWithWhite(CGFloat white, CGFloat alpha) {
    auto color = make<UIColor>();
    color->color_ = CGColorCreateGenericGray(white, alpha);
    return color;
}

Ref<UIColor> UIColor::colorWithHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha) {
    // A hue that is not a finite number has no sector; it is read as 0 rather than cast to one.
    double h = std::isfinite(hue) ? std::fmod(std::max<double>(hue, 0), 1.0) * 6 : 0,
           s = std::clamp<double>(saturation, 0, 1),
           v = std::clamp<double>(brightness, 0, 1);
    // If rounding ever lets h reach 6, the modulo maps it to sector 0, which is red.
    int sector = static_cast<int>(std::floor(h)) % 6;
    double f = h - std::floor(h);
    // Example: hue 0.5 with s = v = 1 gives h = 3, sector 3 and f = 0, so p = 0, q = 1, t = 0, and
    // the colour is r 0, g 1, b 1.
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (sector) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
    }
    return colorWithRed(CGFloat(r), CGFloat(g), CGFloat(b), alpha);
}

Ref<UIColor> UIColor::colorWithPatternImage(const Ref<UIImage>& image) {
    // Gives nil when there is no image, or when the image has no CGImage. The image is kept so
    // that patternImage can return it.
    if (!image || !image->CGImage()) return nullptr;
    auto color = make<UIColor>();
    color->color_ = CGColor::colorWithPatternImage(image->CGImage());
    color->patternImage_ = image;
    return color;
}

Ref<UIColor> UIColor::colorWithCGColor(const CGColorRef& cgColor) {
    // A null colour gives nil and not a colour object.
    if (!cgColor) return nullptr;
    auto color = make<UIColor>();
    color->color_ = cgColor;
    return color;
}

Ref<UIColor> UIColor::blackColor() { return colorWithWhite(0, 1); }
// 1/3 and 2/3 are computed in float before they are passed on.
Ref<UIColor> UIColor::darkGrayColor() { return colorWithWhite(1.0f / 3, 1); }
Ref<UIColor> UIColor::lightGrayColor() { return colorWithWhite(2.0f / 3, 1); }
Ref<UIColor> UIColor::whiteColor() { return colorWithWhite(1, 1); }
Ref<UIColor> UIColor::grayColor() { return colorWithWhite(0.5, 1); }
Ref<UIColor> UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
Ref<UIColor> UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
Ref<UIColor> UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
Ref<UIColor> UIColor::cyanColor() { return colorWithRed(0, 1, 1, 1); }
Ref<UIColor> UIColor::yellowColor() { return colorWithRed(1, 1, 0, 1); }
Ref<UIColor> UIColor::magentaColor() { return colorWithRed(1, 0, 1, 1); }
Ref<UIColor> UIColor::orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
Ref<UIColor> UIColor::purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
Ref<UIColor> UIColor::brownColor() { return colorWithRed(0.6f, 0.4f, 0.2f, 1); }
Ref<UIColor> UIColor::clearColor() { return colorWithWhite(0, 0); }
Ref<UIColor> UIColor::lightTextColor() { return colorWithWhite(1, 0.6f); }
Ref<UIColor> UIColor::darkTextColor() { return colorWithWhite(0, 1); }
Ref<UIColor> UIColor::groupTableViewBackgroundColor() { return colorWithRed(0.937f, 0.937f, 0.957f, 1); }
Ref<UIColor> UIColor::viewFlipsideBackgroundColor() { return colorWithRed(0.122f, 0.129f, 0.141f, 1); }
Ref<UIColor> UIColor::scrollViewTexturedBackgroundColor() { return colorWithRed(0.435f, 0.443f, 0.476f, 1); }
Ref<UIColor> UIColor::underPageBackgroundColor() { return colorWithRed(0.710f, 0.741f, 0.776f, 1); }

Ref<UIColor> UIColor::colorWithClassMethodName(const Ref<NSString>& selector) {
    if (!selector) return nullptr;
    // Only an exact, case-sensitive match works, and an unknown name gives nil.
    auto it = namedColors().find(selector->utf8());
    return it == namedColors().end() ? nullptr : it->second();
}

bool UIColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const {
    CGFloat rgba[4];
    // When this returns false, the outputs are left untouched. Each output is written only when
    // its pointer is non-null.
    if (!color_->getRGBA(rgba)) return false;
    if (red) *red = rgba[0];
    if (green) *green = rgba[1];
    if (blue) *blue = rgba[2];
    if (alpha) *alpha = rgba[3];
    return true;
}

bool UIColor::getWhite(CGFloat* white, CGFloat* alpha) const {
    // Components 0 and 1 are white and alpha in the monochrome model.
    if (color_->colorSpace()->model() != kCGColorSpaceModelMonochrome) return false;
    if (white) *white = color_->components()[0];
    if (alpha) *alpha = color_->components()[1];
    return true;
}

bool UIColor::getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const {
    CGFloat rgba[4];
    if (!color_->getRGBA(rgba)) return false;
    double r = rgba[0], g = rgba[1], b = rgba[2];
    double maxValue = std::max({r, g, b}), minValue = std::min({r, g, b}), delta = maxValue - minValue;
    double h = 0;
    // A grey has delta 0 and keeps hue 0. For r 0, g 1, b 1 the green branch gives (1 - 0) / 1 + 2
    // = 3, and 3 / 6 = 0.5.
    if (delta > 0) {
        if (maxValue == r) {
            h = std::fmod((g - b) / delta, 6.0);
        } else if (maxValue == g) {
            h = (b - r) / delta + 2;
        } else {
            h = (r - g) / delta + 4;
        }
        h /= 6;
        // The red branch can go negative: r 1, g 0, b 1 gives -1 / 6, which wraps to 5/6.
        if (h < 0) h += 1;
    }
    if (hue) *hue = CGFloat(h);
    // Black has a maximum of 0, so saturation is reported as 0 instead of dividing by zero.
    if (saturation) *saturation = CGFloat(maxValue == 0 ? 0 : delta / maxValue);
    if (brightness) *brightness = CGFloat(maxValue);
    if (alpha) *alpha = rgba[3];
    return true;
}

Ref<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const {
    auto color = make<UIColor>();
    color->color_ = CGColorCreateCopyWithAlpha(color_, alpha);
    // The pattern image is kept, so a faded pattern colour still reports its image.
    color->patternImage_ = patternImage_;
    return color;
}

void UIColor::set() const {
    setFill();
    setStroke();
}
void UIColor::setFill() const { CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), color_); }
void UIColor::setStroke() const { CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), color_); }

// The hash comes from the same CGColor that isEqualToObject compares, so equal colours hash alike.
NSUInteger UIColor::hash() const { return color_->hash(); }

Ref<NSString> UIColor::description() const {
    std::string text;
    switch (color_->colorSpace()->model()) {
        case kCGColorSpaceModelRGB: text = "UIDeviceRGBColorSpace"; break;
        case kCGColorSpaceModelMonochrome: text = "UIDeviceWhiteColorSpace"; break;
        // A pattern, or any model other than RGB and monochrome, gives the bare name without
        // components.
        default: return ns("UIPatternColorSpace");
    }
    for (CGFloat c : color_->components()) text += " " + component(c);
    return NSString::fromUTF8(text);
}

bool UIColor::isEqualToObject(const NSObject& other) const {
    // An object that is not a UIColor is never equal.
    auto* color = dynamic_cast<const UIColor*>(&other);
    return color && color->color_->isEqual(color_);
}
