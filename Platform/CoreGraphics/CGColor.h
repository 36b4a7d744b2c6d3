#pragma once
// Colour spaces and colours. A colour is an object (it sits in dictionaries and animation values) with
// its space's components followed by alpha. Three models exist: RGB, monochrome (white) and pattern,
// whose colour repeats an image.

#include <vector>

#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

enum CGColorSpaceModel : int {
    kCGColorSpaceModelUnknown = -1,
    kCGColorSpaceModelMonochrome = 0,
    kCGColorSpaceModelRGB = 1,
    kCGColorSpaceModelPattern = 6,
};

class CGColorSpace : public NSObject {
    K_CLASS(CGColorSpace, NSObject)
    CGColorSpaceModel model() const { return model_; }
    // Components without alpha: 3 for RGB, 1 for monochrome, 0 for pattern.
    size_t numberOfComponents() const;
    Ref<NSString> description() const override;

    static const Ref<CGColorSpace>& deviceRGB();
    static const Ref<CGColorSpace>& deviceGray();
    static const Ref<CGColorSpace>& pattern();

protected:
    explicit CGColorSpace(CGColorSpaceModel model = kCGColorSpaceModelRGB) : model_(model) {}

private:
    CGColorSpaceModel model_;
};

inline CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return CGColorSpace::deviceRGB(); }
inline CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return CGColorSpace::deviceGray(); }
inline CGColorSpaceModel CGColorSpaceGetModel(const CGColorSpaceRef& space) {
    return space ? space->model() : kCGColorSpaceModelUnknown;
}

class CGColor : public NSObject {
    K_CLASS(CGColor, NSObject)

    // components holds the space's components followed by alpha; missing ones read as 0 (alpha 1).
    static Ref<CGColor> colorWithSpace(const CGColorSpaceRef& space, std::vector<CGFloat> components);
    static Ref<CGColor> colorWithPatternImage(const CGImageRef& image, CGFloat alpha = 1);

    const CGColorSpaceRef& colorSpace() const { return space_; }
    const std::vector<CGFloat>& components() const { return components_; }
    CGFloat alpha() const { return components_.empty() ? 1 : components_.back(); }
    const CGImageRef& patternImage() const { return pattern_; }
    // Red, green, blue and alpha for the RGB and monochrome models; false for a pattern.
    bool getRGBA(CGFloat rgba[4]) const;

    Ref<NSString> description() const override;
    NSUInteger hash() const override;
    Id copy() const override { return self(); }

protected:
    CGColor() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    CGColorSpaceRef space_;
    std::vector<CGFloat> components_;
    CGImageRef pattern_;
};

CGColorRef CGColorCreate(const CGColorSpaceRef& space, const CGFloat* components);
CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha);
CGColorRef CGColorCreateCopyWithAlpha(const CGColorRef& color, CGFloat alpha);
// Same space and same components; nil equals only nil.
bool CGColorEqualToColor(const CGColorRef& a, const CGColorRef& b);
size_t CGColorGetNumberOfComponents(const CGColorRef& color);
const CGFloat* CGColorGetComponents(const CGColorRef& color);
CGFloat CGColorGetAlpha(const CGColorRef& color);
CGColorSpaceRef CGColorGetColorSpace(const CGColorRef& color);
