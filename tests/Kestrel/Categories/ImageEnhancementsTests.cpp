/*
 * Checks the image helpers: re-tagging a bitmap with a new scale and orientation, loading images
 * from file URLs, oversized ones included, and drawing a solid-colour image with an optional
 * border. Images come from the plainImage fixture, and files go into a TemporaryFolder.
 */
#include <gtest/gtest.h>

#include "Kestrel/Categories/UIImage+KUIImageEnhancements.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/OversizedPictures.h"
#include "tests/support/TemporaryHome.h"

namespace {

TEST(ImageEnhancements, ScaleAndOrientationOverTheSameBitmap) {
    auto image = plainImage(4, 2, 1, 0xFF0000FF);
    // Both helpers wrap the same CGImage, as the pointer check shows. Size is in points: the 4x2
    // bitmap turned left is 2 wide by 4 tall, and scale 2 makes that 1x2.
    auto scaled = KUIImageEnhancements_imageWithScale(KUIImageEnhancements_imageWithOrientation(image, UIImageOrientationLeft), 2);
    EXPECT_EQ(scaled->CGImage(), image->CGImage());
    EXPECT_EQ(scaled->scale(), 2);
    EXPECT_EQ(scaled->imageOrientation(), UIImageOrientationLeft);
    EXPECT_EQ(scaled->size(), CGSizeMake(1, 2));
    // Down keeps the 4x2 shape unswapped, and scale 4 makes it 1x0.5.
    auto both = KUIImageEnhancements_imageWithScaleOrientation(image, 4, UIImageOrientationDown);
    EXPECT_EQ(both->size(), CGSizeMake(1, 0.5f));
    // A null image gives null.
    EXPECT_EQ(KUIImageEnhancements_imageWithScale(nullptr, 2), nullptr);
}

TEST(ImageEnhancements, ImagesReadFromURLs) {
    TemporaryFolder folder;
    ASSERT_TRUE(writePNG(plainImage(3, 3, 1, 0x00FF00FF), folder.path() + "/green.png"));
    // Twelve bytes of text under a .png name load as no image, so the contents decide, not the
    // extension. A missing file and a null URL also give null.
    ASSERT_TRUE(NSData::dataWithBytes("not an image", 12)->writeToFile(ns(folder.path() + "/text.png"), true));
    auto green = KUIImageEnhancements_imageWithContentsOfURL(NSURL::fileURLWithPath(ns(folder.path() + "/green.png")));
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->size(), CGSizeMake(3, 3));
    EXPECT_EQ(KUIImageEnhancements_imageWithContentsOfURL(NSURL::fileURLWithPath(ns(folder.path() + "/text.png"))), nullptr);
    EXPECT_EQ(KUIImageEnhancements_imageWithContentsOfURL(NSURL::fileURLWithPath(ns(folder.path() + "/none.png"))), nullptr);
    EXPECT_EQ(KUIImageEnhancements_imageWithContentsOfURL(nullptr), nullptr);
}

// A URL may name any picture: a larger one keeps no more than the pixels of a picture from outside.
TEST(ImageEnhancements, OversizedPicturesReadFromURLsAreShrunkToTheirBound) {
    TemporaryFolder folder;
    // Every picture is written under the same name, replacing the one before, and its decoded
    // image must stay within the outside bound. SCOPED_TRACE names the picture that fails.
    for (const OversizedPicture& picture : oversizedPictures()) {
        SCOPED_TRACE(picture.what);
        ASSERT_TRUE(picture.data->writeToFile(ns(folder.path() + "/large"), true));
        Ref<NSURL> url = NSURL::fileURLWithPath(ns(folder.path() + "/large"));
        EXPECT_TRUE(keptWithinTheOutsideBound(KUIImageEnhancements_imageWithContentsOfURL(url), picture));
    }
}

TEST(ImageEnhancements, SolidColourWithABorder) {
    auto image = KUIImageEnhancements_solidColorImageWithColorSizeBorderColorBorderWidth(
        UIColor::redColor(), CGSizeMake(20, 10), UIColor::blueColor(), 8);
    ASSERT_NE(image, nullptr);
    // Drawn at scale 1, so points and pixels coincide in the 20x10 image.
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->size(), CGSizeMake(20, 10));
    // Half of the 8-point line falls inside: four points of border, then the fill.
    EXPECT_EQ(image->CGImage()->pixelAt(0, 0), 0x0000FFFFu);
    EXPECT_EQ(image->CGImage()->pixelAt(3, 5), 0x0000FFFFu);
    // Pixel (10, 5) lies past the four-point border, in the fill.
    EXPECT_EQ(image->CGImage()->pixelAt(10, 5), 0xFF0000FFu);

    auto borderless = KUIImageEnhancements_solidColorImageWithColorSizeBorderColorBorderWidth(
        UIColor::redColor(), CGSizeMake(4, 4), UIColor::blueColor(), 0);
    // A zero width draws no border at all.
    EXPECT_EQ(borderless->CGImage()->pixelAt(0, 0), 0xFF0000FFu);
    // A border width W leaves W/4 unfilled on every side when no border colour is given.
    auto inset = KUIImageEnhancements_solidColorImageWithColorSizeBorderColorBorderWidth(
        UIColor::redColor(), CGSizeMake(8, 8), nullptr, 8);
    // Pixel (0, 0) is left fully zero and pixel (2, 2) is filled, because width 8 leaves 8/4 = 2
    // points unfilled.
    EXPECT_EQ(inset->CGImage()->pixelAt(0, 0), 0u);
    EXPECT_EQ(inset->CGImage()->pixelAt(2, 2), 0xFF0000FFu);
    // A zero size gives null.
    EXPECT_EQ(KUIImageEnhancements_solidColorImageWithColorSizeBorderColorBorderWidth(UIColor::redColor(), CGSizeZero,
                                                                                      nullptr, 0),
              nullptr);
}

}  // namespace
