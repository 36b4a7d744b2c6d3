/*
 * Converts values to colours by testing the value's kind in order: colour, image, number, then
 * text, where the text form is chosen by its prefix and suffix. braceComponents strips the braces
 * and the suffix and reads four floats for the RGBA and HSBA forms.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIColorValueConverter.h"

#include <cmath>

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_CLASS(KDictionaryUIColorValueConverter)

namespace {
// The four float components of "{a, b, c, d}" + suffix; false when there are fewer than four or one is
// not a finite number (too large for a float, "nan", "inf"), which describes no colour.
bool braceComponents(const Ref<NSString>& text, const char* suffix, CGFloat out[4]) {
    // Every "{" and every copy of the suffix is removed, so "{0.5, 0, 0, 1}(RGBA)" becomes "0.5,
    // 0, 0, 1" before splitting.
    Ref<NSString> inner = text->stringByReplacingOccurrencesOfString(ns("{"), ns(""))
                              ->stringByReplacingOccurrencesOfString(ns(suffix), ns(""));
    Ref<NSArray> pieces = KOutsideTextComponents(inner, ",", 4);
    if (pieces->count() < 4) return false;
    for (NSUInteger i = 0; i < 4; ++i) {
        // Each piece's float value is used as is; a component such as 1.5 is not clamped here.
        out[i] = as<NSString>(pieces->objectAtIndex(i))->floatValue();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}
}  // namespace

void KDictionaryUIColorValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<UIColor>()) return setConvertedValue(value);
    if (auto image = as<UIImage>(value)) return setConvertedValue(UIColor::colorWithPatternImage(image));
    if (auto number = as<NSNumber>(value)) return setConvertedValue(colorWithRGBAHex(number->unsignedIntValue()));
    auto text = as<NSString>(value);
    if (!text) return;
    if (text->hasPrefix("0x")) return setConvertedValue(colorWithRGBAHexString(text));
    CGFloat c[4];
    if (text->hasPrefix("{") && text->hasSuffix("}(RGBA)")) {
        // A brace text with a known suffix always returns here, so a failed parse leaves no
        // converted value rather than trying the name lookup.
        if (braceComponents(text, "}(RGBA)", c)) setConvertedValue(UIColor::colorWithRed(c[0], c[1], c[2], c[3]));
        return;
    }
    if (text->hasPrefix("{") && text->hasSuffix("}(HSBA)")) {
        if (braceComponents(text, "}(HSBA)", c)) setConvertedValue(UIColor::colorWithHue(c[0], c[1], c[2], c[3]));
        return;
    }
    // Any other brace text, such as "{1, 0, 0, 1}" without a suffix, gives nil instead of being
    // looked up as a name.
    if (text->hasPrefix("{")) return;
    // "red" becomes the class method name "redColor".
    setConvertedValue(UIColor::colorWithClassMethodName(text->stringByAppendingString("Color")));
}
