#pragma once
// Converters of the typed value system from texts, numbers, data, URLs, images, selectors and arrays:
// the geometry structures, transforms, autoresizing masks, colours, fonts, images, URLs, arrays,
// dictionaries, classes and selectors that nested entries of descriptions take.
//
// Texts: "CGPointZero", "CGSizeZero", "CGRectZero", "UIEdgeInsetsZero", "UIOffsetZero" and
// "CGAffineTransformIdentity" (compared exactly) give those values, other geometry texts are read by the
// platform's readers ({{0, 0}, {320, 50}}); a 3-D transform is "CATransform3DIdentity" or sixteen
// numbers after a "[" separated by ","; a mask is flag names joined by "|" and "&", applied left to right;
// colours, fonts, images, URLs, arrays and dictionaries take the forms their converters name. A text that
// does not fit gives nil, with a log line where it is malformed.

#include "Kestrel/Value/Converter/KValueConverterMacros.h"

K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToCGPoint, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToCGSize, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToCGRect, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToUIEdgeInsets, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToUIOffset, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToCGAffineTransform, KValueConverter)
// nil when the text has no "[" or fewer than sixteen numbers after it.
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToCATransform3D, KValueConverter)

class KValueConverterNSStringToUIViewAutoresizing : public KValueConverter {
    K_CLASS(KValueConverterNSStringToUIViewAutoresizing, KValueConverter)
    K_VALUE_CONVERTER_TYPES
    // nil when a name or an operator is unknown.
    Id convertValue(const Id& input) override;
    // The mask of one flag name ("UIViewAutoresizingFlexibleWidth" 2); false for an unknown name.
    static bool maskValueWithString(const Ref<NSString>& name, NSUInteger* mask);
    // "|" or "&" applied to the two values; false for another operator.
    static bool maskValueByApplyingOperationToValueAndValue(const Ref<NSString>& operation, NSUInteger value,
                                                             NSUInteger other, NSUInteger* result);

protected:
    KValueConverterNSStringToUIViewAutoresizing() = default;
};

// "0x" and eight hexadecimal digits (other lengths raise KInvalidArgumentException), a name N of the colour
// class method N + "Color", "{r, g, b, a}(RGBA)" or "{h, s, b, a}(HSBA)"; trimmed first.
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToUIColor, KValueConverterToNSObject)
// The font of that name at the system font size.
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToUIFont, KValueConverterToNSObject)
// A "file://", "http://" or "https://" text through a URL; any other text names a bundled image.
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToUIImage, KValueConverterToNSObject)
// Trimmed: empty gives nil, "/..." a file URL, anything else a parsed URL.
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToNSURL, KValueConverterToNSObject)
// "[...]" read as JSON (nil when the reader refuses it), else the pieces between commas (nil with none).
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToNSArray, KValueConverterToNSObject)
// "{...}" read as JSON (nil when the reader refuses it); any other text nil.
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToNSDictionary, KValueConverterToNSObject)
// The registered class of that name (untrimmed); nil when there is none.
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToClass, KValueConverter)
// The selector named by the trimmed text, boxed with valueWithSelector.
K_VALUE_CONVERTER_CLASS(KValueConverterNSStringToSEL, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterSELToNSString, KValueConverterToNSObject)
// The colour 0xRRGGBBAA of the number's unsigned value.
K_VALUE_CONVERTER_CLASS(KValueConverterNSNumberToUIColor, KValueConverterToNSObject)
// The system font of that size.
K_VALUE_CONVERTER_CLASS(KValueConverterNSNumberToUIFont, KValueConverterToNSObject)
K_VALUE_CONVERTER_CLASS(KValueConverterNSNumberToUIViewAutoresizing, KValueConverter)
// The picture in the data; one of more than kCGImageOutsidePictureMaximumPixels is shrunk to them, its
// proportions kept, as it is decoded.
K_VALUE_CONVERTER_CLASS(KValueConverterNSDataToUIImage, KValueConverterToNSObject)
// The URL's contents read synchronously, as image data; nil when they cannot be read, and for a file
// outside the application's home and bundle (links and ".." resolved).
K_VALUE_CONVERTER_CLASS(KValueConverterNSURLToUIImage, KValueConverterToNSObject)
// A pattern colour of the image.
K_VALUE_CONVERTER_CLASS(KValueConverterUIImageToUIColor, KValueConverterToNSObject)
// The elements under the index texts "0", "1", ...
K_VALUE_CONVERTER_CLASS(KValueConverterNSArrayToNSDictionary, KValueConverterToNSObject)

// Registers the converters above, in this order.
void registerTextValueConverters();
