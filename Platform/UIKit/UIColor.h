#pragma once
// Colours in three models: RGB, monochrome (white) and pattern (an image repeated). Two colours are equal
// when their models and components are equal, so the white-model black is not the RGB black. The
// named colours are class methods; configuration calls them by name through colorWithClassMethodName.

#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/Foundation/NSObject.h"

class UIImage;

class UIColor : public NSObject {
    K_CLASS(UIColor, NSObject)

    static Ref<UIColor> colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static Ref<UIColor> colorWithWhite(CGFloat white, CGFloat alpha);
    static Ref<UIColor> colorWithHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha);
    static Ref<UIColor> colorWithPatternImage(const Ref<UIImage>& image);
    static Ref<UIColor> colorWithCGColor(const CGColorRef& color);

    static Ref<UIColor> blackColor();
    static Ref<UIColor> darkGrayColor();
    static Ref<UIColor> lightGrayColor();
    static Ref<UIColor> whiteColor();
    static Ref<UIColor> grayColor();
    static Ref<UIColor> redColor();
    static Ref<UIColor> greenColor();
    static Ref<UIColor> blueColor();
    static Ref<UIColor> cyanColor();
    static Ref<UIColor> yellowColor();
    static Ref<UIColor> magentaColor();
    static Ref<UIColor> orangeColor();
    static Ref<UIColor> purpleColor();
    static Ref<UIColor> brownColor();
    static Ref<UIColor> clearColor();
    static Ref<UIColor> lightTextColor();
    static Ref<UIColor> darkTextColor();
    static Ref<UIColor> groupTableViewBackgroundColor();
    // The older background colours, plain since the platform dropped their textures.
    static Ref<UIColor> viewFlipsideBackgroundColor();
    static Ref<UIColor> scrollViewTexturedBackgroundColor();
    static Ref<UIColor> underPageBackgroundColor();
    // The colour of the class method with that selector ("redColor"); nil when there is none.
    static Ref<UIColor> colorWithClassMethodName(const Ref<NSString>& selector);

    CGColorRef CGColor() const { return color_; }
    // The pattern's image for a pattern colour, else nil.
    const Ref<UIImage>& patternImage() const { return patternImage_; }
    // Components in the RGB model (monochrome colours convert); NO for a pattern colour.
    bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    // NO unless the colour is in the monochrome model.
    bool getWhite(CGFloat* white, CGFloat* alpha) const;
    bool getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const;
    Ref<UIColor> colorWithAlphaComponent(CGFloat alpha) const;

    // Make the colour the current context's fill and stroke colour, or either one.
    void set() const;
    void setFill() const;
    void setStroke() const;

    // "UIDeviceRGBColorSpace 1 0 0 1", "UIDeviceWhiteColorSpace 0.5 1", "UIPatternColorSpace".
    Ref<NSString> description() const override;
    NSUInteger hash() const override;
    Id copy() const override { return self(); }

protected:
    UIColor() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    CGColorRef color_;
    Ref<UIImage> patternImage_;
};
