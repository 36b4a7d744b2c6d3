/*
 * Implements colour spaces and colours. The three device spaces are shared instances. Every colour
 * is built through colorWithSpace, which pads or trims its components to the space's count plus
 * alpha. Pattern colours hold only alpha as a component, plus an image or a CGPattern. The C-style
 * functions return nil or 0 for a nil colour and otherwise call into the class.
 */
#include "Platform/CoreGraphics/CGColor.h"

#include <cstdio>
#include <functional>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGPattern.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CGColorSpace)
K_DEFINE_CLASS(CGColor)

size_t CGColorSpace::numberOfComponents() const {
    switch (model_) {
        case kCGColorSpaceModelRGB: return 3;
        case kCGColorSpaceModelMonochrome: return 1;
        // Pattern and unknown models have no colour components, so their colours hold alpha alone.
        default: return 0;
    }
}

Ref<NSString> CGColorSpace::description() const {
    switch (model_) {
        case kCGColorSpaceModelRGB: return ns("kCGColorSpaceDeviceRGB");
        case kCGColorSpaceModelMonochrome: return ns("kCGColorSpaceDeviceGray");
        case kCGColorSpaceModelPattern: return ns("kCGColorSpacePattern");
        default: return ns("kCGColorSpaceUnknown");
    }
}

const Ref<CGColorSpace>& CGColorSpace::deviceRGB() {
    // Each static is built on its first call and then shared by every caller.
    static const Ref<CGColorSpace> space = make<CGColorSpace>(kCGColorSpaceModelRGB);
    return space;
}
const Ref<CGColorSpace>& CGColorSpace::deviceGray() {
    static const Ref<CGColorSpace> space = make<CGColorSpace>(kCGColorSpaceModelMonochrome);
    return space;
}
const Ref<CGColorSpace>& CGColorSpace::pattern() {
    static const Ref<CGColorSpace> space = make<CGColorSpace>(kCGColorSpaceModelPattern);
    return space;
}

Ref<CGColor> CGColor::colorWithSpace(const CGColorSpaceRef& space, std::vector<CGFloat> components) {
    auto color = make<CGColor>();
    // A nil space falls back to device RGB.
    color->space_ = space ? space : CGColorSpace::deviceRGB();
    size_t wanted = color->space_->numberOfComponents() + 1;
    // A short list is padded with 0 and its last slot is set to alpha 1. For example, RGB with
    // {0.5} becomes {0.5, 0, 0, 1}.
    if (components.size() < wanted) {
        bool hadAlpha = components.size() == wanted;
        components.resize(wanted, 0);
        if (!hadAlpha) components.back() = 1;
    }
    // A longer list is cut to the space's count plus alpha, and the extra values are dropped.
    components.resize(wanted);
    color->components_ = std::move(components);
    return color;
}

Ref<CGColor> CGColor::colorWithPatternImage(const CGImageRef& image, CGFloat alpha) {
    // A pattern space needs exactly one component, so {alpha} is kept whole.
    auto color = colorWithSpace(CGColorSpace::pattern(), {alpha});
    color->pattern_ = image;
    return color;
}

Ref<CGColor> CGColor::colorWithPattern(const CGPatternRef& pattern, CGFloat alpha) {
    auto color = colorWithSpace(CGColorSpace::pattern(), {alpha});
    color->cellPattern_ = pattern;
    return color;
}

bool CGColor::getRGBA(CGFloat rgba[4]) const {
    switch (space_->model()) {
        case kCGColorSpaceModelRGB:
            // Relies on the four components that colorWithSpace guarantees for an RGB space.
            for (int i = 0; i < 4; ++i) rgba[i] = components_[i];
            return true;
        case kCGColorSpaceModelMonochrome:
            // A gray colour copies its white value to red, green and blue.
            rgba[0] = rgba[1] = rgba[2] = components_[0];
            rgba[3] = components_[1];
            return true;
        default: return false;
    }
}

Ref<NSString> CGColor::description() const {
    std::string text = "<CGColor> [" + space_->description()->utf8() + "] ( ";
    for (CGFloat c : components_) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g ", static_cast<double>(c));
        text += buffer;
    }
    return NSString::fromUTF8(text + ")");
}

NSUInteger CGColor::hash() const {
    NSUInteger h = static_cast<NSUInteger>(space_->model());
    // Combines the model and each component's hash with a factor of 31. The pattern image and
    // pattern are not hashed, so pattern colours with the same alpha share a hash while
    // isEqualToObject tells them apart.
    for (CGFloat c : components_) h = h * 31 + std::hash<CGFloat>{}(c);
    return h;
}

bool CGColor::isEqualToObject(const NSObject& other) const {
    auto* color = dynamic_cast<const CGColor*>(&other);
    return color && color->space_->model() == space_->model() && color->components_ == components_ &&
           color->pattern_ == pattern_ && color->cellPattern_ == cellPattern_;
}

CGColorRef CGColorCreate(const CGColorSpaceRef& space, const CGFloat* components) {
    if (!space || !components) return nullptr;
    // Reads exactly the space's count plus alpha values, so components must point to that many
    // values.
    size_t count = space->numberOfComponents() + 1;
    return CGColor::colorWithSpace(space, std::vector<CGFloat>(components, components + count));
}

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return CGColor::colorWithSpace(CGColorSpace::deviceRGB(), {red, green, blue, alpha});
}

CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha) {
    return CGColor::colorWithSpace(CGColorSpace::deviceGray(), {gray, alpha});
}

CGColorRef CGColorCreateCopyWithAlpha(const CGColorRef& color, CGFloat alpha) {
    if (!color) return nullptr;
    // A pattern colour is rebuilt from its image or pattern, because its component list holds only
    // alpha.
    if (color->patternImage()) return CGColor::colorWithPatternImage(color->patternImage(), alpha);
    if (color->pattern()) return CGColor::colorWithPattern(color->pattern(), alpha);
    auto components = color->components();
    // The last component is always alpha, since colorWithSpace gives every colour at least one
    // component.
    components.back() = alpha;
    return CGColor::colorWithSpace(color->colorSpace(), components);
}

bool CGColorEqualToColor(const CGColorRef& a, const CGColorRef& b) {
    // Nil equals only nil; otherwise isEqual compares by value.
    if (!a || !b) return !a && !b;
    return a->isEqual(b);
}

size_t CGColorGetNumberOfComponents(const CGColorRef& color) { return color ? color->components().size() : 0; }
const CGFloat* CGColorGetComponents(const CGColorRef& color) { return color ? color->components().data() : nullptr; }
// A nil colour reports alpha 0, not the 1 that alpha() gives for an empty list.
CGFloat CGColorGetAlpha(const CGColorRef& color) { return color ? color->alpha() : 0; }
CGColorSpaceRef CGColorGetColorSpace(const CGColorRef& color) { return color ? color->colorSpace() : nullptr; }

CGColorRef CGColorCreateWithPattern(const CGColorSpaceRef& space, const CGPatternRef& pattern, const CGFloat* components) {
    // Only a non-nil pattern in a pattern space is accepted. The first component becomes alpha, or
    // 1 when there are no components.
    if (!pattern || CGColorSpaceGetModel(space) != kCGColorSpaceModelPattern) return nullptr;
    return CGColor::colorWithPattern(pattern, components ? components[0] : 1);
}

CGPatternRef CGColorGetPattern(const CGColorRef& color) { return color ? color->pattern() : nullptr; }
