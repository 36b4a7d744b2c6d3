// The text converters' shared reading of a text and their registration, in order.
#include "Kestrel/Value/Converter/KValueConvertersFromTextPrivate.h"

#include "Platform/Foundation/NSCharacterSet.h"
#include "Platform/Foundation/NSString.h"

// Removes white space and line ends only at the two ends, so " 0x11223344 " becomes "0x11223344"
// while an inner space, as in "a b", stays. The colour, autoresizing, object and 3D transform
// converters read their texts through it; the geometry converters do not.
Ref<NSString> kvalue_text::trimmed(const Ref<NSString>& text) {
    return text->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet());
}

// Adds each converter class to the typed value system with one addConverterClass call, in the
// order the header lists them. The image converters reach the text-to-URL, URL-to-image and
// data-to-image conversions through KValueConverter_convertValue rather than by calling those
// classes directly, so each step is chosen by the system from its value types.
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
