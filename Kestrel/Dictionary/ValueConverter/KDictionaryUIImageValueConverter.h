#pragma once
// Images: an image itself; image data; a URL or text beginning "http://" or "https://", whose whole
// resource is read while the caller waits (fetchURLSynchronously); any other text names an image of the
// main bundle (imageNamed, shared with its cache); a dictionary {"image": <any of these>, "stretch":
// [leftCapWidth, topCapHeight] or "left,top"} makes the image stretchable when "stretch" has at least
// two elements. Data that is no image, a resource that cannot be read, a file URL outside the
// application's home and bundle, and a missing image give nil. A picture from data or a URL of more than
// kCGImageOutsidePictureMaximumPixels is shrunk to them, its proportions kept, as it is decoded.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryUIImageValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryUIImageValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryUIImageValueConverter() = default;
    void convertValue() override;
};
