/*
 * Keeps an array of points for each series key, in the order they were added, plus an optional
 * colour for each key, and strokes each series as one line in drawRect. A point's x is seconds
 * since startGraphing, which sets the start date that elapsed() measures from. y from 0 to 1 runs
 * from the bottom to the top. startGraphing also starts a repeating timer whose ticks only mark
 * the view for redisplay. Once time passes the width, the drawing scrolls so that now sits at the
 * right edge.
 */
#include "Kestrel/View/Misc/KTimeGraphView.h"

#include <algorithm>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(KTimeGraphView)

namespace {
// Each second of elapsed time takes 60 points of width.
constexpr CGFloat kPointsPerSecond = 60;
// 0.05 s between redraws, so 20 redraws a second.
constexpr NSTimeInterval kRedrawInterval = 0.05;
}  // namespace

Ref<KTimeGraphView> KTimeGraphView::graphWithFrame(CGRect frame) {
    auto view = make<KTimeGraphView>();
    view->initWithFrame(frame);
    return view;
}

void KTimeGraphView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    series_ = NSMutableDictionary::dictionary();
    colors_ = NSMutableDictionary::dictionary();
    setBackgroundColor(UIColor::clearColor());
}

KTimeGraphView::~KTimeGraphView() {
    // The timer holds the view only weakly, but a scheduled repeating timer keeps firing until it
    // is invalidated.
    if (timer_) timer_->invalidate();
}

void KTimeGraphView::setColorForSeries(const Ref<UIColor>& color, const Id& series) {
    // A nil colour is ignored, so the series keeps its earlier colour, or black if it never had
    // one.
    if (color) colors_->setObjectForKey(color, series);
}

void KTimeGraphView::addPointForSeries(CGPoint point, const Id& series) {
    auto points = as<NSMutableArray>(series_->objectForKey(series));
    if (!points) {
        points = NSMutableArray::array();
        series_->setObjectForKey(points, series);
    }
    // A negative x becomes the seconds elapsed now, which is 0 if graphing never started.
    if (point.x < 0) point.x = static_cast<CGFloat>(elapsed());
    // Clamps y, so 1.4 becomes 1 and -0.2 becomes 0.
    point.y = point.y > 1 ? 1 : point.y > 0 ? point.y : 0;
    points->addObject(NSValue::valueWithCGPoint(point));
}

Ref<NSArray> KTimeGraphView::pointsForSeries(const Id& series) const { return as<NSArray>(series_->objectForKey(series)); }

void KTimeGraphView::startGraphing() {
    if (timer_) timer_->invalidate();
    startDate_ = NSDate::date();
    Weak<KTimeGraphView> weak = self<KTimeGraphView>();
    // The block holds only a weak reference to the view, so a tick after the view is gone does
    // nothing.
    timer_ = NSTimer::scheduledTimerWithTimeInterval(kRedrawInterval, true, [weak](const Ref<NSTimer>&) {
        if (auto view = weak.lock()) view->graphingTimerTick();
    });
}

void KTimeGraphView::stopGraphing() {
    if (timer_) timer_->invalidate();
    // Clearing timer_ is what makes isGraphing() false.
    timer_ = nullptr;
}

void KTimeGraphView::graphingTimerTick() { setNeedsDisplay(); }

NSTimeInterval KTimeGraphView::elapsed() const {
    return startDate_ ? NSDate::date()->timeIntervalSinceDate(startDate_) : 0;
}

void KTimeGraphView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    NSTimeInterval e = elapsed();
    CGSize size = bounds().size;
    // offset scrolls the graph left once time passes the width. Example: width 300 and 7 s elapsed
    // give 420 - 300 = 120, so a point at 3 s is drawn at x 180 - 120 = 60.
    CGFloat offset = std::max<CGFloat>(0, static_cast<CGFloat>(e) * kPointsPerSecond - size.width);
    CGContextSetLineWidth(context, 2);
    for (const auto& [key, value] : series_->entries()) {
        auto color = as<UIColor>(colors_->objectForKey(key));
        CGContextSetStrokeColorWithColor(context, (color ? color : UIColor::blackColor())->CGColor());
        // Walks a copy taken with copy(), not the live array.
        auto points = as<NSArray>(as<NSArray>(value)->copy());
        bool started = false;
        for (NSUInteger i = 0; i < points->count(); ++i) {
            CGPoint point = as<NSValue>(points->objectAtIndex(i))->CGPointValue();
            // Stops at the first point later than now, so no point after it in the array is drawn
            // this time.
            if (point.x > e) break;
            CGFloat x = point.x * kPointsPerSecond - offset;
            // Points scrolled off the left are skipped, and the line starts at the first visible
            // one.
            if (x < 0) continue;
            // y 1 is drawn at the top and y 0 at the bottom.
            CGFloat y = (1 - point.y) * size.height;
            if (started) {
                CGContextAddLineToPoint(context, x, y);
            } else {
                CGContextMoveToPoint(context, x, y);
                started = true;
            }
        }
        CGContextStrokePath(context);
    }
}
