/*
 * Turns a font, a number, a name or a dictionary into a font. Numbers and dictionary sizes are
 * checked first with UIFontIsAcceptableOutsidePointSize, and a refused size leaves no converted
 * value.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIFontValueConverter.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIFont.h"

K_DEFINE_CLASS(KDictionaryUIFontValueConverter)

void KDictionaryUIFontValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<UIFont>()) return setConvertedValue(value);
    // A size from outside beyond the bound of such fonts (or NaN, or negative) makes no font.
    if (auto number = as<NSNumber>(value)) {
        if (!UIFontIsAcceptableOutsidePointSize(number->doubleValue())) return;
        return setConvertedValue(UIFont::systemFontOfSize(CGFloat(number->doubleValue())));
    }
    // A bare name always uses the system font size, so it needs no size check.
    if (auto name = as<NSString>(value)) return setConvertedValue(UIFont::fontWithName(name, UIFont::systemFontSize()));
    auto dictionary = as<NSDictionary>(value);
    if (!dictionary) return;
    double points = doubleValueOf(dictionary->objectForKey("size"));
    // The size is checked before the name is read, so a refused size gives nil even with a valid
    // name.
    if (!UIFontIsAcceptableOutsidePointSize(points)) return;
    auto size = CGFloat(points);
    auto name = as<NSString>(dictionary->objectForKey("name"));
    if (name && name->isEqualToString("system")) {
        // "bold" is tested before "italic", so a dictionary with both gives the bold system font.
        if (boolValueOf(dictionary->objectForKey("bold"))) return setConvertedValue(UIFont::boldSystemFontOfSize(size));
        if (boolValueOf(dictionary->objectForKey("italic"))) return setConvertedValue(UIFont::italicSystemFontOfSize(size));
        return setConvertedValue(UIFont::systemFontOfSize(size));
    }
    // A dictionary without a string "name" gives no font.
    if (name) setConvertedValue(UIFont::fontWithName(name, size));
}
