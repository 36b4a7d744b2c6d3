/*
 * Exercises the geometric image commands (turning upright, rotating by orientation, fitting,
 * scaling, cropping and rounding corners) by setting options on a fresh command, handing it a
 * before image and reading its after image. The pictures come from per-pixel colour functions or a
 * single fill, so every expected pixel can be worked out from its coordinates. Many checks pair a
 * stored bitmap with a non-up orientation or a scale above 1. They pin down that sizes and
 * rectangles are points on the picture as it is shown, not pixels of the stored bitmap.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Kestrel/Image/Command/Internal/KCropToRectImageCommand.h"
#include "Kestrel/Image/Command/Internal/KFitToSizeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KRotateByOrientationImageCommand.h"
#include "Kestrel/Image/Command/Internal/KRotateToOrientationUpImageCommand.h"
#include "Kestrel/Image/Command/Internal/KRoundCornersImageCommand.h"
#include "Kestrel/Image/Command/Internal/KScaleToSizeImageCommand.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/VirtualTime.h"

namespace {
// A colour of its own for every pixel of a small asymmetric picture.
uint32_t colourAt(int x, int y) { return uint32_t(40 + 60 * x) << 24 | uint32_t(40 + 100 * y) << 16 | 0x80FF; }

// The before image must be set before afterImage is read, because the after image is worked out
// from it.
Ref<UIImage> runGeometric(const Ref<KImageCommand>& command, const Ref<UIImage>& image) {
    command->setBeforeImage(image);
    return command->afterImage();
}

// With crop false the picture shrinks whole and keeps its aspect ratio. With crop true it is
// scaled to fill the size and the overflow is cut off.
Ref<UIImage> fit(const Ref<UIImage>& image, CGSize size, bool crop) {
    auto command = KFitToSizeImageCommand::command();
    command->setValueForOption(NSValue::valueWithCGSize(size), KFitToSizeImageCommandSizeOption);
    command->setValueForOption(ns(crop), KFitToSizeImageCommandShouldCropOption);
    return runGeometric(command, image);
}

// The rectangle is in points on the picture as it is shown, so an oriented image is cropped after
// turning, not on its stored bitmap.
Ref<UIImage> crop(const Ref<UIImage>& image, CGRect rect) {
    auto command = KCropToRectImageCommand::command();
    command->setValueForOption(NSValue::valueWithCGRect(rect), KCropToRectImageCommandRectOption);
    return runGeometric(command, image);
}

// An image of one colour, filled at once (points at the scale).
Ref<UIImage> filled(CGFloat width, CGFloat height, CGFloat scale, const Ref<UIColor>& colour) {
    // The bitmap is width × scale pixels across: filled(100, 100, 2, …) makes 200 × 200 pixels but
    // reports a 100 × 100 point size.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), false, scale);
    colour->setFill();
    UIRectFill(CGRectMake(0, 0, width, height));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Red left quarter, blue middle half, green right quarter.
uint32_t bands(int x, int width) { return x < width / 4 ? 0xFF0000FF : x < 3 * width / 4 ? 0x0000FFFF : 0x00FF00FF; }
}  // namespace

class GeometricImageCommand : public VirtualTimeTest {};

// The picture is 3 × 2, with a distinct colour in each pixel: red 40, 100 or 160 by column and
// green 40 or 140 by row. This makes every one of the eight orientations give a different upright
// bitmap.
TEST_F(GeometricImageCommand, EveryOrientationTurnsUprightAsItIsShown) {
    const int w = 3, h = 2;
    // The same stored bitmap is reused for every orientation; only the UIImage wrapped around it
    // changes.
    CGImageRef stored = paintedImage(w, h, 1, colourAt)->CGImage();
    // For each orientation: the stored pixel that the upright picture shows at (i, j).
    struct Case {
        UIImageOrientation orientation;
        // Maps an upright pixel (i, j) back to the stored pixel it must show. For Right with w 3
        // and h 2, upright (0, 0) comes from stored (0, 1), so the upright top-left shows the
        // stored bottom-left.
        std::function<std::pair<int, int>(int i, int j)> from;
    } cases[] = {
        {UIImageOrientationUp, [](int i, int j) { return std::pair{i, j}; }},
        {UIImageOrientationDown, [](int i, int j) { return std::pair{w - 1 - i, h - 1 - j}; }},
        {UIImageOrientationLeft, [](int i, int j) { return std::pair{w - 1 - j, i}; }},
        {UIImageOrientationRight, [](int i, int j) { return std::pair{j, h - 1 - i}; }},
        {UIImageOrientationUpMirrored, [](int i, int j) { return std::pair{w - 1 - i, j}; }},
        {UIImageOrientationDownMirrored, [](int i, int j) { return std::pair{i, h - 1 - j}; }},
        {UIImageOrientationLeftMirrored, [](int i, int j) { return std::pair{j, i}; }},
        {UIImageOrientationRightMirrored, [](int i, int j) { return std::pair{w - 1 - j, h - 1 - i}; }},
    };
    for (const Case& c : cases) {
        // The input has scale 2 but the result must have scale 1 and a size equal to the bitmap's
        // pixels. For a turned case that is 2 × 3, not the 1 × 1.5 point size of the input.
        Ref<UIImage> upright = runGeometric(KRotateToOrientationUpImageCommand::command(),
                                   UIImage::imageWithCGImage(stored, 2, c.orientation));
        ASSERT_TRUE(upright) << c.orientation;
        // In the enum order Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored,
        // RightMirrored, the cases at or past LeftMirrored are the two mirrored turns. Together
        // with Left and Right they are the four that swap width and height.
        bool turned = c.orientation == UIImageOrientationLeft || c.orientation == UIImageOrientationRight ||
                      c.orientation >= UIImageOrientationLeftMirrored;
        EXPECT_EQ(upright->size(), turned ? CGSizeMake(h, w) : CGSizeMake(w, h)) << c.orientation;
        EXPECT_EQ(upright->scale(), 1);
        EXPECT_EQ(upright->imageOrientation(), UIImageOrientationUp);
        for (int j = 0; j < int(upright->size().height); ++j) {
            for (int i = 0; i < int(upright->size().width); ++i) {
                auto [x, y] = c.from(i, j);
                EXPECT_EQ(upright->CGImage()->pixelAt(i, j), colourAt(x, y)) << c.orientation << " at " << i << "," << j;
            }
        }
    }
    // Up draws nothing: the result is the same bitmap. A value outside 0 to 7 is a caller's error.
    EXPECT_EQ(runGeometric(KRotateToOrientationUpImageCommand::command(), UIImage::imageWithCGImage(stored))->CGImage(), stored);
    // 8 is one past RightMirrored (7), the last orientation, so the rotate command must throw when
    // asked for its result.
    auto rotate = KRotateByOrientationImageCommand::command();
    rotate->setValueForOption(ns(8), KRotateByOrientationImageCommandOrientationOption);
    rotate->setBeforeImage(UIImage::imageWithCGImage(stored));
    EXPECT_THROW(rotate->afterImage(), NSException);
}

TEST_F(GeometricImageCommand, ScaleCropAndFitWorkOnTheUprightPicture) {
    // A 100 × 50 picture in bands: columns 0–24 red, 25–74 blue, 75–99 green.
    Ref<UIImage> wide = paintedImage(100, 50, 1, [](int x, int) { return bands(x, 100); });
    // Fitting never enlarges; it shrinks whole, or fills and cuts off the middle.
    EXPECT_EQ(fit(wide, CGSizeMake(200, 200), false)->size(), CGSizeMake(100, 50));
    // Shrinking uses the smaller ratio: min(50/100, 50/50) = 0.5, so 100 × 50 becomes 50 × 25.
    EXPECT_EQ(fit(wide, CGSizeMake(50, 50), false)->size(), CGSizeMake(50, 25));
    // Filling uses the larger ratio, 1, so the picture keeps 100 × 50 and the middle 50 columns
    // (25–74) are kept. Those are exactly the blue band, so every checked pixel is blue.
    Ref<UIImage> filled = fit(wide, CGSizeMake(50, 50), true);
    ASSERT_EQ(filled->size(), CGSizeMake(50, 50));
    for (auto [x, y] : {std::pair{0, 0}, {49, 49}, {25, 10}}) EXPECT_EQ(filled->CGImage()->pixelAt(x, y), 0x0000FFFFu);
    // A zero-width target gives no image at all.
    EXPECT_FALSE(fit(wide, CGSizeMake(0, 40), false));

    // Scaling stretches to the exact size.
    auto scale = KScaleToSizeImageCommand::command();
    // Stretching to 20 × 60 scales x by 0.2. Stored red columns 0–24 land in x 0–4 and green
    // columns 75–99 land in x 15–19, so x 1 is red and x 18 is green.
    scale->setValueForOption(NSValue::valueWithCGSize(CGSizeMake(20, 60)), KScaleToSizeImageCommandSizeOption);
    Ref<UIImage> tall = runGeometric(scale, wide);
    ASSERT_EQ(tall->size(), CGSizeMake(20, 60));
    EXPECT_EQ(tall->CGImage()->pixelAt(1, 58), 0xFF0000FFu);
    EXPECT_EQ(tall->CGImage()->pixelAt(18, 1), 0x00FF00FFu);

    // A crop is widened to whole pixels and taken from the picture as it is shown: turned right, the
    // stored bitmap's left columns become its top rows.
    EXPECT_EQ(crop(wide, CGRectMake(10.5f, 5.2f, 20, 10))->size(), CGSizeMake(21, 11));
    // A rectangle wholly outside the 100-point-wide picture yields no image.
    EXPECT_FALSE(crop(wide, CGRectMake(200, 0, 10, 10)));
    // Turned right, the 100 × 50 bitmap is shown 50 wide and 100 high.
    Ref<UIImage> right = UIImage::imageWithCGImage(wide->CGImage(), 1, UIImageOrientationRight);
    ASSERT_EQ(right->size(), CGSizeMake(50, 100));
    // The top 10 shown rows come from the stored left columns, which are in the red band, so the
    // top-left pixel is red.
    Ref<UIImage> top = crop(right, CGRectMake(0, 0, 50, 10));
    ASSERT_EQ(top->size(), CGSizeMake(50, 10));
    EXPECT_EQ(top->CGImage()->pixelAt(0, 0), 0xFF0000FFu);
    // The shown 50 × 100 picture fitted into 25 × 25 scales by 0.25 to 12.5 × 25, and the width
    // comes out as 13.
    EXPECT_EQ(fit(right, CGSizeMake(25, 25), false)->size(), CGSizeMake(13, 25));
}

TEST_F(GeometricImageCommand, RoundCornersClipQuarterEllipses) {
    // With a null corner the option is never set, so the command uses its own default corner size.
    auto round = [](const Ref<UIImage>& image, const Id& corner) {
        auto command = KRoundCornersImageCommand::command();
        if (corner) command->setValueForOption(corner, KRoundCornersImageCommandCornerSizeOption);
        return runGeometric(command, image);
    };
    Ref<UIImage> square = filled(40, 40, 1, UIColor::blueColor());
    Ref<UIImage> rounded = round(square, nullptr);  // 5 x 5
    // The low byte is alpha in this layout, so 0 means the corner pixel was clipped away.
    EXPECT_EQ(rounded->CGImage()->pixelAt(0, 0) & 0xFF, 0u);
    EXPECT_EQ(rounded->CGImage()->pixelAt(39, 39) & 0xFF, 0u);
    // Pixel (5, 0) lies just past the default 5-point curve, so it keeps the full opaque blue.
    EXPECT_EQ(rounded->CGImage()->pixelAt(5, 0), 0x0000FFFFu);
    EXPECT_EQ(rounded->CGImage()->pixelAt(20, 20), 0x0000FFFFu);
    // The corner is a quarter ellipse centred at (20, 10) with radii 20 and 10. At (8.5, 0.5),
    // (11.5/20)² + (9.5/10)² ≈ 1.23, which is outside and so transparent. At (15.5, 1.5) the sum
    // is ≈ 0.77, which is inside and so opaque.
    Ref<UIImage> oval = round(square, NSValue::valueWithCGSize(CGSizeMake(20, 10)));
    // A corner 20 wide and 10 high.
    EXPECT_EQ(oval->CGImage()->pixelAt(8, 0) & 0xFF, 0u);
    EXPECT_EQ(oval->CGImage()->pixelAt(15, 1), 0x0000FFFFu);
    EXPECT_EQ(oval->CGImage()->pixelAt(0, 4) & 0xFF, 0u);
    EXPECT_EQ(oval->CGImage()->pixelAt(1, 8), 0x0000FFFFu);
    // A corner of zero width clips nothing, so even pixel (0, 0) stays opaque.
    EXPECT_EQ(round(square, NSValue::valueWithCGSize(CGSizeMake(0, 5)))->CGImage()->pixelAt(0, 0), 0x0000FFFFu);

    // Sizes are points: an image of scale 2 is rounded at its point size.
    EXPECT_EQ(round(filled(100, 100, 2, UIColor::blueColor()), nullptr)->CGImage()->width(), 100u);
    // A turned photograph is rounded as it is shown, not stretched across its stored bitmap.
    Ref<UIImage> right = UIImage::imageWithCGImage(paintedImage(60, 20, 1, [](int x, int) { return bands(x, 60); })->CGImage(),
                                                   1, UIImageOrientationRight);
    // The stored 60 × 20 bands turn into horizontal bands on the shown 20 × 60 picture: rows 0–14
    // are red, 15–44 blue and 45–59 green.
    Ref<UIImage> turned = round(right, nullptr);
    ASSERT_EQ(turned->size(), CGSizeMake(20, 60));
    EXPECT_EQ(turned->CGImage()->pixelAt(10, 5), 0xFF0000FFu);
    EXPECT_EQ(turned->CGImage()->pixelAt(10, 30), 0x0000FFFFu);
    EXPECT_EQ(turned->CGImage()->pixelAt(10, 55), 0x00FF00FFu);
}
