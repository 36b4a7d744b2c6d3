#include <gtest/gtest.h>

#include "Kestrel/Drawing/KDrawingDrawDrawCurrentStrokeView.h"
#include "Kestrel/Drawing/KDrawingDrawDrawEndedStrokesView.h"
#include "Kestrel/Drawing/KDrawingDrawDrawView.h"
#include "Kestrel/Drawing/KDrawingDrawStrokePatternChalk.h"
#include "Kestrel/Drawing/KDrawingDrawStrokePlain.h"
#include "Kestrel/Drawing/KDrawingDrawView.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/System/PlatformRandom.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/UITestCase.h"

namespace {
// A plain stroke that keeps the clip it was drawn under each time.
class ClipRecordingStroke : public KDrawingDrawStrokePlain {
    K_CLASS(ClipRecordingStroke, KDrawingDrawStrokePlain)
    void drawInContext(const CGContextRef& context) override {
        clips.push_back(CGContextGetClipBoundingBox(context));
        KDrawingDrawStrokePlain::drawInContext(context);
    }
    std::vector<CGRect> clips;

protected:
    ClipRecordingStroke() = default;
};
K_DEFINE_CLASS(ClipRecordingStroke)

class DrawListener : public NSObject, public KDrawingDrawViewDelegate {
    K_CLASS(DrawListener, NSObject)
    void drawViewDidBeginStroke(const Ref<KDrawingDrawView>&) override { calls.push_back("begin"); }
    void drawViewDidContinueStroke(const Ref<KDrawingDrawView>&) override { calls.push_back("continue"); }
    void drawViewDidEndStroke(const Ref<KDrawingDrawView>&) override { calls.push_back("end"); }
    void drawViewDidCancelStroke(const Ref<KDrawingDrawView>&) override { calls.push_back("cancel"); }
    void drawViewDidClearAllStrokes(const Ref<KDrawingDrawView>&) override { calls.push_back("clear"); }
    std::vector<std::string> calls;

protected:
    DrawListener() = default;
};
K_DEFINE_CLASS(DrawListener)

using Calls = std::vector<std::string>;
}  // namespace

class FingerDrawing : public UITestCase {
protected:
    void SetUp() override {
        window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        drawing = KDrawingDrawView::viewWithFrame(CGRectMake(20, 40, 200, 200));
        drawing->setDelegate(listener);
        window->addSubview(drawing);
    }
    // A finger drawn through the points (in the drawing's coordinates), lifted at the last.
    void stroke(std::initializer_list<CGPoint> points) {
        std::vector<CGPoint> all(points);
        auto touch = window->beginTouch(inWindow(all.front()));
        for (size_t i = 1; i + 1 < all.size(); ++i) window->moveTouch(touch, inWindow(all[i]));
        window->endTouch(touch, inWindow(all.back()));
    }
    CGPoint inWindow(CGPoint p) const { return CGPointMake(p.x + 20, p.y + 40); }
    Ref<NSArray> ended() const { return drawing->drawView()->endedStrokesView()->strokes(); }
    // The ended strokes' layer after a display, and one of its points (in the view's coordinates).
    uint32_t endedPixel(CGFloat x, CGFloat y) const {
        const auto& layer = drawing->drawView()->endedStrokesView()->layer();
        layer->displayIfNeeded();
        CGFloat scale = layer->contentsScale();
        return layer->backingImage()->pixelAt(size_t(x * scale), size_t(y * scale));
    }

    Ref<DrawListener> listener = make<DrawListener>();
    Ref<UIWindow> window;
    Ref<KDrawingDrawView> drawing;
};

TEST_F(FingerDrawing, TouchesBecomePlainStrokes) {
    // Every point after the first is a continue, the one the finger lifts at too.
    stroke({{10, 10}, {50, 50}, {90, 50}});
    EXPECT_EQ(listener->calls, (Calls{"begin", "continue", "continue", "end"}));
    ASSERT_EQ(ended()->count(), 1u);
    auto line = as<KDrawingDrawStroke>(ended()->objectAtIndex(0));
    EXPECT_EQ(line->state()->utf8(), "KDrawingDrawStrokeStateEnded");
    EXPECT_EQ(line->points()->count(), 3u);
    EXPECT_EQ(line->boundingRect(), CGRectMake(9.5f, 9.5f, 81, 41));
    EXPECT_EQ(endedPixel(30, 30), 0x000000FFu);
    EXPECT_EQ(endedPixel(30, 60) & 0xFF, 0u);

    // A tap keeps a stroke of two equal points whose area is a square of the width.
    drawing->setValueForOption(ns(6), KDrawingDrawViewStrokeWidthOption);
    stroke({{100, 150}, {100, 150}});
    ASSERT_EQ(ended()->count(), 2u);
    auto dot = as<KDrawingDrawStroke>(ended()->objectAtIndex(1));
    EXPECT_EQ(dot->points()->count(), 2u);
    EXPECT_EQ(dot->boundingRect(), CGRectMake(97, 147, 6, 6));
    EXPECT_EQ(endedPixel(100, 150), 0x000000FFu);  // round caps paint the tap

    // A cancelled sequence leaves nothing behind.
    listener->calls.clear();
    auto touch = window->beginTouch(inWindow({150, 20}));
    window->moveTouch(touch, inWindow({160, 40}));
    window->cancelTouch(touch);
    EXPECT_EQ(listener->calls, (Calls{"begin", "continue", "continue", "cancel"}));
    EXPECT_EQ(ended()->count(), 2u);
    EXPECT_FALSE(drawing->drawView()->currentStroke());
    EXPECT_EQ(endedPixel(155, 30) & 0xFF, 0u);
}

TEST_F(FingerDrawing, OptionsAndClearingActOnStrokesToCome) {
    auto touch = window->beginTouch(inWindow({10, 10}));
    // Changed in the middle of a stroke: the stroke keeps what it began with.
    drawing->setValueForOption(ns(8), KDrawingDrawViewStrokeWidthOption);
    drawing->setValueForOption(UIColor::redColor(), KDrawingDrawViewStrokeColorOption);
    drawing->clearAllStrokes();  // the stroke in progress stays and ends normally
    window->moveTouch(touch, inWindow({60, 10}));
    window->endTouch(touch, inWindow({110, 10}));
    stroke({{10, 100}, {110, 100}});
    ASSERT_EQ(ended()->count(), 2u);
    auto first = as<KDrawingDrawStroke>(ended()->objectAtIndex(0)), second = as<KDrawingDrawStroke>(ended()->objectAtIndex(1));
    EXPECT_EQ(as<NSNumber>(first->valueForOption(KDrawingDrawStrokeWidthOption))->floatValue(), 1);
    EXPECT_EQ(as<NSNumber>(second->valueForOption(KDrawingDrawStrokeWidthOption))->floatValue(), 8);
    EXPECT_EQ(endedPixel(60, 10), 0x000000FFu);
    EXPECT_EQ(endedPixel(60, 103), 0xFF0000FFu);
    EXPECT_EQ(listener->calls, (Calls{"begin", "clear", "continue", "continue", "end", "begin", "continue", "end"}));

    drawing->clearAllStrokes();
    EXPECT_EQ(ended()->count(), 0u);
    EXPECT_EQ(endedPixel(60, 103) & 0xFF, 0u);

    // A name that is no stroke class still draws, plainly.
    drawing->setValueForOption(ns("NoSuchStroke"), KDrawingDrawViewStrokeClassOption);
    stroke({{10, 150}, {50, 150}});
    ASSERT_EQ(ended()->count(), 1u);
    EXPECT_TRUE(ended()->objectAtIndex(0)->isKindOf<KDrawingDrawStrokePlain>());
}

TEST_F(FingerDrawing, OnlyTheStrokesAreaIsRedrawn) {
    ClipRecordingStroke::classObject();
    drawing->setValueForOption(ns("ClipRecordingStroke"), KDrawingDrawViewStrokeClassOption);
    drawing->setValueForOption(ns(4), KDrawingDrawViewStrokeWidthOption);
    stroke({{10, 10}, {40, 30}});
    endedPixel(0, 0);  // the first display draws the whole view
    auto first = as<ClipRecordingStroke>(ended()->objectAtIndex(0));
    ASSERT_EQ(first->clips.size(), 1u);
    EXPECT_EQ(first->clips[0], CGRectMake(0, 0, 200, 200));

    // The stroke in progress redraws its own area as it grows.
    const auto& currentLayer = drawing->drawView()->currentStrokeView()->layer();
    currentLayer->displayIfNeeded();
    auto touch = window->beginTouch(inWindow({100.25f, 120}));
    window->moveTouch(touch, inWindow({150, 160}));
    currentLayer->displayIfNeeded();
    auto second = as<ClipRecordingStroke>(drawing->drawView()->currentStroke());
    ASSERT_EQ(second->clips.size(), 1u);
    EXPECT_EQ(second->clips[0], CGRectMake(98, 118, 54, 44));  // the area, out to whole pixels
    window->endTouch(touch, inWindow({150, 160}));

    // The ended strokes' view redraws the new stroke's area only: the first stroke is left as it was.
    EXPECT_EQ(endedPixel(120, 135), 0x000000FFu);
    EXPECT_EQ(first->clips.size(), 1u);
    ASSERT_EQ(second->clips.size(), 2u);
    EXPECT_EQ(second->clips[1], CGRectMake(98, 118, 54, 44));
    EXPECT_EQ(endedPixel(25, 20), 0x000000FFu);
    // The stroke in progress's view shows nothing once it has ended.
    currentLayer->displayIfNeeded();
    EXPECT_EQ(currentLayer->backingImage()->pixelAt(2 * 120, 2 * 135) & 0xFF, 0u);
}

TEST_F(FingerDrawing, ChalkStrokesPaintRandomDotsOfTheColour) {
    drawing->setValueForOption(ns("KDrawingDrawStrokePatternChalk"), KDrawingDrawViewStrokeClassOption);
    drawing->setValueForOption(UIColor::redColor(), KDrawingDrawViewStrokeColorOption);
    stroke({{100, 100}, {100, 100}});
    // One point wide, it still reserves half the 25-point cell around its path.
    EXPECT_EQ(as<KDrawingDrawStroke>(ended()->objectAtIndex(0))->boundingRect(), CGRectMake(87.5f, 87.5f, 25, 25));

    drawing->setValueForOption(ns(30), KDrawingDrawViewStrokeWidthOption);
    auto coverage = [&] {
        drawing->clearAllStrokes();
        stroke({{20, 50}, {180, 50}});
        double alpha = 0;
        int count = 0, red = 0;
        for (int x = 30; x < 170; ++x) {
            for (int y = 40; y < 60; ++y) {
                uint32_t p = endedPixel(x + 0.25f, y + 0.25f);
                alpha += (p & 0xFF) / 255.0;
                if ((p & 0xFF) == 0xFF && p != 0xFF0000FFu) ++red;  // an opaque pixel of another colour
                ++count;
            }
        }
        EXPECT_EQ(red, 0);
        return alpha / count;
    };
    PlatformRandom::seed(7);
    double once = coverage();
    // Four of five positions get a dot; a dot covers a little under four fifths of its square.
    EXPECT_NEAR(once, 0.8 * 0.785, 0.1);
    PlatformRandom::seed(7);
    EXPECT_EQ(coverage(), once);
}
