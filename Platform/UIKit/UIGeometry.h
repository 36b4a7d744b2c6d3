/*
 * Declares the insets and offset types as plain aggregates with defaulted equality, so the Equal
 * functions compare every field exactly. The string functions are defined in UIGeometry.cpp. The
 * specializations at the end give NSValue a type encoding, a name and a describe function for each
 * type, which is what lets valueWithUIEdgeInsets and valueWithUIOffset box them.
 */
#pragma once
// Edge insets, offsets and the platform's texts of geometry values ("{1, 2}", "{{0, 0}, {320, 50}}",
// "[1, 0, 0, 1, 0, 0]", "{2, 0, -2, 0}"). Reading a text takes its numbers in order and ignores the
// rest, so "{ 10 , 20 }" reads as well as "{10, 20}"; missing numbers read as 0.

#include <string>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/FoundationFwd.h"

// The fields are in the order the texts write and read them: top, left, bottom, right.
struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right) {
    return {top, left, bottom, right};
}
inline bool UIEdgeInsetsEqualToEdgeInsets(UIEdgeInsets a, UIEdgeInsets b) { return a == b; }
// Nothing is clamped, so insets wider than the rectangle give a negative size. For example, {{0,
// 0}, {100, 50}} inset by {5, 10, 5, 10} gives {{10, 5}, {80, 40}}.
inline CGRect UIEdgeInsetsInsetRect(CGRect rect, UIEdgeInsets insets) {
    return {{rect.origin.x + insets.left, rect.origin.y + insets.top},
            {rect.size.width - insets.left - insets.right, rect.size.height - insets.top - insets.bottom}};
}

struct UIOffset {
    CGFloat horizontal = 0, vertical = 0;
    bool operator==(const UIOffset&) const = default;
};
inline constexpr UIOffset UIOffsetZero{};
inline UIOffset UIOffsetMake(CGFloat horizontal, CGFloat vertical) { return {horizontal, vertical}; }
inline bool UIOffsetEqualToOffset(UIOffset a, UIOffset b) { return a == b; }

// Numbers are written with %g, so only six significant digits survive a round trip through the
// text.
Ref<NSString> NSStringFromCGPoint(CGPoint point);
Ref<NSString> NSStringFromCGSize(CGSize size);
Ref<NSString> NSStringFromCGRect(CGRect rect);
Ref<NSString> NSStringFromCGAffineTransform(CGAffineTransform transform);
Ref<NSString> NSStringFromUIEdgeInsets(UIEdgeInsets insets);
Ref<NSString> NSStringFromUIOffset(UIOffset offset);
// Zero values for nil.
CGPoint CGPointFromString(const Ref<NSString>& text);
CGSize CGSizeFromString(const Ref<NSString>& text);
CGRect CGRectFromString(const Ref<NSString>& text);
// Unlike the other readers, this one gives the identity for nil rather than zeros.
CGAffineTransform CGAffineTransformFromString(const Ref<NSString>& text);
UIEdgeInsets UIEdgeInsetsFromString(const Ref<NSString>& text);
UIOffset UIOffsetFromString(const Ref<NSString>& text);

template <>
inline constexpr const char* NSTypeEncoding<UIEdgeInsets> = "{UIEdgeInsets=ffff}";
template <>
inline constexpr const char* NSTypeEncoding<UIOffset> = "{UIOffset=ff}";
template <>
struct NSValueType<UIEdgeInsets> {
    static constexpr const char* name = "UIEdgeInsets";
    static std::string describe(const UIEdgeInsets& v);
};
template <>
struct NSValueType<UIOffset> {
    static constexpr const char* name = "UIOffset";
    static std::string describe(const UIOffset& v);
};

// The platform's NSValue additions of UIKit.
Ref<NSValue> valueWithCGAffineTransform(CGAffineTransform t);
Ref<NSValue> valueWithUIEdgeInsets(UIEdgeInsets insets);
Ref<NSValue> valueWithUIOffset(UIOffset offset);
