/*
 * Checks the drawing and behaviour of four small custom views by recording the Core Graphics calls
 * each drawRect makes and, for some views, by rendering them into a bitmap and sampling pixels.
 * The record helper returns the operations in call order, and paths reduces them to their path
 * strings so a test can compare a whole sequence at once. Before each test the fixture configures
 * a 100 by 100 main screen at scale 1, so one point is one pixel in the rendered images.
 */
#include <gtest/gtest.h>

#include "Kestrel/View/Misc/KBorderedView.h"
#include "Kestrel/View/Misc/KRemoveViewCrossView.h"
#include "Kestrel/View/Misc/KRoundedCornersView.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/RecordedDrawing.h"
#include "tests/support/UITestCase.h"

namespace {
std::vector<CGContextOperation> record(const Ref<UIView>& view) { return recordDrawRect(view); }

std::vector<std::string> paths(const std::vector<CGContextOperation>& operations) {
    std::vector<std::string> result;
    for (const auto& op : operations) result.push_back(op.path);
    return result;
}
}  // namespace

class DrawnViews : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        UIScreen::configureMainScreen(CGSizeMake(100, 100), 1);
    }
};

TEST_F(DrawnViews, CrossKeepsItsSizeAndDrawsDiscRimAndCross) {
    // The frame passed in only places the view: its size is 25 by 25 both at creation and after
    // setFrame, and the inner button fills those bounds.
    auto cross = KRemoveViewCrossView::crossWithFrame(CGRectMake(10, 20, 100, 100));
    EXPECT_EQ(cross->frame(), CGRectMake(10, 20, 25, 25));
    cross->setFrame(CGRectMake(5, 6, 7, 8));
    EXPECT_EQ(cross->frame(), CGRectMake(5, 6, 25, 25));
    EXPECT_EQ(cross->button()->frame(), CGRectMake(0, 0, 25, 25));

    // Four operations in order: the rim stroke, the disc fill, then the cross strokes, of which
    // only the first is checked. 8.3325 and 16.665 are 25 × 0.3333 and 25 × 0.6666, so that line
    // runs diagonally over the middle third of the 25-point square.
    auto ops = record(cross);
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].name, "strokePath");
    EXPECT_EQ(ops[0].lineWidth, 4);
    EXPECT_TRUE(ops[0].strokeColor->isEqual(UIColor::whiteColor()->CGColor()));
    EXPECT_EQ(ops[1].name, "fillPath");
    EXPECT_TRUE(ops[1].fillColor->isEqual(UIColor::redColor()->CGColor()));
    EXPECT_EQ(ops[2].lineCap, kCGLineCapRound);
    EXPECT_EQ(ops[2].lineWidth, 2);
    EXPECT_EQ(ops[2].path, "M 8.3325 8.3325 L 16.665 16.665");

    // Rendered: red at the centre, the white rim at radius 9.5.
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 25, 25));
    window->makeKeyAndVisible();
    // A zero frame still gives 25 by 25 at the origin, so the cross covers the whole window and
    // the sampled points are view coordinates.
    cross->setFrame(CGRectZero);
    window->addSubview(cross);
    auto image = UIViewRenderImage(window, 1)->CGImage();
    EXPECT_EQ(image->pixelAt(7, 12), 0xFF0000FFu);
    EXPECT_EQ(image->pixelAt(12, 3), 0xFFFFFFFFu);
    EXPECT_EQ(image->pixelAt(1, 1) & 0xFF, 0u);  // transparent corner
}

TEST_F(DrawnViews, BorderedViewResolvesSidesFromOptions) {
    auto view = KBorderedView::viewWithFrame(CGRectMake(0, 0, 100, 50));
    EXPECT_TRUE(record(view).empty());  // width 0 by default

    view->setValueForOption(ns(2.0f), KBorderedViewBorderWidthOption);
    view->setValueForOption(UIColor::blackColor(), KBorderedViewBorderColorOption);
    // With width 2 and no insets, each side runs edge to edge of the 100 by 50 bounds, in the
    // order top, bottom, left, right.
    EXPECT_EQ(paths(record(view)),
              (std::vector<std::string>{"M 0 0 L 100 0", "M 0 50 L 100 50", "M 0 0 L 0 50", "M 100 0 L 100 50"}));

    // A top width of 0 drops the top side, and a red left side that matches the red background
    // drops the left one. The bottom keeps its own left inset of 10, while the general inset of 4
    // applies on its right, giving 10 to 100 − 4 = 96. The right side moves 1 inward to x = 99 and
    // is inset 4 at both ends, giving 4 to 46.
    view->setValueForOption(ns(0.0f), KBorderedViewTopBorderWidthOption);
    view->setValueForOption(ns(10.0f), KBorderedViewBottomBorderLeftInsetOption);
    view->setValueForOption(ns(4.0f), KBorderedViewBorderInsetOption);
    view->setValueForOption(ns(1.0f), KBorderedViewRightBorderOffsetOption);
    view->setValueForOption(UIColor::redColor(), KBorderedViewLeftBorderColorOption);
    view->setBackgroundColor(UIColor::redColor());  // the left side now matches the background
    EXPECT_EQ(paths(record(view)), (std::vector<std::string>{"M 10 50 L 96 50", "M 99 4 L 99 46"}));
    // Changing options marks the layer for redisplay.
    EXPECT_TRUE(view->layer()->needsDisplay());

    CGPoint start, end;
    // An unknown side name, an unknown option key and a number given for a colour option are each
    // rejected with an exception.
    EXPECT_THROW(view->getStartPointEndPointForBorder(&start, &end, ns("Middle")), NSException);
    EXPECT_THROW(view->setValueForOption(ns(1), ns("KBorderedViewNoSuchOption")), KInvalidArgumentException);
    EXPECT_THROW(view->setValueForOption(ns(1), KBorderedViewBorderColorOption), KInvalidArgumentException);
}

TEST_F(DrawnViews, RoundedCornersViewDrawsItsOptionsAndRefusesBackgrounds) {
    auto view = KRoundedCornersView::viewWithFrame(CGRectMake(0, 0, 100, 80));
    // Background colour and opacity are fixed. The fill comes from the background colour option,
    // so the view's own background stays clear.
    EXPECT_THROW(view->setBackgroundColor(UIColor::redColor()), KUnsupportedMethodException);
    EXPECT_THROW(view->setOpaque(true), KUnsupportedMethodException);
    EXPECT_TRUE(view->backgroundColor()->isEqual(UIColor::clearColor()));

    // A fill in the background colour option's colour, followed by a stroke whose colour has alpha
    // 0.
    auto ops = record(view);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_TRUE(ops[0].fillColor->isEqual(UIColor::colorWithRed(1, 1, 1, 1)->CGColor()));
    EXPECT_EQ(ops[1].strokeColor->alpha(), 0);

    // With radii 0 the shape is the plain rectangle.
    for (const auto& option : {KRoundedCornersViewTopLeftCornerRadiusOption, KRoundedCornersViewTopRightCornerRadiusOption,
                               KRoundedCornersViewBottomLeftCornerRadiusOption,
                               KRoundedCornersViewBottomRightCornerRadiusOption}) {
        view->setValueForOption(ns(0.0f), option);
    }
    view->setValueForOption(UIColor::blueColor(), KRoundedCornersViewBackgroundColorOption);
    // The path starts at the middle of the left edge, 40 being half of the height 80, and goes
    // round the rectangle before closing.
    EXPECT_EQ(record(view)[0].path, "M 0 40 L 0 0 L 100 0 L 100 80 L 0 80 Z");

    // Rendered with the default radius 30: the corners stay clear, the middle is filled.
    view->setValueForOption(ns(30.0f), KRoundedCornersViewTopLeftCornerRadiusOption);
    // Only the top-left radius is back at 30, so only that corner is cut away and the other three
    // stay square.
    auto image = UIViewRenderImage(view, 1)->CGImage();
    EXPECT_EQ(image->pixelAt(50, 40), 0x0000FFFFu);
    EXPECT_EQ(image->pixelAt(2, 2) & 0xFF, 0u);
    EXPECT_EQ(image->pixelAt(98, 2), 0x0000FFFFu);  // the square top-right corner
}

TEST_F(DrawnViews, SegmentedButtonSendsTouchUpInsideAndKeepsNoSelection) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 100, 100));
    window->makeKeyAndVisible();
    // The button wraps a segmented control of its own size. A tap fires touch-up-inside actions
    // and leaves no segment selected, so each repeated tap counts again.
    auto button = KSegmentedControlButton::button();
    button->setTitle(ns("More"));
    window->addSubview(button);
    EXPECT_EQ(button->title()->utf8(), "More");
    EXPECT_EQ(button->frame().size, button->segmentedControl()->frame().size);
    int taps = 0;
    button->addAction([&](const Id&) { ++taps; }, UIControlEventTouchUpInside);

    CGPoint middle{CGRectGetMidX(button->frame()), CGRectGetMidY(button->frame())};
    EXPECT_TRUE(window->tap(middle));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button->segmentedControl()->selectedSegmentIndex(), UISegmentedControlNoSegment);
    window->tap(middle);
    EXPECT_EQ(taps, 2);

    // A blank 4 by 4 image is enough to check that setting an image clears the title.
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    button->setImage(image);
    EXPECT_FALSE(button->title());  // the image replaced the title
    EXPECT_TRUE(button->image());

    // Disabling goes through the button's own enabled flag rather than the control's, yet taps
    // stop producing actions.
    button->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->UIControl::isEnabled());  // the control itself stays enabled
    window->tap(middle);
    EXPECT_EQ(taps, 2);
}
