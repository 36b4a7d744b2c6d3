// The text converters to geometry structures and affine transforms, read by the platform's readers.
#include "Kestrel/Value/Converter/KValueConvertersFromTextPrivate.h"

#include <string_view>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIGeometry.h"

// Each converter passes its zero value's name, that value and the platform's string reader to the
// template below, so all six share one path.
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGPoint, KValueTypeNSString, KValueTypeCGPoint)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGSize, KValueTypeNSString, KValueTypeCGSize)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGRect, KValueTypeNSString, KValueTypeCGRect)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIEdgeInsets, KValueTypeNSString, KValueTypeUIEdgeInsets)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIOffset, KValueTypeNSString, KValueTypeUIOffset)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCGAffineTransform, KValueTypeNSString, KValueTypeCGAffineTransform)

namespace {
// A geometry text: the zero (identity) value for its exact name, else the platform's reader.
template <class T>
Id geometryFromText(const Id& input, std::string_view zeroName, T zero, T (*read)(const Ref<NSString>&)) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    // Only non-text input gives nil: the zero name is compared exactly and untrimmed, so "
    // CGRectZero" with a space goes to the reader, and whatever the reader returns for a text is
    // boxed.
    return NSValue::valueWith(text->isEqualToString(zeroName) ? zero : read(text));
}
}  // namespace

Id KValueConverterNSStringToCGPoint::convertValue(const Id& input) {
    // "{10, 20}" goes to CGPointFromString; "CGPointZero" gives (0, 0) without reading.
    return geometryFromText<CGPoint>(input, "CGPointZero", CGPointZero, CGPointFromString);
}

Id KValueConverterNSStringToCGSize::convertValue(const Id& input) {
    return geometryFromText<CGSize>(input, "CGSizeZero", CGSizeZero, CGSizeFromString);
}

Id KValueConverterNSStringToCGRect::convertValue(const Id& input) {
    return geometryFromText<CGRect>(input, "CGRectZero", CGRectZero, CGRectFromString);
}

Id KValueConverterNSStringToUIEdgeInsets::convertValue(const Id& input) {
    // Inset texts list top, left, bottom and right, as in "{8, 16, 8, 16}".
    return geometryFromText<UIEdgeInsets>(input, "UIEdgeInsetsZero", UIEdgeInsetsZero, UIEdgeInsetsFromString);
}

Id KValueConverterNSStringToUIOffset::convertValue(const Id& input) {
    return geometryFromText<UIOffset>(input, "UIOffsetZero", UIOffsetZero, UIOffsetFromString);
}

Id KValueConverterNSStringToCGAffineTransform::convertValue(const Id& input) {
    // The named value here is the identity, a = d = 1 and the rest 0, not an all-zero transform.
    return geometryFromText<CGAffineTransform>(input, "CGAffineTransformIdentity", CGAffineTransformIdentity,
                                               CGAffineTransformFromString);
}
