/*
 * Tests UIView behaviour: autoresizing, hit testing and coordinate conversion through a view tree,
 * touches reaching controls through the window, animations and their delegates, rendering to PNG,
 * redrawing only marked areas, and refusing backing stores for sizes that are too large or not
 * numbers. ViewEventRecorder writes down target actions and animation callbacks as strings, and
 * PaintView records the rectangles it is asked to draw. Timing goes through the fixture's
 * advance().
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/UIKit/UIKit.h"
#include "tests/support/UITestCase.h"

namespace {
// Collects each call as a string so a test can compare the whole sequence. It is built only
// through make<>, since its constructor is protected.
class ViewEventRecorder : public NSObject, public UIViewAnimationDelegate {
    K_CLASS(ViewEventRecorder, NSObject)
    std::vector<std::string> calls;
    void tapped(const Id&) { calls.push_back("tapped"); }
    void animationWillStart(const Ref<NSString>& id, const Id&) override { calls.push_back("will " + id->utf8()); }
    void animationDidStop(const Ref<NSString>& id, const Ref<NSNumber>& finished, const Id&) override {
        // The finished flag is written as YES or NO after the animation's name.
        calls.push_back("did " + id->utf8() + (finished->boolValue() ? " YES" : " NO"));
    }

protected:
    ViewEventRecorder() = default;
};
K_DEFINE_CLASS(ViewEventRecorder)

using Calls = std::vector<std::string>;

// Fills what it is asked to redraw with the current colour, and keeps the rectangles it was given.
class PaintView : public UIView {
    K_CLASS(PaintView, UIView)
    void drawRect(CGRect rect) override {
        rects.push_back(rect);
        colour->setFill();
        UIRectFill(bounds());  // the clip keeps this to the part being redrawn
    }
    // Each drawRect call appends its rectangle, so the size of this vector counts the redraws.
    std::vector<CGRect> rects;
    Ref<UIColor> colour = UIColor::redColor();

protected:
    PaintView() = default;
};
K_DEFINE_CLASS(PaintView)
}  // namespace

class View : public UITestCase {};

// The parent grows from 100 x 100 to 200 x 150. With both side margins flexible and x = 10, width
// 20, the margins are 10 and 70, so the left one takes 10/80 of the 100-point growth: 12.5, giving
// x = 22.5. A flexible top margin alone takes all 50 points: y = 80 becomes 130.
TEST_F(View, AutoresizingFollowsUIKitRules) {
    auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    struct Case {
        NSUInteger mask;
        CGRect before, after;
    };
    // The parent grows by 100 x 50; flexible parts share the change in proportion to their lengths.
    Case cases[] = {
        {UIViewAutoresizingNone, {{10, 10}, {20, 20}}, {{10, 10}, {20, 20}}},
        {UIViewAutoresizingFlexibleWidth, {{10, 10}, {20, 20}}, {{10, 10}, {120, 20}}},
        {UIViewAutoresizingFlexibleLeftMargin, {{10, 10}, {20, 20}}, {{110, 10}, {20, 20}}},
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin, {{10, 0}, {20, 20}},
         {{22.5f, 0}, {20, 20}}},
        {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight, {{0, 0}, {100, 100}},
         {{0, 0}, {200, 150}}},
        {UIViewAutoresizingFlexibleTopMargin, {{0, 80}, {10, 20}}, {{0, 130}, {10, 20}}},
    };
    for (const Case& c : cases) {
        // The parent is set back to 100 x 100 before the child is added, so every case starts from
        // the same size.
        parent->setFrame(CGRectMake(0, 0, 100, 100));
        auto child = UIView::viewWithFrame(c.before);
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(CGRectMake(0, 0, 200, 150));
        EXPECT_EQ(child->frame(), c.after) << "mask " << c.mask;
        child->removeFromSuperview();
    }
}

// The container sits at (10, 10) and the child at (20, 20) inside it, so the child's origin is
// (30, 30) in the window. A child with interaction disabled lets the hit fall to the container,
// and a hidden container lets it fall to the window itself.
TEST_F(View, TreeHitTestingAndCoordinates) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    EXPECT_EQ(UIApplication::sharedApplication()->keyWindow(), window);
    auto container = UIView::viewWithFrame(CGRectMake(10, 10, 100, 100));
    auto child = UIView::viewWithFrame(CGRectMake(20, 20, 30, 30));
    child->setTag(7);
    container->addSubview(child);
    window->addSubview(container);
    EXPECT_EQ(child->window(), window);
    EXPECT_EQ(window->viewWithTag(7), child);
    EXPECT_EQ(child->convertPointToView(CGPointZero, nullptr), CGPointMake(30, 30));
    EXPECT_EQ(window->hitTest(CGPointMake(35, 35), nullptr), child);
    EXPECT_EQ(window->hitTest(CGPointMake(15, 15), nullptr), container);
    child->setUserInteractionEnabled(false);
    EXPECT_EQ(window->hitTest(CGPointMake(35, 35), nullptr), container);
    child->setUserInteractionEnabled(true);
    container->setHidden(true);
    EXPECT_EQ(window->hitTest(CGPointMake(35, 35), nullptr), window);
    container->setHidden(false);

    // The child's origin moves to 60 + 2 * (20 - 50) = 0 on each axis, so the child now spans 0 to
    // 60 and (5, 5) hits it.
    container->setTransform(CGAffineTransformMakeScale(2, 2));
    // Scaled about its centre (60, 60): the container now spans -40 to 160.
    EXPECT_EQ(child->convertPointToView(CGPointZero, nullptr), CGPointMake(0, 0));
    EXPECT_EQ(window->hitTest(CGPointMake(5, 5), nullptr), child);

    auto sibling = UIView::viewWithFrame(CGRectZero);
    // Inserted below the only other subview, the sibling becomes the first subview. Bringing it to
    // the front moves it to the end of the list, and the layer list follows.
    window->insertSubviewBelowSubview(sibling, container);
    EXPECT_EQ(window->subviews().front(), sibling);
    window->bringSubviewToFront(sibling);
    EXPECT_EQ(window->subviews().back(), sibling);
    EXPECT_EQ(window->layer()->sublayerList().back(), sibling->layer());
}

TEST_F(View, TouchesReachControlsThroughTheWindowUnlessInteractionIsIgnored) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setFrame(CGRectMake(100, 100, 80, 40));
    button->setTitle(ns("Go"), UIControlStateNormal);
    window->addSubview(button);
    auto recorder = make<ViewEventRecorder>();
    // The frame spans 100 to 180 by 100 to 140, so (120, 120) is inside. A tap fires the
    // touch-up-inside target once and the touch-down action once.
    button->addTarget(recorder, &ViewEventRecorder::tapped, SEL("tapped:"), UIControlEventTouchUpInside);
    std::vector<NSUInteger> events;
    button->addAction([&](const Id&) { events.push_back(UIControlEventTouchDown); }, UIControlEventTouchDown);

    EXPECT_TRUE(window->tap(CGPointMake(120, 120)));
    EXPECT_EQ(recorder->calls, Calls{"tapped"});
    EXPECT_EQ(events.size(), 1u);

    // Dragged far away before lifting: touch-up-outside, no tap.
    auto touch = window->beginTouch(CGPointMake(120, 120));
    // The button highlights on touch down and stops highlighting once the touch moves far outside.
    EXPECT_TRUE(button->isHighlighted());
    window->moveTouch(touch, CGPointMake(300, 500));
    EXPECT_FALSE(button->isHighlighted());
    window->endTouch(touch, CGPointMake(300, 500));
    EXPECT_EQ(recorder->calls, Calls{"tapped"});

    // While the application ignores interaction, tap returns false. A disabled button gets no
    // action either, and its title is kept.
    UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
    EXPECT_FALSE(window->tap(CGPointMake(120, 120)));
    UIApplication::sharedApplication()->endIgnoringInteractionEvents();
    button->setEnabled(false);
    window->tap(CGPointMake(120, 120));
    EXPECT_EQ(recorder->calls, Calls{"tapped"});
    EXPECT_EQ(button->titleLabel()->text()->utf8(), "Go");
}

TEST_F(View, AnimationBlocksAnimateAndReportToTheirDelegates) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    auto recorder = make<ViewEventRecorder>();
    // The view's centre moves from (5, 5) to (105, 5) over one second on a linear curve. At 0.5
    // seconds the presentation position is halfway, at 55, and the opacity is halfway from 1 to 0.
    // The will-start call arrives on the first advance.
    UIView::beginAnimations(ns("move"), nullptr);
    UIView::setAnimationDuration(1);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    UIView::setAnimationDelegate(recorder);
    UIView::setAnimationWillStartSelector("animationWillStart:context:");
    UIView::setAnimationDidStopSelector("animationDidStop:finished:context:");
    view->setCenter(CGPointMake(105, 5));
    view->setAlpha(0);
    UIView::commitAnimations();
    EXPECT_EQ(view->center(), CGPointMake(105, 5));  // the model changes at once
    advance(0.5);
    EXPECT_EQ(recorder->calls, Calls{"will move"});
    EXPECT_NEAR(view->layer()->presentationLayer()->position().x, 55, 1e-3);
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 0.5, 1e-3);
    advance(0.5);
    EXPECT_EQ(recorder->calls, (Calls{"will move", "did move YES"}));

    // A new animation of the same property cuts the running one short.
    bool firstFinished = true, secondFinished = false;
    // The first animation's completion gets false as soon as the second animation on the same
    // property starts, before any time passes.
    UIView::animateWithDuration(1, [&] { view->setCenter(CGPointMake(0, 0)); }, [&](bool f) { firstFinished = f; });
    advance(0.2);
    UIView::animateWithDuration(1, [&] { view->setCenter(CGPointMake(50, 50)); }, [&](bool f) { secondFinished = f; });
    EXPECT_FALSE(firstFinished);
    advance(1);
    EXPECT_TRUE(secondFinished);

    // Nothing changed: the completion still comes, on the next pass.
    bool done = false;
    // The completion is not called at once; it comes on the next pass, which advance(0) runs.
    UIView::animateWithDuration(1, [] {}, [&](bool) { done = true; });
    EXPECT_FALSE(done);
    advance(0);
    EXPECT_TRUE(done);
}

TEST_F(View, RendersAViewTreeToPNG) {
    // At scale 1, one point is one pixel. Blue sits at 5 to 15 inside red's 0 to 20. The green 20
    // x 10 view turns about its centre (30, 25) and spans x 25 to 35 and y 15 to 35, so (30, 22)
    // is inside it and (22, 26) is not.
    UIScreen::configureMainScreen(CGSizeMake(40, 40), 1);
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 40, 40));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    auto red = UIView::viewWithFrame(CGRectMake(0, 0, 20, 20));
    red->setBackgroundColor(UIColor::redColor());
    auto blue = UIView::viewWithFrame(CGRectMake(5, 5, 10, 10));
    blue->setBackgroundColor(UIColor::blueColor());
    red->addSubview(blue);
    window->addSubview(red);
    auto turned = UIView::viewWithFrame(CGRectMake(20, 20, 20, 10));
    turned->setBackgroundColor(UIColor::greenColor());
    turned->setTransform(CGAffineTransformMakeRotation(float(M_PI / 2)));  // now 10 wide, 20 high
    window->addSubview(turned);
    auto label = UILabel::labelWithFrame(CGRectMake(0, 25, 20, 15));
    label->setText(ns("Hi"));
    window->addSubview(label);

    // mkstemps keeps the 4-character ".png" suffix. The file is removed before the image
    // assertions, so it does not stay behind when a check fails.
    char path[] = "/tmp/ui-render-XXXXXX.png";
    int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(UIViewRenderToPNGFile(window, ns(path)));
    auto image = UIImage::imageWithContentsOfFile(ns(path));
    unlink(path);
    ASSERT_TRUE(image);
    auto pixels = image->CGImage();
    EXPECT_EQ(pixels->pixelAt(2, 2), 0xFF0000FFu);
    EXPECT_EQ(pixels->pixelAt(10, 10), 0x0000FFFFu);
    EXPECT_EQ(pixels->pixelAt(30, 22), 0x00FF00FFu);  // inside the turned rectangle
    EXPECT_EQ(pixels->pixelAt(22, 26), 0xFFFFFFFFu);  // outside it now
    // The label drew dark text somewhere in its frame.
    bool dark = false;
    // A top byte under 0x80 anywhere in the label's 20 x 15 frame counts as dark drawn text.
    for (size_t x = 0; x < 20; ++x) {
        for (size_t y = 25; y < 40; ++y) dark = dark || (pixels->pixelAt(x, y) >> 24) < 0x80;
    }
    EXPECT_TRUE(dark);
}

TEST_F(View, OnlyTheMarkedPartIsRedrawn) {
    auto view = make<PaintView>();
    view->initWithFrame(CGRectMake(0, 0, 40, 30));
    // At content scale 2, backing pixels are at twice the point coordinates, so the first display
    // draws the whole bounds.
    view->setContentScaleFactor(2);
    view->layer()->displayIfNeeded();
    ASSERT_EQ(view->rects, (std::vector<CGRect>{CGRectMake(0, 0, 40, 30)}));

    // Two marks redraw their union, rounded out to whole pixels; the rest keeps the first drawing.
    view->colour = UIColor::blueColor();
    // The union spans x 10.3 to 18 and y 10 to 16. Rounded out to whole pixels at scale 2, that is
    // pixels 20 to 36 and 20 to 32, which gives the point rectangle (10, 10, 8, 6).
    view->setNeedsDisplayInRect(CGRectMake(10.3f, 10, 5, 5));
    view->setNeedsDisplayInRect(CGRectMake(12, 12, 6, 4));
    EXPECT_TRUE(view->layer()->needsDisplay());
    view->layer()->displayIfNeeded();
    EXPECT_EQ(view->rects.back(), CGRectMake(10, 10, 8, 6));
    CGImageRef pixels = view->layer()->backingImage();
    // Point (11, 11) lies in the redrawn area and turns blue. Points (30, 20) and (9, 11) lie
    // outside it and keep the first red drawing.
    EXPECT_EQ(pixels->pixelAt(2 * 11, 2 * 11), 0x0000FFFFu);
    EXPECT_EQ(pixels->pixelAt(2 * 30, 2 * 20), 0xFF0000FFu);
    EXPECT_EQ(pixels->pixelAt(2 * 9, 2 * 11), 0xFF0000FFu);

    // Marks outside the bounds, or empty ones, redraw nothing; the whole view redraws all of it.
    view->setNeedsDisplayInRect(CGRectMake(100, 100, 5, 5));
    view->setNeedsDisplayInRect(CGRectZero);
    view->layer()->displayIfNeeded();
    // No new drawRect call came from those marks, so the count stays at two.
    EXPECT_EQ(view->rects.size(), 2u);
    view->setNeedsDisplay();
    view->layer()->displayIfNeeded();
    EXPECT_EQ(view->rects.back(), CGRectMake(0, 0, 40, 30));
}

// A view too large for a bitmap (a frame from the configuration), or of a size that is no number, gets no
// backing store and is not drawn: the window around it renders, and image contexts of such sizes give no
// context and no image.
TEST_F(View, SizesPastTheBitmapBoundsAreNotDrawn) {
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    UIScreen::configureMainScreen(CGSizeMake(40, 40), 2);
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 40, 40));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    auto huge = make<PaintView>();
    // 1e12 as a float is 999999995904, and at scale 2 that gives the 1999999991808 x 100 pixels
    // named in the log line below.
    huge->initWithFrame(CGRectMake(0, 0, 1e12f, 50));
    window->addSubview(huge);
    auto label = UILabel::labelWithFrame(CGRectMake(0, 0, 1e12f, 50));
    label->setText(ns("far too wide"));
    window->addSubview(label);
    auto small = UIView::viewWithFrame(CGRectMake(20, 20, 10, 10));
    small->setBackgroundColor(UIColor::blueColor());
    window->addSubview(small);

    Ref<UIImage> rendered = UIViewRenderImage(window, 1);
    ASSERT_TRUE(rendered);
    EXPECT_TRUE(huge->rects.empty());
    // The small blue view still renders at 20 to 30. At (5, 5) the window stays white because
    // neither wide view drew anything there.
    EXPECT_EQ(rendered->CGImage()->pixelAt(25, 25), 0x0000FFFFu);
    EXPECT_EQ(rendered->CGImage()->pixelAt(5, 5), 0xFFFFFFFFu);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0].rfind("CALayer: a backing store of 1999999991808 x 100 pixels refused", 0), 0u)
        << logged[0];
    // Rendering the huge view on its own gives no image.
    EXPECT_FALSE(UIViewRenderImage(huge, 1));

    // Each refused image context is still one entry of the stack: its end leaves the one below in place.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), false, 1);
    CGContextRef outer = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(outer);
    // Too wide, NaN, infinite, negative and 9000 x 9000 sizes are all refused. UIRectFill is
    // called with no current context, and each end pops only the refused entry, so the outer
    // context is current again.
    for (CGSize size : {CGSizeMake(1e12f, 50), CGSizeMake(NAN, 5), CGSizeMake(5, INFINITY), CGSizeMake(-1, 5),
                        CGSizeMake(9000, 9000)}) {
        SCOPED_TRACE(size.width);
        UIGraphicsBeginImageContextWithOptions(size, false, 1);
        EXPECT_FALSE(UIGraphicsGetCurrentContext());
        UIRectFill(CGRectMake(0, 0, 1, 1));
        EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
        UIGraphicsEndImageContext();
        EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    }
    // Closes the outer 4 x 4 context opened before the loop.
    UIGraphicsEndImageContext();
}
