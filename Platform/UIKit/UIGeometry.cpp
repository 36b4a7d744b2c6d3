/*
 * Writes geometry values as the platform's texts and reads them back. The writers format each
 * number with %g through number(); the point, size, rectangle and transform writers wrap the texts
 * of the NSStringFrom...Text functions. Every reader goes through numbers(), which asks for as
 * many values as its type has and pads with zeros, so any text, even nil, gives a value.
 */
#include "Platform/UIKit/UIGeometry.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

namespace {
// %g keeps at most six significant digits and drops trailing zeros: 320.0 writes as "320", 1234567
// as "1.23457e+06". The 32-byte buffer holds any such text.
std::string number(CGFloat value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

// The numbers of the text in order; at least `count` of them, zeros for the missing ones.
std::vector<CGFloat> numbers(const Ref<NSString>& text, size_t count) {
    std::vector<CGFloat> result;
    if (text) {
        const char* p = text->UTF8String();
        while (*p) {
            char* end = nullptr;
            // A number may start only at a digit, sign or point; strtod then takes all it can,
            // exponent included. A lone sign or point that strtod cannot read is stepped over, so
            // "{-, 3}" gives just 3.
            bool numeric = (*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.';
            double value = numeric ? std::strtod(p, &end) : 0;
            if (numeric && end != p) {
                result.push_back(static_cast<CGFloat>(value));
                p = end;
            } else {
                ++p;
            }
        }
    }
    // Extra numbers are kept and missing ones added as zeros: "{1}" asked for 2 gives {1, 0}.
    // Callers read only the first count.
    result.resize(std::max(result.size(), count), 0);
    return result;
}
}  // namespace

Ref<NSString> NSStringFromCGPoint(CGPoint point) { return NSString::fromUTF8(NSStringFromCGPointText(point)); }
Ref<NSString> NSStringFromCGSize(CGSize size) { return NSString::fromUTF8(NSStringFromCGSizeText(size)); }
Ref<NSString> NSStringFromCGRect(CGRect rect) { return NSString::fromUTF8(NSStringFromCGRectText(rect)); }

Ref<NSString> NSStringFromCGAffineTransform(CGAffineTransform t) {
    return NSString::fromUTF8(NSStringFromCGAffineTransformText(t));
}

Ref<NSString> NSStringFromUIEdgeInsets(UIEdgeInsets i) {
    return NSString::fromUTF8("{" + number(i.top) + ", " + number(i.left) + ", " + number(i.bottom) + ", " +
                              number(i.right) + "}");
}

Ref<NSString> NSStringFromUIOffset(UIOffset o) {
    return NSString::fromUTF8("{" + number(o.horizontal) + ", " + number(o.vertical) + "}");
}

CGPoint CGPointFromString(const Ref<NSString>& text) {
    auto n = numbers(text, 2);
    return {n[0], n[1]};
}

CGSize CGSizeFromString(const Ref<NSString>& text) {
    auto n = numbers(text, 2);
    return {n[0], n[1]};
}

CGRect CGRectFromString(const Ref<NSString>& text) {
    auto n = numbers(text, 4);
    return {{n[0], n[1]}, {n[2], n[3]}};
}

CGAffineTransform CGAffineTransformFromString(const Ref<NSString>& text) {
    // Nil gives the identity, but a text with no numbers gives six zeros, because numbers() pads
    // them.
    if (!text) return CGAffineTransformIdentity;
    auto n = numbers(text, 6);
    return {n[0], n[1], n[2], n[3], n[4], n[5]};
}

UIEdgeInsets UIEdgeInsetsFromString(const Ref<NSString>& text) {
    auto n = numbers(text, 4);
    return {n[0], n[1], n[2], n[3]};
}

UIOffset UIOffsetFromString(const Ref<NSString>& text) {
    auto n = numbers(text, 2);
    return {n[0], n[1]};
}

// The type name, then the text of NSStringFromUIEdgeInsets, e.g. "UIEdgeInsets: {1, 2, 3, 4}".
std::string NSValueType<UIEdgeInsets>::describe(const UIEdgeInsets& v) {
    return "UIEdgeInsets: " + NSStringFromUIEdgeInsets(v)->utf8();
}

std::string NSValueType<UIOffset>::describe(const UIOffset& v) { return "UIOffset: " + NSStringFromUIOffset(v)->utf8(); }

Ref<NSValue> valueWithCGAffineTransform(CGAffineTransform t) { return NSValue::valueWith(t); }
Ref<NSValue> valueWithUIEdgeInsets(UIEdgeInsets insets) { return NSValue::valueWith(insets); }
Ref<NSValue> valueWithUIOffset(UIOffset offset) { return NSValue::valueWith(offset); }
