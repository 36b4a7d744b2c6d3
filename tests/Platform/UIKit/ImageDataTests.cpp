#include <gtest/gtest.h>

#include <vector>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIImage.h"
#include "support/ImageFixtures.h"
#include "support/VirtualTime.h"

class ImageData : public VirtualTimeTest {};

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
