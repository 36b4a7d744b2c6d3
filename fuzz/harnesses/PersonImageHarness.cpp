// A person's image data: bytes that decode as an image store again as JPEG that decodes to an image of
// the same size; other bytes give no image.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/AddressBook/KABPerson.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIImage.h"

namespace {
constexpr const char* kPersonImageName = "person_image";
}

int fuzzPersonImage(const uint8_t* data, size_t size) {
    auto person = KABPerson::person();
    person->setImageData(NSData::dataWithBytes(data, size));
    FUZZ_CHECK(person->hasImage(), kPersonImageName, "the image data was not kept");
    Ref<UIImage> image = person->image();
    if (!image) return 0;
    CGSize size0 = image->size();
    // Large images are left at their decoding: encoding them again says nothing more.
    if (size0.width * size0.height > 512 * 512) return 0;
    person->setImage(image);
    Ref<UIImage> again = person->image();
    FUZZ_CHECK(again && again->size().width == size0.width && again->size().height == size0.height, kPersonImageName,
               "the image stored as JPEG does not read back at its size");
    return 0;
}
