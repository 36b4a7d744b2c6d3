#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Kestrel/Image/Command/Internal/KBaldPersonImageCommand.h"
#include "Kestrel/Image/Command/Internal/KBulgeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KBulgeInRectImageCommand.h"
#include "Kestrel/Image/Command/Internal/KConcertinaImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSimpleBlurImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSpinImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSquarePinchImageCommand.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/VirtualTime.h"

namespace {
constexpr uint32_t kEffectLayout = kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big;

// Switches on the recording of every drawing context made while it lives.
class DrawingRecorder {
public:
    DrawingRecorder() {
        CGContext::setCreationObserver([this](const CGContextRef& context) {
            context->setRecording(true);
            contexts_.push_back(context);
        });
    }
    ~DrawingRecorder() { CGContext::setCreationObserver(nullptr); }
    // The operations of that name in the first bitmap of the effects' layout.
    std::vector<CGContextOperation> operations(const std::string& name) const {
        std::vector<CGContextOperation> found;
        for (const auto& context : contexts_) {
            if (context->bitmapInfo() != kEffectLayout) continue;
            for (const auto& op : context->operations()) {
                if (op.name == name) found.push_back(op);
            }
            break;
        }
        return found;
    }
    size_t draws() const { return operations("drawImage").size(); }

private:
    std::vector<CGContextRef> contexts_;
};

// An opaque picture whose red grows to the right and green downwards (quick to make at any size).
Ref<UIImage> gradientImage(int width, int height) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), false, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    for (int x = 0; x < width; ++x) {
        CGContextSetRGBFillColor(context, CGFloat(x) / width, 0, 0.5f, 1);
        CGContextFillRect(context, CGRectMake(x, 0, 1, height));
    }
    CGContextSetBlendMode(context, kCGBlendModeScreen);
    for (int y = 0; y < height; ++y) {
        CGContextSetRGBFillColor(context, 0, CGFloat(y) / height, 0, 1);
        CGContextFillRect(context, CGRectMake(0, y, width, 1));
    }
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

Ref<UIImage> run(const Ref<KImageCommand>& command, const Ref<UIImage>& image) {
    command->setBeforeImage(image);
    return command->afterImage();
}

uint32_t pixel(const Ref<UIImage>& image, int x, int y) { return image->CGImage()->pixelAt(x, y); }
int red(uint32_t colour) { return int(colour >> 24); }
int alpha(uint32_t colour) { return int(colour & 0xFF); }
// Every channel within 2 of the other's.
bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
    }
    return true;
}
}  // namespace

class DistortionImageCommand : public VirtualTimeTest {};

TEST_F(DistortionImageCommand, TheBlurDrawsStepsUntilTheirAlphaFallsBelowTheThreshold) {
    Ref<UIImage> image = gradientImage(40, 30);
    struct Case {
        double factor, threshold;
        size_t copies;
    } cases[] = {{1, 0.1, 16}, {1, 0.05, 16}, {1, 1, 8}, {1, 1.5, 0}, {0, 0.1, 8}, {4, 0.1, 24}};
    for (const Case& c : cases) {
        DrawingRecorder recorder;
        auto blur = KSimpleBlurImageCommand::command();
        blur->setValueForOption(ns(c.factor), KSimpleBlurImageCommandBlurFactorOption);
        blur->setValueForOption(ns(c.threshold), KSimpleBlurImageCommandOptionBlurThresholdOption);
        Ref<UIImage> result = run(blur, image);
        EXPECT_EQ(recorder.draws(), c.copies) << c.factor << " " << c.threshold;
        auto draws = recorder.operations("drawImage");
        if (c.copies == 16) {
            EXPECT_NEAR(draws.back().alpha, 0.0111, 1e-4);
        }
        if (c.copies == 0) {
            EXPECT_EQ(alpha(pixel(result, 20, 15)), 0);
        }
    }
    // Settings for which the steps would never end are refused.
    for (auto [factor, threshold] : {std::pair{1.0, 0.0}, {1.0, -1.0}, {-1.0, 0.1}, {1.0, std::nan("")}}) {
        auto blur = KSimpleBlurImageCommand::command();
        blur->setValueForOption(ns(factor), KSimpleBlurImageCommandBlurFactorOption);
        blur->setValueForOption(ns(threshold), KSimpleBlurImageCommandOptionBlurThresholdOption);
        EXPECT_THROW(run(blur, image), KInvalidArgumentException) << factor << " " << threshold;
    }
}

TEST_F(DistortionImageCommand, RingsSquaresAndCirclesLeaveTheRestAsItWas) {
    struct Case {
        const char* name;
        std::function<Ref<KImageCommand>()> make;
        int width, height;
        size_t draws;
    } cases[] = {
        {"spin", [] { return KSpinImageCommand::command(); }, 300, 310, 151},
        {"spin", [] { return KSpinImageCommand::command(); }, 330, 320, 152},
        {"pinch", [] { return KSquarePinchImageCommand::command(); }, 300, 310, 151},
        {"bulge", [] { return KBulgeImageCommand::command(); }, 310, 300, 151},
    };
    for (const Case& c : cases) {
        Ref<UIImage> image = gradientImage(c.width, c.height);
        DrawingRecorder recorder;
        Ref<UIImage> result = run(c.make(), image);
        EXPECT_EQ(recorder.draws(), c.draws) << c.name << " " << c.width;
        ASSERT_EQ(result->size(), image->size());
        // Outside the largest square or circle (side or diameter the smaller side) nothing changes.
        for (auto [x, y] : {std::pair{0, 0}, {c.width - 1, c.height - 1}, {c.width - 1, 1}}) {
            EXPECT_EQ(pixel(result, x, y), pixel(image, x, y)) << c.name << " at " << x << "," << y;
        }
        // Inside, the picture moved: a point right of the middle shows less or more red.
        int x = c.width / 2 + 40, y = c.height / 2;
        EXPECT_GT(std::abs(red(pixel(result, x, y)) - red(pixel(image, x, y))), 3) << c.name;
    }
}

TEST_F(DistortionImageCommand, LeavingOutWhatTheNextDrawCoversChangesNothing) {
    // The same picture with and without an alpha channel: only the second lets the nested effects
    // leave out of each draw what the next one covers.
    Ref<UIImage> withAlpha = gradientImage(200, 150);
    cairo_surface_t* opaque = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 150);
    cairo_t* cr = cairo_create(opaque);
    cairo_set_source_surface(cr, withAlpha->CGImage()->surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    Ref<UIImage> withoutAlpha = UIImage::imageWithCGImage(CGImage::imageWithSurface(opaque));
    ASSERT_EQ(CGImageGetAlphaInfo(withoutAlpha->CGImage()), kCGImageAlphaNoneSkipFirst);
    for (auto make : {std::function<Ref<KImageCommand>()>([] { return KSpinImageCommand::command(); }),
                      std::function<Ref<KImageCommand>()>([] { return KSquarePinchImageCommand::command(); }),
                      std::function<Ref<KImageCommand>()>([] { return KBulgeImageCommand::command(); })}) {
        Ref<UIImage> all = run(make(), withAlpha), some = run(make(), withoutAlpha);
        int differing = 0;
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) differing += !near(pixel(all, x, y), pixel(some, x, y));
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(DistortionImageCommand, TheConcertinaShearsStripsInTurn) {
    Ref<UIImage> image = plainImage(200, 60, 1, 0x0000FFFF);
    DrawingRecorder recorder;
    Ref<UIImage> result = run(KConcertinaImageCommand::command(), image);
    EXPECT_EQ(recorder.draws(), 20u);
    auto clips = recorder.operations("clip");
    ASSERT_EQ(clips.size(), 20u);
    EXPECT_EQ(clips[1].path, "M 10 60 L 20 60 L 20 0 L 10 0 Z");  // strips 10 wide
    // The first strip's left edge sinks 2 points and the second's rises 2, leaving transparent gaps.
    EXPECT_EQ(alpha(pixel(result, 0, 0)), 0);
    EXPECT_EQ(pixel(result, 0, 59), 0x0000FFFFu);
    EXPECT_EQ(pixel(result, 5, 0), 0x0000FFFFu);
    EXPECT_EQ(alpha(pixel(result, 10, 59)), 0);
    EXPECT_EQ(pixel(result, 10, 0), 0x0000FFFFu);
}

TEST_F(DistortionImageCommand, BulgeInARectangleStaysInItsPlace) {
    Ref<UIImage> image = gradientImage(200, 200);
    auto bulge = KBulgeInRectImageCommand::command();
    Ref<UIImage> same = run(bulge, image);
    for (auto [x, y] : {std::pair{0, 0}, {100, 100}, {150, 30}}) EXPECT_EQ(pixel(same, x, y), pixel(image, x, y));

    // A rectangle at the top is bulged at the top; the bottom is as it was. At scale 2 the rectangle
    // is still in points, and on a turned photograph it is the top of the picture as it is shown.
    struct Case {
        CGFloat scale;
        UIImageOrientation orientation;
    } cases[] = {{1, UIImageOrientationUp}, {2, UIImageOrientationUp}, {1, UIImageOrientationRight}};
    for (const Case& c : cases) {
        Ref<UIImage> picture = UIImage::imageWithCGImage(
            gradientImage(int(200 * c.scale), int(200 * c.scale))->CGImage(), c.scale, c.orientation);
        bulge->setValueForOption(NSValue::valueWithCGRect(CGRectMake(50, 0, 100, 60)), KBulgeInRectImageCommandRectOption);
        Ref<UIImage> result = run(bulge, picture);
        ASSERT_EQ(result->size(), CGSizeMake(200, 200));
        Ref<UIImage> plain = drawnImage(picture, 200, 200);
        EXPECT_FALSE(near(pixel(result, 85, 30), pixel(plain, 85, 30))) << c.scale << " " << c.orientation;
        for (auto [x, y] : {std::pair{85, 170}, {10, 30}, {170, 120}}) {
            EXPECT_TRUE(near(pixel(result, x, y), pixel(plain, x, y))) << c.scale << " " << c.orientation << " at " << x;
        }
    }
}

TEST_F(DistortionImageCommand, TheBaldPersonGetsSkinOnTheSkullAndBackgroundAroundIt) {
    // White background, a black head of hair and a pink face below it.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(120, 120), false, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 120, 120));
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    CGContextFillEllipseInRect(context, CGRectMake(25, 10, 70, 70));
    CGContextSetRGBFillColor(context, 1, 0.75f, 0.7f, 1);
    CGContextFillEllipseInRect(context, CGRectMake(30, 45, 60, 70));
    Ref<UIImage> face = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();

    auto bald = [&](const Ref<UIColor>& background) {
        auto command = KBaldPersonImageCommand::command();
        command->setValueForOption(background, KBaldPersonImageCommandBackgroundColorOption);
        command->setValueForOption(NSValue::valueWithCGPoint(CGPointMake(35, 60)), KBaldPersonImageCommandLeftTemplePointOption);
        command->setValueForOption(NSValue::valueWithCGPoint(CGPointMake(85, 60)), KBaldPersonImageCommandRightTemplePointOption);
        command->setValueForOption(NSValue::valueWithCGPoint(CGPointMake(60, 20)), KBaldPersonImageCommandSkullTopPointOption);
        command->setValueForOption(NSValue::valueWithCGRect(CGRectMake(50, 60, 20, 10)), KBaldPersonImageCommandForeheadRectOption);
        return command;
    };
    EXPECT_THROW(run(KBaldPersonImageCommand::command(), face), KInvalidArgumentException);

    DrawingRecorder recorder;
    Ref<UIImage> result = run(bald(UIColor::whiteColor()), face);
    ASSERT_EQ(pixel(face, 60, 35), 0x000000FFu);
    uint32_t skull = pixel(result, 60, 35);
    EXPECT_GT(red(skull), 200);                          // skin where the hair was
    EXPECT_EQ(pixel(result, 60, 17), 0xFFFFFFFFu);       // the band above the skull: background
    EXPECT_GT(red(pixel(result, 30, 40)), 40);           // the band's fading edge lightens the hair
    EXPECT_EQ(pixel(result, 5, 115), pixel(face, 5, 115));
    EXPECT_EQ(pixel(result, 60, 100), pixel(face, 60, 100));
    // The skin covers the curve's bounding box with its control points, in the bitmap's coordinates.
    auto draws = recorder.operations("drawImage");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].rect, CGRectMake(35, 60, 50, 40));
    EXPECT_EQ(recorder.operations("drawRadialGradient").size(), 1u);

    // A colour without components (a pattern) paints black, not undefined values.
    Ref<UIImage> patterned = run(bald(UIColor::colorWithPatternImage(face)), face);
    EXPECT_EQ(pixel(patterned, 60, 17), 0x000000FFu);
}
