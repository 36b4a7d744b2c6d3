/*
 * Tests the colour sampler, its loupe and the colour selection band by sending simulated touches
 * to a key window and listening as their delegate. ColorRecorder keeps every colour either
 * delegate reports. sampleAt taps a point, moves the clock past the loupe's animations and returns
 * the last colour heard. The cases cover pixel lookup under an image offset, the loupe's growth
 * and its hold on interaction events, the size check on the bitmap, band choice by where a tap
 * begins and ends, and clipping to the corner radius.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "Kestrel/View/Misc/ColorSampler/KColorSamplerSampleView.h"
#include "Kestrel/View/Misc/ColorSampler/KColorSamplerView.h"
#include "Kestrel/View/Misc/ColorSampler/KColorSelectionView.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/UITestCase.h"

namespace {
// Serves both delegates and appends to one list, so a test reads the latest colour whichever view
// sent it.
class ColorRecorder : public KColorSamplerViewDelegate, public KColorSelectionViewDelegate {
public:
    void colorSamplerViewDidSampleColor(const Ref<KColorSamplerView>&, const Ref<UIColor>& color) override {
        colors.push_back(color);
    }
    void colorSelectionViewDidSelectColor(const Ref<KColorSelectionView>&, const Ref<UIColor>& color) override {
        colors.push_back(color);
    }
    std::vector<Ref<UIColor>> colors;
};

std::array<CGFloat, 4> rgba(const Ref<UIColor>& color) {
    // Zero-initialised before getRed fills it.
    std::array<CGFloat, 4> c{};
    color->getRed(&c[0], &c[1], &c[2], &c[3]);
    return c;
}
}  // namespace

class ColorViews : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        // A key, visible window is needed so the touches begun on it reach the views added to it.
        window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    // A touch that begins and ends at once at the point; the colour the delegate last heard.
    Ref<UIColor> sampleAt(CGPoint point) {
        auto touch = window->beginTouch(point);
        EXPECT_TRUE(touch);
        window->endTouch(touch, point);
        advance(1);  // the loupe's animations end
        // Gives nullptr when no delegate call has happened yet, which is why callers assert on the
        // result first.
        return recorder->colors.empty() ? nullptr : recorder->colors.back();
    }

    Ref<UIWindow> window;
    std::shared_ptr<ColorRecorder> recorder = std::make_shared<ColorRecorder>();
};

TEST_F(ColorViews, SamplerReportsThePixelUnderTheFinger) {
    auto sampler = KColorSamplerView::viewWithFrame(CGRectMake(0, 0, 200, 200));
    sampler->setDelegate(recorder);
    window->addSubview(sampler);
    // Each pixel's red is its column and green its row; one pixel is half-transparent red.
    sampler->setImage(paintedImage(100, 100, 1, [](int x, int y) -> uint32_t {
        // The pixel word runs red, green, blue, alpha from the high byte, so this is full red with
        // alpha 0x80, which is 128.
        if (x == 50 && y == 50) return 0xFF000080u;
        // Red holds the column and green the row, with opaque alpha: pixel (5, 10) reads as red
        // 5/255 and green 10/255.
        return uint32_t(x) << 24 | uint32_t(y) << 16 | 0xFFu;
    }));
    // At scale 1, image pixel (x, y) lies under touch point (x + 10, y + 10). Touch (15, 20) reads
    // pixel (5, 10), and (60, 60) reads the half-transparent pixel (50, 50). The image spans 10 to
    // 110, so (5, 5) and (150, 150) miss it.
    sampler->setImageOffset(CGPointMake(10, 10));

    struct Case {
        CGPoint touch;
        std::array<CGFloat, 4> expected;
    };
    const Case cases[] = {
        {{15, 20}, {5 / 255.0, 10 / 255.0, 0, 1}},
        {{10 + 99.7, 10 + 0.2}, {99 / 255.0, 0, 0, 1}},  // the last half pixel: column 99
        {{60, 60}, {1, 0, 0, 128 / 255.0}},              // half-transparent red, straight
        {{5, 5}, {0, 0, 0, 0}},                          // outside the image: clearColor
        {{150, 150}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto color = sampleAt(c.touch);
        ASSERT_TRUE(color);
        auto got = rgba(color);
        // A tolerance of half of 1/255 means each component must round to the exact 8-bit value.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 0.5 / 255) << c.touch.x << "," << c.touch.y << " " << i;
    }
    // Outside the image, the colour must equal clearColor, not merely have all components at zero.
    EXPECT_TRUE(sampleAt(CGPointMake(5, 5))->isEqual(UIColor::clearColor()));

    // A new image is sampled anew.
    sampler->setImage(plainImage(100, 100, 1, 0x0000FFFFu));
    // The same touch must now read opaque blue, so the previous image's pixels must not be
    // sampled.
    EXPECT_NEAR(rgba(sampleAt(CGPointMake(15, 20)))[2], 1, 1e-6);
    EXPECT_TRUE(sampler->sampleView()->sampledColor()->isEqual(recorder->colors.back()));
}

TEST_F(ColorViews, LoupeGrowsFollowsAndHidesWhileTouchesWait) {
    auto sampler = KColorSamplerView::viewWithFrame(CGRectMake(0, 0, 200, 200));
    sampler->setImage(plainImage(100, 100, 1, 0xFF0000FFu));
    window->addSubview(sampler);
    auto loupe = sampler->sampleView();
    EXPECT_EQ(loupe->bounds(), CGRectMake(0, 0, 20, 20));
    EXPECT_TRUE(loupe->isHidden());
    // The loupe starts hidden and scaled down to a hundredth.
    EXPECT_NEAR(loupe->transform().a, 0.01, 1e-9);

    auto app = UIApplication::sharedApplication();
    auto touch = window->beginTouch(CGPointMake(30, 40));
    advance(0.01);
    EXPECT_FALSE(loupe->isHidden());
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    // While the loupe grows, the application ignores interaction events, so a second touch cannot
    // begin and beginTouch returns nothing.
    EXPECT_FALSE(window->beginTouch(CGPointMake(50, 50)));  // no new touch while it grows
    window->moveTouch(touch, CGPointMake(60, 70));
    // A moved touch recentres the loupe at once, even while it is still growing.
    EXPECT_EQ(loupe->center(), CGPointMake(60, 70));
    advance(1);
    EXPECT_FALSE(app->isIgnoringInteractionEvents());
    EXPECT_EQ(loupe->transform().a, 1);
    EXPECT_TRUE(loupe->sampledColor()->isEqual(UIColor::colorWithRed(1, 0, 0, 1)));
    // Drawn: a disc of radius 8 in the colour, outlined in black 2 points wide.
    auto image = UIViewRenderImage(loupe, 1)->CGImage();
    EXPECT_EQ(image->pixelAt(10, 10), 0xFF0000FFu);
    // Shifting off the alpha byte leaves RGB, which must be black here, since (10, 2) lies in the
    // 2-point outline.
    EXPECT_EQ(image->pixelAt(10, 2) >> 8, 0x000000u);
    // The corner lies outside the disc, so its alpha byte is zero.
    EXPECT_EQ(image->pixelAt(0, 0) & 0xFF, 0u);

    window->endTouch(touch, CGPointMake(60, 70));
    advance(0.01);
    // Ending the touch starts the shrink, which holds interaction events again until it finishes.
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    EXPECT_FALSE(loupe->isHidden());
    advance(1);
    EXPECT_TRUE(loupe->isHidden());
    EXPECT_FALSE(app->isIgnoringInteractionEvents());

}

TEST_F(ColorViews, AnImageTooLargeForABitmapFailsItsAssertionBeforeAnyAllocation) {
    auto sampler = KColorSamplerView::viewWithFrame(CGRectMake(0, 0, 200, 200));
    sampler->setImage(plainImage(10, 10, 1e-6, 0xFF0000FFu));  // ten million points a side
    try {
        // The test expects the bitmap request to throw its assertion for the huge pixel size.
        sampler->imageContext();
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reasonText(), "Could not allocate bitmap memory");
    }
}

TEST_F(ColorViews, TheLoupeEndsOnlyTheHoldsOnTouchesItBegan) {
    auto app = UIApplication::sharedApplication();
    auto loupe = KColorSamplerSampleView::viewWithFrame(CGRectMake(0, 0, 20, 20));
    window->addSubview(loupe);
    // Hidden before it began to grow: the show that never started ends no one's hold.
    loupe->show();
    app->beginIgnoringInteractionEvents();  // another component's
    loupe->hide();
    // The hold belongs to another component, so the hide must leave it in place.
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    advance(1);
    EXPECT_TRUE(loupe->isHidden());
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    app->endIgnoringInteractionEvents();
    EXPECT_FALSE(app->isIgnoringInteractionEvents());

    // A loupe that goes while it grows ends the hold it began.
    loupe->show();
    advance(0.01);
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    // The weak reference shows the loupe is destroyed once it is removed and the last strong
    // reference is dropped. Destruction must end the hold begun by the growth.
    Weak<KColorSamplerSampleView> gone = loupe;
    loupe->removeFromSuperview();
    loupe = nullptr;
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(app->isIgnoringInteractionEvents());
}

TEST_F(ColorViews, SelectionReportsTheBandATapBeginsAndEndsOn) {
    auto selection = KColorSelectionView::viewWithFrame(CGRectMake(0, 0, 300, 40));
    selection->setDelegate(recorder);
    window->addSubview(selection);
    auto tapFrom = [&](CGFloat from, CGFloat to) {
        auto touch = window->beginTouch(CGPointMake(from, 20));
        window->endTouch(touch, CGPointMake(to, 20));
    };

    // No colours: nothing drawn and taps select nothing.
    tapFrom(50, 60);
    EXPECT_TRUE(recorder->colors.empty());

    auto colors = nsarray({UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor()});
    selection->setColors(colors);
    // 300 points shared by three colours gives 100-point bands.
    EXPECT_EQ(selection->colorBandWidth(), 100);
    struct Case {
        CGFloat from, to;
        int selected;  // -1: none
    };
    // A colour is chosen only when the tap begins and ends in the same band. 50 to 90 stays in
    // band 0. 90 to 110 crosses into band 1. 250 to 330 ends past the view's 300 points. 150 to
    // 150 is band 1.
    const Case cases[] = {{50, 90, 0}, {90, 110, -1}, {250, 299, 2}, {250, 330, -1}, {150, 150, 1}};
    for (const Case& c : cases) {
        recorder->colors.clear();
        tapFrom(c.from, c.to);
        if (c.selected < 0) {
            EXPECT_TRUE(recorder->colors.empty()) << c.from << " to " << c.to;
        } else {
            ASSERT_EQ(recorder->colors.size(), 1u) << c.from << " to " << c.to;
            EXPECT_EQ(recorder->colors[0], colors->objectAtIndex(NSUInteger(c.selected)));
        }
    }
    recorder->colors.clear();
    auto touch = window->beginTouch(CGPointMake(50, 20));
    // A cancelled touch selects nothing.
    window->cancelTouch(touch);
    EXPECT_TRUE(recorder->colors.empty());
}

TEST_F(ColorViews, SelectionBandsAreClippedToTheLayersCornerRadius) {
    auto selection = KColorSelectionView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    selection->setColors(nsarray({UIColor::redColor(), UIColor::blueColor()}));
    // 30 on a 40-point view: held to 20, which makes the outline a circle.
    selection->layer()->setCornerRadius(30);
    auto image = UIViewRenderImage(selection, 1)->CGImage();
    // The two colours make two 20-point bands: red on the left, blue on the right.
    EXPECT_EQ(image->pixelAt(10, 20), 0xFF0000FFu);
    EXPECT_EQ(image->pixelAt(30, 20), 0x0000FFFFu);
    EXPECT_EQ(image->pixelAt(20, 1), 0x0000FFFFu);
    // Both points lie outside the radius-20 circle centred at (20, 20). Their distances are about
    // 22.6 and 21.2, so both pixels are transparent.
    EXPECT_EQ(image->pixelAt(4, 4) & 0xFF, 0u);
    EXPECT_EQ(image->pixelAt(35, 35) & 0xFF, 0u);
}
