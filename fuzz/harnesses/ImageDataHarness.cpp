// Image data from outside (files, server answers, picked photographs): PNG or JPEG with its Exif
// orientation decoded into an image, never past the bitmap bounds that the header's size is checked
// against, and what decodes written out again as PNG and JPEG.
#include "fuzz/FuzzHarnesses.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/UIKit/UIImage.h"

namespace {
constexpr const char* kName = "image_data";
}

int fuzzImageData(const uint8_t* data, size_t size) {
    Ref<UIImage> image = UIImage::imageWithData(NSData::dataWithBytes(data, size));
    if (!image) return 0;
    const CGImageRef& bitmap = image->CGImage();
    FUZZ_CHECK(bitmap && bitmap->width() > 0 && bitmap->height() > 0, kName, "an image without pixels");
    FUZZ_CHECK(CGBitmapSizeIsAllowed(bitmap->width(), bitmap->height()), kName,
               "an image past the bitmap bounds");
    // Large pictures are only decoded: encoding them again would slow the search without reaching new code.
    if (bitmap->width() * bitmap->height() <= 256 * 256) {
        Ref<NSData> png = UIImagePNGRepresentation(image);
        FUZZ_CHECK(png, kName, "a decoded image gives no PNG data");
        FUZZ_CHECK(UIImageJPEGRepresentation(image, 0.5f), kName, "a decoded image gives no JPEG data");
        Ref<UIImage> back = UIImage::imageWithData(png);
        FUZZ_CHECK(back && back->CGImage()->width() == bitmap->width() && back->CGImage()->height() == bitmap->height(),
                   kName, "the PNG written does not read back with the same pixel size");
    }
    return 0;
}
