#include "Kestrel/Value/Converter/KValueConvertersFromText.h"

#include <string>
#include <string_view>

#include "Kestrel/Categories/NSScanner+KNSScannerEnhancements.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSCharacterSet.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSScanner.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGPoint, KValueTypeNSString, KValueTypeCGPoint)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGSize, KValueTypeNSString, KValueTypeCGSize)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGRect, KValueTypeNSString, KValueTypeCGRect)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIEdgeInsets, KValueTypeNSString, KValueTypeUIEdgeInsets)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIOffset, KValueTypeNSString, KValueTypeUIOffset)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGAffineTransform, KValueTypeNSString, KValueTypeCGAffineTransform)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCATransform3D, KValueTypeNSString, KValueTypeCATransform3D)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIViewAutoresizing, KValueTypeNSString, KValueTypeUIViewAutoresizing)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIColor, KValueTypeNSString, KValueTypeUIColor)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIFont, KValueTypeNSString, KValueTypeUIFont)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIImage, KValueTypeNSString, KValueTypeUIImage)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToNSURL, KValueTypeNSString, KValueTypeNSURL)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToNSArray, KValueTypeNSString, KValueTypeNSArray)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToNSDictionary, KValueTypeNSString, KValueTypeNSDictionary)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToClass, KValueTypeNSString, KValueTypeClass)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToSEL, KValueTypeNSString, KValueTypeSEL)
K_DEFINE_VALUE_CONVERTER(KValueConverterSELToNSString, KValueTypeSEL, KValueTypeNSString)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSNumberToUIColor, KValueTypeNSNumber, KValueTypeUIColor)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSNumberToUIFont, KValueTypeNSNumber, KValueTypeUIFont)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSNumberToUIViewAutoresizing, KValueTypeNSNumber, KValueTypeUIViewAutoresizing)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDataToUIImage, KValueTypeNSData, KValueTypeUIImage)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSURLToUIImage, KValueTypeNSURL, KValueTypeUIImage)
K_DEFINE_VALUE_CONVERTER(KValueConverterUIImageToUIColor, KValueTypeUIImage, KValueTypeUIColor)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSArrayToNSDictionary, KValueTypeNSArray, KValueTypeNSDictionary)

namespace {
Ref<NSString> trimmed(const Ref<NSString>& text) {
    return text->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet());
}

// A geometry text: the zero (identity) value for its exact name, else the platform's reader.
template <class T>
Id geometryFromText(const Id& input, std::string_view zeroName, T zero, T (*read)(const Ref<NSString>&)) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    return NSValue::valueWith(text->isEqualToString(zeroName) ? zero : read(text));
}

// JSON text handed to the reader as UTF-8; nil, with the reader's complaint logged, when it refuses it.
Id JSONObjectFromText(const Ref<NSString>& text, const char* converter) {
    Ref<NSError> error;
    Id object = NSJSONSerialization::JSONObjectWithData(dataUsingUTF8Encoding(text), NSJSONReadingOptions(0), &error);
    if (!object) NSLog("%s: %@", converter, error ? error->description() : ns("unreadable JSON"));
    return object;
}

// The autoresizing flag names and their masks.
struct MaskName {
    std::string_view name;
    NSUInteger mask;
};
constexpr MaskName kMaskNames[] = {
    {"UIViewAutoresizingNone", 0},
    {"UIViewAutoresizingFlexibleLeftMargin", 1},
    {"UIViewAutoresizingFlexibleWidth", 2},
    {"UIViewAutoresizingFlexibleRightMargin", 4},
    {"UIViewAutoresizingFlexibleTopMargin", 8},
    {"UIViewAutoresizingFlexibleHeight", 16},
    {"UIViewAutoresizingFlexibleBottomMargin", 32},
};
}  // namespace

Id KValueConverterNSStringToCGPoint::convertValue(const Id& input) {
    return geometryFromText<CGPoint>(input, "CGPointZero", CGPointZero, CGPointFromString);
}

Id KValueConverterNSStringToCGSize::convertValue(const Id& input) {
    return geometryFromText<CGSize>(input, "CGSizeZero", CGSizeZero, CGSizeFromString);
}

Id KValueConverterNSStringToCGRect::convertValue(const Id& input) {
    return geometryFromText<CGRect>(input, "CGRectZero", CGRectZero, CGRectFromString);
}

Id KValueConverterNSStringToUIEdgeInsets::convertValue(const Id& input) {
    return geometryFromText<UIEdgeInsets>(input, "UIEdgeInsetsZero", UIEdgeInsetsZero, UIEdgeInsetsFromString);
}

Id KValueConverterNSStringToUIOffset::convertValue(const Id& input) {
    return geometryFromText<UIOffset>(input, "UIOffsetZero", UIOffsetZero, UIOffsetFromString);
}

Id KValueConverterNSStringToCGAffineTransform::convertValue(const Id& input) {
    return geometryFromText<CGAffineTransform>(input, "CGAffineTransformIdentity", CGAffineTransformIdentity,
                                               CGAffineTransformFromString);
}

Id KValueConverterNSStringToCATransform3D::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    if (text->isEqualToString("CATransform3DIdentity")) return NSValue::valueWith(CATransform3DIdentity);
    NSRange bracket = text->rangeOfString("[");
    if (bracket.location == NSUInteger(NSNotFound)) {
        NSLog("KValueConverterNSStringToCATransform3D: no \"[\" in %@", text);
        return nullptr;
    }
    auto scanner = NSScanner::scannerWithString(text->substringFromIndex(bracket.location + 1));
    CGFloat m[16];
    for (int i = 0; i < 16; ++i) {
        if (!KNSScannerEnhancements_scanCGFloat(scanner, &m[i])) {
            NSLog("KValueConverterNSStringToCATransform3D: %d numbers where sixteen are needed in %@", i, text);
            return nullptr;
        }
        if (i < 15) scanner->scanString(ns(","), nullptr);
    }
    CATransform3D t;
    t.m11 = m[0], t.m12 = m[1], t.m13 = m[2], t.m14 = m[3];
    t.m21 = m[4], t.m22 = m[5], t.m23 = m[6], t.m24 = m[7];
    t.m31 = m[8], t.m32 = m[9], t.m33 = m[10], t.m34 = m[11];
    t.m41 = m[12], t.m42 = m[13], t.m43 = m[14], t.m44 = m[15];
    return NSValue::valueWith(t);
}

bool KValueConverterNSStringToUIViewAutoresizing::maskValueWithString(const Ref<NSString>& name, NSUInteger* mask) {
    for (const MaskName& entry : kMaskNames) {
        if (name->isEqualToString(entry.name)) {
            *mask = entry.mask;
            return true;
        }
    }
    return false;
}

bool KValueConverterNSStringToUIViewAutoresizing::maskValueByApplyingOperationToValueAndValue(
    const Ref<NSString>& operation, NSUInteger value, NSUInteger other, NSUInteger* result) {
    if (operation->isEqualToString("|")) {
        *result = value | other;
    } else if (operation->isEqualToString("&")) {
        *result = value & other;
    } else {
        return false;
    }
    return true;
}

Id KValueConverterNSStringToUIViewAutoresizing::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    // Operands and operators, left to right, without precedence.
    const std::string& utf8 = text->utf8();
    auto piece = [&](size_t from, size_t to) { return trimmed(NSString::stringWithUTF8String(utf8.substr(from, to - from))); };
    NSUInteger value = 0;
    Ref<NSString> pendingOperator;
    size_t start = 0;
    for (size_t i = 0; i <= utf8.size(); ++i) {
        if (i < utf8.size() && utf8[i] != '|' && utf8[i] != '&') continue;
        Ref<NSString> operand = piece(start, i);
        NSUInteger mask = 0;
        if (!maskValueWithString(operand, &mask)) {
            NSLog("%@ is invalid", operand);
            return nullptr;
        }
        if (!pendingOperator) {
            value = mask;
        } else if (!maskValueByApplyingOperationToValueAndValue(pendingOperator, value, mask, &value)) {
            NSLog("%@ is invalid", pendingOperator);
            return nullptr;
        }
        if (i < utf8.size()) pendingOperator = NSString::stringWithUTF8String(std::string_view(&utf8[i], 1));
        start = i + 1;
    }
    return NSNumber::numberWithUnsignedInteger(value);
}

Id KValueConverterNSStringToUIColor::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    // The forms are those of the dictionary value converter's colour texts, on the trimmed text.
    return KDictionaryValueConverter::convertValueToValueOfType(trimmed(text), KDictionaryValueTypeUIColor);
}

Id KValueConverterNSStringToUIFont::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    return text ? UIFont::fontWithName(text, UIFont::systemFontSize()) : nullptr;
}

Id KValueConverterNSStringToUIImage::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    if (text->hasPrefix("file://") || text->hasPrefix("http://") || text->hasPrefix("https://")) {
        Id url = KValueConverter_convertValue(text, KValueTypeNSString::valueType(), KValueTypeNSURL::valueType());
        return url ? KValueConverter_convertValue(url, KValueTypeNSURL::valueType(), KValueTypeUIImage::valueType())
                   : nullptr;
    }
    return UIImage::imageNamed(text);
}

Id KValueConverterNSStringToNSURL::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    if (text->length() == 0) return nullptr;
    if (text->hasPrefix("/")) return NSURL::fileURLWithPath(text);
    return NSURL::URLWithString(text);
}

Id KValueConverterNSStringToNSArray::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    if (text->hasPrefix("[") && text->hasSuffix("]")) {
        return as<NSArray>(JSONObjectFromText(text, "KValueConverterNSStringToNSArray"));
    }
    if (text->rangeOfString(",").location == NSUInteger(NSNotFound)) return nullptr;
    return text->componentsSeparatedByString(",");
}

Id KValueConverterNSStringToNSDictionary::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    if (!text->hasPrefix("{") || !text->hasSuffix("}")) return nullptr;
    return as<NSDictionary>(JSONObjectFromText(text, "KValueConverterNSStringToNSDictionary"));
}

Id KValueConverterNSStringToClass::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    return text ? NSClassFromString(text) : nullptr;
}

Id KValueConverterNSStringToSEL::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    return text->length() > 0 ? NSValue::valueWithSelector(NSSelectorFromString(text)) : nullptr;
}

Id KValueConverterSELToNSString::convertValue(const Id& input) {
    auto boxed = as<NSValue>(input);
    return boxed && boxed->holds<SEL>() ? NSStringFromSelector(boxed->selectorValue()) : nullptr;
}

Id KValueConverterNSNumberToUIColor::convertValue(const Id& input) {
    auto number = as<NSNumber>(input);
    return number ? colorWithRGBAHex(number->unsignedIntValue()) : nullptr;
}

Id KValueConverterNSNumberToUIFont::convertValue(const Id& input) {
    auto number = as<NSNumber>(input);
    return number ? UIFont::systemFontOfSize(number->floatValue()) : nullptr;
}

Id KValueConverterNSNumberToUIViewAutoresizing::convertValue(const Id& input) {
    auto number = as<NSNumber>(input);
    return number ? NSNumber::numberWithUnsignedInteger(number->unsignedIntegerValue()) : nullptr;
}

Id KValueConverterNSDataToUIImage::convertValue(const Id& input) {
    auto data = as<NSData>(input);
    return data ? UIImage::imageWithData(data) : nullptr;
}

Id KValueConverterNSURLToUIImage::convertValue(const Id& input) {
    auto url = as<NSURL>(input);
    Ref<NSData> data = url ? fetchURLSynchronously(url) : nullptr;
    if (!data) return nullptr;
    return KValueConverter_convertValue(data, KValueTypeNSData::valueType(), KValueTypeUIImage::valueType());
}

Id KValueConverterUIImageToUIColor::convertValue(const Id& input) {
    auto image = as<UIImage>(input);
    return image ? UIColor::colorWithPatternImage(image) : nullptr;
}

Id KValueConverterNSArrayToNSDictionary::convertValue(const Id& input) {
    auto array = as<NSArray>(input);
    if (!array) return nullptr;
    auto dictionary = NSMutableDictionary::dictionaryWithCapacity(array->count());
    int index = 0;
    for (const Id& element : *array) dictionary->setObjectForKey(element, NSString::stringWithFormat("%d", index++));
    return dictionary;
}

void registerTextValueConverters() {
    KValueConverter::addConverterClass<KValueConverterNSStringToCGPoint>();
    KValueConverter::addConverterClass<KValueConverterNSStringToCGSize>();
    KValueConverter::addConverterClass<KValueConverterNSStringToCGRect>();
    KValueConverter::addConverterClass<KValueConverterNSStringToUIEdgeInsets>();
    KValueConverter::addConverterClass<KValueConverterNSStringToUIOffset>();
    KValueConverter::addConverterClass<KValueConverterNSStringToCGAffineTransform>();
    KValueConverter::addConverterClass<KValueConverterNSStringToCATransform3D>();
    KValueConverter::addConverterClass<KValueConverterNSStringToUIViewAutoresizing>();
    KValueConverter::addConverterClass<KValueConverterNSStringToUIColor>();
    KValueConverter::addConverterClass<KValueConverterNSStringToUIFont>();
    KValueConverter::addConverterClass<KValueConverterNSStringToUIImage>();
    KValueConverter::addConverterClass<KValueConverterNSStringToNSURL>();
    KValueConverter::addConverterClass<KValueConverterNSStringToNSArray>();
    KValueConverter::addConverterClass<KValueConverterNSStringToNSDictionary>();
    KValueConverter::addConverterClass<KValueConverterNSStringToClass>();
    KValueConverter::addConverterClass<KValueConverterNSStringToSEL>();
    KValueConverter::addConverterClass<KValueConverterSELToNSString>();
    KValueConverter::addConverterClass<KValueConverterNSNumberToUIColor>();
    KValueConverter::addConverterClass<KValueConverterNSNumberToUIFont>();
    KValueConverter::addConverterClass<KValueConverterNSNumberToUIViewAutoresizing>();
    KValueConverter::addConverterClass<KValueConverterNSDataToUIImage>();
    KValueConverter::addConverterClass<KValueConverterNSURLToUIImage>();
    KValueConverter::addConverterClass<KValueConverterUIImageToUIColor>();
    KValueConverter::addConverterClass<KValueConverterNSArrayToNSDictionary>();
}
