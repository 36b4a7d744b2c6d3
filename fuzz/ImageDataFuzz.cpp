// libFuzzer harness: image data from outside (files, server answers, picked photographs) decoded into
// an image, PNG or JPEG with its Exif orientation, and what decodes written out again.

#include <cstddef>
#include <cstdint>

#include "Platform/Foundation/NSData.h"
#include "Platform/UIKit/UIImage.h"

// The harness body: never crashes, whatever the bytes.
int fuzzImageData(const uint8_t* data, size_t size) {
    Ref<UIImage> image = UIImage::imageWithData(NSData::dataWithBytes(data, size));
    if (!image) return 0;
    CGSize points = image->size();
    // Large pictures are only decoded: encoding them again would slow the search without reaching new code.
    if (points.width * points.height <= 256 * 256) {
        UIImagePNGRepresentation(image);
        UIImageJPEGRepresentation(image, 0.5f);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzImageData(data, size); }
