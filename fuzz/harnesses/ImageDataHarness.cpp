// Image data from outside (files, server answers, picked photographs): its header read as every reader of
// a picture's size reads it (a web page's images), PNG or JPEG with its Exif orientation decoded into an
// image, never past the bitmap bounds that the header's size is checked against, and of the size that the
// header claims, and what decodes written out again as PNG and JPEG; and the same data decoded for a small
// view, shrunk as it is decoded to no more than the view's pixels.
#include <algorithm>
#include <optional>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGImageCodecs.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/UIKit/UIImage.h"

namespace {
constexpr const char* kImageDataName = "image_data";
}

int fuzzImageData(const uint8_t* data, size_t size) {
    std::optional<CGImageHeader> header = CGImageReadHeader(data, size);
    FUZZ_CHECK(!header || header->format == CGImageDataFormatOf(data, size), kImageDataName,
               "a header read of another format than the data's first bytes say");
    Ref<UIImage> fitted = UIImage::imageWithDataToFill(NSData::dataWithBytes(data, size), {{17, 9}});
    if (fitted) {
        size_t width = fitted->CGImage()->width(), height = fitted->CGImage()->height();
        // Turned a quarter by its orientation, the picture fills the view turned.
        FUZZ_CHECK(width > 0 && height > 0 && std::max(width, height) <= 17 && std::min(width, height) <= 9, kImageDataName,
                   "an image decoded for a view keeps more than the view's pixels");
    }
    Ref<UIImage> image = UIImage::imageWithData(NSData::dataWithBytes(data, size));
    if (!image) return 0;
    const CGImageRef& bitmap = image->CGImage();
    FUZZ_CHECK(bitmap && bitmap->width() > 0 && bitmap->height() > 0, kImageDataName, "an image without pixels");
    FUZZ_CHECK(CGBitmapSizeIsAllowed(bitmap->width(), bitmap->height()), kImageDataName,
               "an image past the bitmap bounds");
    FUZZ_CHECK(header && header->width == bitmap->width() && header->height == bitmap->height(), kImageDataName,
               "a picture decoded whole at another size than its header claims");
    // Large pictures are only decoded: encoding them again would slow the search without reaching new code.
    if (bitmap->width() * bitmap->height() <= 256 * 256) {
        Ref<NSData> png = UIImagePNGRepresentation(image);
        FUZZ_CHECK(png, kImageDataName, "a decoded image gives no PNG data");
        FUZZ_CHECK(UIImageJPEGRepresentation(image, 0.5f), kImageDataName, "a decoded image gives no JPEG data");
        Ref<UIImage> back = UIImage::imageWithData(png);
        FUZZ_CHECK(back && back->CGImage()->width() == bitmap->width() && back->CGImage()->height() == bitmap->height(),
                   kImageDataName, "the PNG written does not read back with the same pixel size");
    }
    return 0;
}
