#pragma once
// Fonts: a face found through fontconfig and a size in points. Named fonts are looked up by PostScript
// name, full name or family name; a name fontconfig does not know gives nil. The system font is the
// face fontconfig chooses for "sans-serif". Text in a font is measured and drawn by UITextEngine.

#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

// The largest size, in points, of a font whose size comes from outside the program (the configuration,
// the server, a web page): text in a larger font is laid out and drawn at a cost without bound.
inline constexpr CGFloat UIFontMaximumOutsidePointSize = 512;
// Whether a font size from outside may make a font: a number from 0 to UIFontMaximumOutsidePointSize
// (not NaN, not negative). Taken as a double, so that a size beyond a float's range is judged before it
// is converted to one.
bool UIFontIsAcceptableOutsidePointSize(double size);

class UIFont : public NSObject {
    K_CLASS(UIFont, NSObject)

    static Ref<UIFont> fontWithName(const Ref<NSString>& name, CGFloat size);
    static Ref<UIFont> systemFontOfSize(CGFloat size);
    static Ref<UIFont> boldSystemFontOfSize(CGFloat size);
    static Ref<UIFont> italicSystemFontOfSize(CGFloat size);
    static CGFloat systemFontSize() { return 14; }
    static CGFloat smallSystemFontSize() { return 12; }
    static CGFloat labelFontSize() { return 17; }
    static CGFloat buttonFontSize() { return 18; }
    // The family names fontconfig knows, sorted.
    static Ref<NSArray> familyNames();

    Ref<UIFont> fontWithSize(CGFloat size) const;
    const Ref<NSString>& fontName() const { return fontName_; }
    const Ref<NSString>& familyName() const { return familyName_; }
    CGFloat pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    // Metrics of the face at its size, in points.
    CGFloat ascender() const;
    CGFloat descender() const;  // negative
    CGFloat lineHeight() const;

    Ref<NSString> description() const override;
    NSUInteger hash() const override;
    Id copy() const override { return self(); }

protected:
    UIFont() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    friend class UIFontFactory;
    Ref<NSString> fontName_;
    Ref<NSString> familyName_;
    CGFloat pointSize_ = 0;
    bool bold_ = false;
    bool italic_ = false;
};
