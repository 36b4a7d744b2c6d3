// The converters to colours, fonts and images from texts, numbers, data, URLs and images.
#include "Kestrel/Value/Converter/KValueConvertersFromTextPrivate.h"

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"

using kvalue_text::trimmed;

K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIColor, KValueTypeNSString, KValueTypeUIColor)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIFont, KValueTypeNSString, KValueTypeUIFont)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIImage, KValueTypeNSString, KValueTypeUIImage)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSNumberToUIColor, KValueTypeNSNumber, KValueTypeUIColor)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSNumberToUIFont, KValueTypeNSNumber, KValueTypeUIFont)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDataToUIImage, KValueTypeNSData, KValueTypeUIImage)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSURLToUIImage, KValueTypeNSURL, KValueTypeUIImage)
K_DEFINE_VALUE_CONVERTER(KValueConverterUIImageToUIColor, KValueTypeUIImage, KValueTypeUIColor)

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

Id KValueConverterNSNumberToUIColor::convertValue(const Id& input) {
    auto number = as<NSNumber>(input);
    return number ? colorWithRGBAHex(number->unsignedIntValue()) : nullptr;
}

Id KValueConverterNSNumberToUIFont::convertValue(const Id& input) {
    auto number = as<NSNumber>(input);
    // A size from outside beyond the bound of such fonts (or NaN, or negative) makes no font.
    if (!number || !UIFontIsAcceptableOutsidePointSize(number->doubleValue())) return nullptr;
    return UIFont::systemFontOfSize(CGFloat(number->doubleValue()));
}

Id KValueConverterNSDataToUIImage::convertValue(const Id& input) {
    // Descriptions can come from the application's server: a picture is decoded within the bound of
    // pictures from outside, shrunk to it when it is larger.
    auto data = as<NSData>(input);
    return data ? UIImage::imageWithDataToFill(data, CGImageDecodeTargetWithin()) : nullptr;
}

Id KValueConverterNSURLToUIImage::convertValue(const Id& input) {
    // Descriptions can come from the application's server: an image file is read only inside the
    // application's home or bundle.
    Ref<NSURL> url = KDictionaryConfinedURL(as<NSURL>(input), KDictionaryFileAccess::Reading, "KValueConverterNSURLToUIImage");
    Ref<NSData> data = url ? fetchURLSynchronously(url) : nullptr;
    if (!data) return nullptr;
    return KValueConverter_convertValue(data, KValueTypeNSData::valueType(), KValueTypeUIImage::valueType());
}

Id KValueConverterUIImageToUIColor::convertValue(const Id& input) {
    auto image = as<UIImage>(input);
    return image ? UIColor::colorWithPatternImage(image) : nullptr;
}
