#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIImageValueConverter.h"

#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_CLASS(KDictionaryUIImageValueConverter)

namespace {
// Values may come from the application's server: a picture is decoded within the bound of pictures from
// outside, shrunk to it when it is larger.
Ref<UIImage> imageOfData(const Ref<NSData>& data) {
    return data ? UIImage::imageWithDataToFill(data, CGImageDecodeTargetWithin()) : nullptr;
}

// The image at a web URL, or in a file of the application's home or bundle.
Ref<UIImage> imageAtURL(Ref<NSURL> url) {
    url = KDictionaryConfinedURL(url, KDictionaryFileAccess::Reading, "KDictionaryUIImageValueConverter");
    return imageOfData(url ? fetchURLSynchronously(url) : nullptr);
}
}  // namespace

void KDictionaryUIImageValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<UIImage>()) return setConvertedValue(value);
    if (auto data = as<NSData>(value)) return setConvertedValue(imageOfData(data));
    if (auto url = as<NSURL>(value)) return setConvertedValue(imageAtURL(url));
    if (auto text = as<NSString>(value)) {
        // Both web schemes are downloads; the secure one would otherwise be looked up as a resource name
        // and silently give nothing.
        if (text->hasPrefix("http://") || text->hasPrefix("https://")) {
            Ref<NSURL> url = NSURL::URLWithString(text);
            return setConvertedValue(url ? imageAtURL(url) : nullptr);
        }
        return setConvertedValue(UIImage::imageNamed(text));
    }
    auto description = as<NSDictionary>(value);
    if (!description) return;
    Ref<UIImage> image = convertValueToValueOfType<UIImage>(description->objectForKey("image"), KDictionaryValueTypeUIImage);
    Id stretchValue = description->objectForKey("stretch");
    Ref<NSArray> stretch = stretchValue ? convertValueToValueOfType<NSArray>(stretchValue, KDictionaryValueTypeNSArray)
                                        : nullptr;
    if (image && stretch && stretch->count() > 1) {
        image = image->stretchableImageWithLeftCapWidth(intValueOf(stretch->objectAtIndex(0)),
                                                        intValueOf(stretch->objectAtIndex(1)));
    }
    setConvertedValue(image);
}
