#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/VirtualTime.h"

class ImageData : public VirtualTimeTest {};

namespace {
uint32_t crc32Of(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG file of nothing but its header, which declares the size, and its end: a sound header chunk
// (with its checksum), so that only the size can make it be refused before decoding.
std::vector<uint8_t> pngHeaderDeclaring(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (uint32_t word : {width, height}) {
        for (int shift : {24, 16, 8, 0}) bytes.push_back(uint8_t(word >> shift));
    }
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, no interlacing
    uint32_t crc = crc32Of(bytes.data() + 12, 17);
    for (int shift : {24, 16, 8, 0}) bytes.push_back(uint8_t(crc >> shift));
    bytes.insert(bytes.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return bytes;
}
}  // namespace

TEST_F(ImageData, JPEGDataKeepsTheOrientationAndPNGDataHasNone) {
    auto bitmap = paintedImage(6, 4, 1, [](int x, int) { return x < 3 ? 0xFF0000FFu : 0x0000FFFFu; })->CGImage();
    for (int o = UIImageOrientationUp; o <= UIImageOrientationRightMirrored; ++o) {
        auto orientation = static_cast<UIImageOrientation>(o);
        auto image = UIImage::imageWithCGImage(bitmap, 2, orientation);
        auto back = UIImage::imageWithData(UIImageJPEGRepresentation(image, 0.9f), 2);
        ASSERT_TRUE(back) << o;
        EXPECT_EQ(back->imageOrientation(), orientation);
        EXPECT_EQ(back->size(), image->size()) << o;  // turned for left and right: 1 x 1.5 points
        auto png = UIImage::imageWithData(UIImagePNGRepresentation(image));
        EXPECT_EQ(png->imageOrientation(), UIImageOrientationUp);
    }
    EXPECT_EQ(UIImage::imageWithCGImage(bitmap, 2, UIImageOrientationLeft)->size(), CGSizeMake(2, 3));

    // An Exif segment that ends early, or whose directory points outside it, leaves the image upright.
    Ref<NSData> jpeg = UIImageJPEGRepresentation(UIImage::imageWithCGImage(bitmap, 1, UIImageOrientationRight), 1);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(jpeg->bytes()),
                               static_cast<const uint8_t*>(jpeg->bytes()) + jpeg->length());
    ASSERT_EQ(bytes[2], 0xFF);
    ASSERT_EQ(bytes[3], 0xE1);
    std::vector<uint8_t> farDirectory = bytes;
    farDirectory[17] = 0x7F;  // the first directory's offset
    auto image = UIImage::imageWithData(NSData::dataWithVector(farDirectory));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientationUp);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 20);
    EXPECT_FALSE(UIImage::imageWithData(NSData::dataWithVector(cut)));
}

TEST_F(ImageData, PicturesTellTheirAlphaAndOnesClaimingOver64MegapixelsAreRefused) {
    Ref<UIImage> image = paintedImage(4, 4, 1, [](int x, int) { return x < 2 ? 0xFF0000FFu : 0x00000000u; });
    Ref<NSData> jpegData = UIImageJPEGRepresentation(image, 0.9f);
    EXPECT_EQ(CGImageGetAlphaInfo(UIImage::imageWithData(UIImagePNGRepresentation(image))->CGImage()),
              kCGImageAlphaPremultipliedFirst);
    EXPECT_EQ(CGImageGetAlphaInfo(UIImage::imageWithData(jpegData)->CGImage()), kCGImageAlphaNoneSkipFirst);

    // A frame header that claims 9000 x 9000 pixels is refused before anything is decoded (libjpeg would
    // otherwise make up the missing rows of such a picture).
    const auto* start = static_cast<const uint8_t*>(jpegData->bytes());
    std::vector<uint8_t> jpeg(start, start + jpegData->length());
    size_t frame = 2;
    while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
    ASSERT_LT(frame + 9, jpeg.size());
    for (size_t field : {frame + 5, frame + 7}) {  // the height, then the width
        jpeg[field] = 9000 >> 8;
        jpeg[field + 1] = 9000 & 0xFF;
    }
    EXPECT_FALSE(UIImage::imageWithData(NSData::dataWithVector(jpeg)));
}

TEST_F(ImageData, PNGHeadersDeclaringSizesPastTheBoundsAreRefusedBeforeDecoding) {
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    struct Case {
        uint32_t width, height;
        bool refused;  // by its size; the others fail for want of pixel data
    } cases[] = {
        {100000, 100000, true}, {32768, 1, true}, {8193, 8193, true},  // a little more than 2^26 pixels
        {0xFFFFFFFF, 1, true},  {0, 4, true},     {32767, 2, false},  {2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        logged.clear();
        EXPECT_FALSE(UIImage::imageWithData(NSData::dataWithVector(pngHeaderDeclaring(c.width, c.height))));
        bool refused = !logged.empty() &&
                       logged[0].find("CGImage: a PNG picture of " + std::to_string(c.width) + " x " +
                                      std::to_string(c.height) + " pixels refused") != std::string::npos;
        EXPECT_EQ(refused, c.refused) << (logged.empty() ? "" : logged[0]);
    }
}
