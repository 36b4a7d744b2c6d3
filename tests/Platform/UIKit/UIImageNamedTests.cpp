/*
 * Tests image lookup by name in a main bundle set up inside a temporary folder. It checks which
 * scale variant is picked for the screen's scale, that each file yields one shared object, and
 * which names, paths and files yield nil. It also checks how stretchable images keep their caps
 * when drawn larger, and how animated images are built from numbered frames. Each ImageNamed test
 * starts with an empty bundle folder that is set as the main bundle before the test body runs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/UIKit/UIKit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

// Fixture for the bundle tests. Its TemporaryFolder member holds the bundle, and SetUp creates
// that bundle folder and installs it as the main bundle.
class ImageNamed : public VirtualTimeTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(bundle());
        NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(bundle())));  // the screen's scale is 2
    }
    std::string bundle() const { return folder.path() + "/bundle"; }
    TemporaryFolder folder;
};

TEST_F(ImageNamed, TheScreensScaleFirstAndOneSharedObjectPerFile) {
    // Both files are 4 x 2 points: 4 x 2 pixels at scale 1 and 8 x 4 pixels at scale 2. Size alone
    // can't tell which one loaded, so scale() and the pixel colour are what the test checks.
    ASSERT_TRUE(writePNG(plainImage(4, 2, 1, 0xFF0000FF), bundle() + "/icon.png"));
    ASSERT_TRUE(writePNG(plainImage(8, 4, 2, 0x00FF00FF), bundle() + "/icon@2x.png"));
    ASSERT_TRUE(UIImageJPEGRepresentation(plainImage(2, 2, 1, 0x0000FFFF), 0.9f)
                    ->writeToFile(ns(bundle() + "/photo.jpg"), true));

    Ref<UIImage> icon = UIImage::imageNamed(ns("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), CGSizeMake(4, 2));
    // With or without the .png extension, the lookup returns the identical object, so one cached
    // image serves each file.
    EXPECT_EQ(UIImage::imageNamed(ns("icon")), icon);
    EXPECT_EQ(UIImage::imageNamed(ns("icon.png")), icon);
    EXPECT_NE(UIImage::imageNamed(ns("photo.jpg")), nullptr);

    // At scale 3 the lookup falls back to the @2x file and returns the cached object. At scale 1
    // it picks icon.png, which the red first pixel confirms.
    UIScreen::configureMainScreen(CGSizeMake(414, 736), 3);  // no @3x file: the @2x one
    EXPECT_EQ(UIImage::imageNamed(ns("icon")), icon);
    UIScreen::configureMainScreen(CGSizeMake(320, 480), 1);
    Ref<UIImage> plain = UIImage::imageNamed(ns("icon"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->CGImage()->pixelAt(0, 0), 0xFF0000FFu);

    // Misses are not remembered; names never leave the bundle; files that are no image give nil.
    EXPECT_EQ(UIImage::imageNamed(ns("later")), nullptr);
    // The name that missed just above is found once the file exists, which shows the earlier miss
    // was not cached.
    ASSERT_TRUE(writePNG(plainImage(1, 1, 1, 0xFFFFFFFF), bundle() + "/later.png"));
    EXPECT_NE(UIImage::imageNamed(ns("later")), nullptr);
    ASSERT_TRUE(writePNG(plainImage(1, 1, 1, 0xFFFFFFFF), folder.path() + "/outside.png"));
    // "../outside" would reach the file one level above the bundle, and the lookup must refuse it.
    EXPECT_EQ(UIImage::imageNamed(ns("../outside")), nullptr);
    // notes.png holds four bytes of text, not image data, so it must give nil even though its name
    // matches.
    ASSERT_TRUE(NSData::dataWithBytes("text", 4)->writeToFile(ns(bundle() + "/notes.png"), true));
    EXPECT_EQ(UIImage::imageNamed(ns("notes")), nullptr);
    EXPECT_EQ(UIImage::imageNamed(ns("")), nullptr);
    EXPECT_EQ(UIImage::imageNamed(nullptr), nullptr);
}

// Each source pixel gets its top byte from its column (x * 100 + 10) and the next byte from its
// row, so all nine pixels differ and every drawn pixel can be traced back to its source.
TEST(StretchableImage, CapsStayAsTheyAreWhileTheMiddleStretches) {
    // Nine pixels of nine colours; caps of one point on the left and on top.
    auto source = paintedImage(3, 3, 1, [](int x, int y) { return 0x000000FFu | uint32_t(x * 100 + 10) << 24 | uint32_t(y * 100 + 10) << 16; });
    // The stretchable image shares the source's CGImage and only carries the cap values.
    auto stretchable = source->stretchableImageWithLeftCapWidth(1, 1);
    EXPECT_EQ(stretchable->CGImage(), source->CGImage());
    EXPECT_EQ(stretchable->leftCapWidth(), 1);
    EXPECT_EQ(stretchable->topCapHeight(), 1);

    // The image is drawn at 7 x 5 with one-pixel caps on each side. Columns 0 and 6 come from
    // source columns 0 and 2, and columns 1 to 5 all repeat source column 1; rows work the same
    // way. For example, drawn (3, 4) comes from source (1, 2).
    auto drawn = drawnImage(stretchable, 7, 5);
    auto sourceColumn = [](int x) { return x == 0 ? 0 : x == 6 ? 2 : 1; };
    auto sourceRow = [](int y) { return y == 0 ? 0 : y == 4 ? 2 : 1; };
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(drawn->CGImage()->pixelAt(x, y), source->CGImage()->pixelAt(sourceColumn(x), sourceRow(y)))
                << x << ", " << y;
        }
    }

    // Without caps, or with caps that leave nothing to stretch, the image scales as a whole.
    auto whole = drawnImage(source->stretchableImageWithLeftCapWidth(0, 0), 6, 6);
    // Scaling 3 x 3 up to 6 x 6 maps each corner of the drawing to the matching source corner.
    EXPECT_EQ(whole->CGImage()->pixelAt(0, 0), source->CGImage()->pixelAt(0, 0));
    EXPECT_EQ(whole->CGImage()->pixelAt(5, 5), source->CGImage()->pixelAt(2, 2));
    // A left cap of 5 is wider than the 3-pixel image. Drawn 6 wide, the last column still comes
    // from source column 2, as in a whole-image scale.
    auto tooWide = drawnImage(source->stretchableImageWithLeftCapWidth(5, 0), 6, 3);
    EXPECT_EQ(tooWide->CGImage()->pixelAt(5, 0), source->CGImage()->pixelAt(2, 0));
}

// Three frames, each 6 x 6 pixels at scale 2, so the animation is 3 x 3 points and its duration is
// the value passed in.
TEST_F(ImageNamed, AnimatedImagesOfNumberedFrames) {
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(writePNG(plainImage(6, 6, 2, 0xFF0000FF), bundle() + "/spin" + std::to_string(i) + "@2x.png"));
    }
    Ref<UIImage> spin = UIImage::animatedImageNamed(ns("spin"), 1.5);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->images()->count(), 3u);
    EXPECT_EQ(spin->duration(), 1.5);
    EXPECT_EQ(spin->size(), CGSizeMake(3, 3));

    // The resizable variant gives every frame the cap insets (the last frame is checked), and a
    // name with no frames gives nil.
    Ref<UIImage> resizable = UIImage::animatedResizableImageNamed(ns("spin"), UIEdgeInsetsMake(1, 1, 1, 1), 1);
    ASSERT_NE(resizable, nullptr);
    EXPECT_EQ(as<UIImage>(resizable->images()->lastObject())->capInsets(), UIEdgeInsetsMake(1, 1, 1, 1));
    EXPECT_EQ(UIImage::animatedImageNamed(ns("none"), 1), nullptr);
}

}  // namespace
