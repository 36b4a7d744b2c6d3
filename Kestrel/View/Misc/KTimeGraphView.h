#pragma once
// Draws one line per named series of values from 0 to 1 against time, 60 points of width per second,
// scrolling left once the lines reach the right edge. While graphing, a main-run-loop timer (which does
// not keep the view alive) redraws it 20 times a second.

#include "Platform/UIKit/UIView.h"

class KTimeGraphView : public UIView {
    K_CLASS(KTimeGraphView, UIView)
    static Ref<KTimeGraphView> graphWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    ~KTimeGraphView() override;

    // Lines whose series has no colour are black.
    void setColorForSeries(const Ref<UIColor>& color, const Id& series);
    // x is seconds since graphing started (a negative x stands for now), y is clamped to 0 to 1. Does
    // not redraw by itself.
    void addPointForSeries(CGPoint point, const Id& series);
    // Starts the clock of the graph from now and the redrawing; a running start is replaced.
    void startGraphing();
    // Stops the redrawing; points and the start stay.
    void stopGraphing();
    void graphingTimerTick();
    bool isGraphing() const { return timer_ != nullptr; }

    // The points of a series, in the order added (nil for a series without points).
    Ref<NSArray> pointsForSeries(const Id& series) const;

    void drawRect(CGRect rect) override;

protected:
    KTimeGraphView() = default;

private:
    // Seconds since graphing started; 0 before the first start.
    NSTimeInterval elapsed() const;
    Ref<NSMutableDictionary> series_;
    Ref<NSMutableDictionary> colors_;
    Ref<NSDate> startDate_;
    Ref<NSTimer> timer_;
};
