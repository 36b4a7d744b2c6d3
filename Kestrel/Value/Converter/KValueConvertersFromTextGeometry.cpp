// The text converters to geometry structures and transforms.
#include "Kestrel/Value/Converter/KValueConvertersFromTextPrivate.h"

#include <string_view>

#include "Kestrel/Categories/NSScanner+KNSScannerEnhancements.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSScanner.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/UIKit/UIGeometry.h"

using kvalue_text::trimmed;

K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGPoint, KValueTypeNSString, KValueTypeCGPoint)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGSize, KValueTypeNSString, KValueTypeCGSize)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGRect, KValueTypeNSString, KValueTypeCGRect)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIEdgeInsets, KValueTypeNSString, KValueTypeUIEdgeInsets)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIOffset, KValueTypeNSString, KValueTypeUIOffset)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGAffineTransform, KValueTypeNSString, KValueTypeCGAffineTransform)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCATransform3D, KValueTypeNSString, KValueTypeCATransform3D)

namespace {
// A geometry text: the zero (identity) value for its exact name, else the platform's reader.
template <class T>
Id geometryFromText(const Id& input, std::string_view zeroName, T zero, T (*read)(const Ref<NSString>&)) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    return NSValue::valueWith(text->isEqualToString(zeroName) ? zero : read(text));
}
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
