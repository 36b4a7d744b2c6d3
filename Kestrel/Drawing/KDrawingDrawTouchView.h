#pragma once
// A transparent view that turns one touch sequence into one stroke: the delegate makes the stroke when
// the finger comes down, and hears as each location is added (the last one too) and when the finger
// lifts or the touch is cancelled. The final location is always added before the stroke's state changes.

#include "Platform/UIKit/UIView.h"

class KDrawingDrawStroke;
class KDrawingDrawTouchView;

// Every method is required.
class KDrawingDrawTouchViewDelegate {
public:
    virtual ~KDrawingDrawTouchViewDelegate() = default;
    virtual Ref<KDrawingDrawStroke> newDrawStrokeForTouchView(const Ref<KDrawingDrawTouchView>& touchView) = 0;
    virtual void touchViewDidBeginStroke(const Ref<KDrawingDrawTouchView>& touchView,
                                         const Ref<KDrawingDrawStroke>& stroke) = 0;
    virtual void touchViewDidContinueStroke(const Ref<KDrawingDrawTouchView>& touchView,
                                            const Ref<KDrawingDrawStroke>& stroke) = 0;
    virtual void touchViewDidEndStroke(const Ref<KDrawingDrawTouchView>& touchView,
                                       const Ref<KDrawingDrawStroke>& stroke) = 0;
    virtual void touchViewDidCancelStroke(const Ref<KDrawingDrawTouchView>& touchView,
                                          const Ref<KDrawingDrawStroke>& stroke) = 0;
};

class KDrawingDrawTouchView : public UIView {
    K_CLASS(KDrawingDrawTouchView, UIView)
    static Ref<KDrawingDrawTouchView> viewWithFrame(CGRect frame);
    // Transparent.
    void initWithFrame(CGRect frame) override;

    // Began: a stroke must not be in progress (an internal assertion); the delegate's new stroke, begun,
    // gets the location. Moved, ended and cancelled: a stroke must be in progress; it gets the location
    // and the delegate hears it continue; ended and cancelled then end or cancel it and let it go. A
    // touch sequence for which no stroke is made is ignored.
    void touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;

    const Ref<KDrawingDrawStroke>& currentStroke() const { return currentStroke_; }
    Ref<KDrawingDrawTouchViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KDrawingDrawTouchViewDelegate>& delegate) { delegate_ = delegate; }

protected:
    KDrawingDrawTouchView() = default;

private:
    // The location of one of the event's touches in this view.
    CGPoint locationOf(const Ref<NSSet>& touches, const Ref<UIEvent>& event);
    // Adds the location to the stroke in progress and tells the delegate; false when the sequence is
    // ignored.
    bool continueStroke(const Ref<NSSet>& touches, const Ref<UIEvent>& event);
    // Adds the last location and lets the stroke go in the new state; nil when the sequence is ignored.
    Ref<KDrawingDrawStroke> finishStroke(const Ref<NSSet>& touches, const Ref<UIEvent>& event,
                                         const Ref<NSString>& state);
    Ref<KDrawingDrawStroke> currentStroke_;
    Weak<KDrawingDrawTouchViewDelegate> delegate_;
    bool ignoringSequence_ = false;
};
