/*
 * Turns UIKit touch callbacks into stroke steps for its delegate, which is held weakly and locked
 * at each call. touchesBegan asks the delegate for a stroke. If none comes back, ignoringSequence_
 * makes moved, ended and cancelled do nothing until the next began. Ended and cancelled go through
 * finishStroke, which adds the last point while the stroke is still begun, then changes its state
 * and hands the stroke to the delegate.
 */
#include "Kestrel/Drawing/KDrawingDrawTouchView.h"

#include "Kestrel/Drawing/KDrawingDrawStroke.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIEvent.h"

K_DEFINE_CLASS(KDrawingDrawTouchView)

Ref<KDrawingDrawTouchView> KDrawingDrawTouchView::viewWithFrame(CGRect frame) {
    auto view = make<KDrawingDrawTouchView>();
    view->initWithFrame(frame);
    return view;
}

void KDrawingDrawTouchView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

CGPoint KDrawingDrawTouchView::locationOf(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    // The event's full touch set is preferred when it has any touches; otherwise the passed set is
    // used. With several fingers down, anyObject may pick any of them.
    Ref<NSSet> all = event && event->allTouches()->count() > 0 ? event->allTouches() : touches;
    auto touch = all ? as<UITouch>(all->anyObject()) : nullptr;
    // Without any touch the point is CGPointZero.
    return touch ? touch->locationInView(self<UIView>()) : CGPointZero;
}

void KDrawingDrawTouchView::touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    K_ASSERT(!currentStroke_, "_currentStroke should be nil");
    auto delegate = delegate_.lock();
    auto me = self<KDrawingDrawTouchView>();
    // If the delegate is gone, no stroke is made and the sequence is ignored.
    currentStroke_ = delegate ? delegate->newDrawStrokeForTouchView(me) : nullptr;
    ignoringSequence_ = !currentStroke_;
    if (!currentStroke_) return;
    // The state must be begun before addPoint, whose assertion checks it.
    currentStroke_->setState(KDrawingDrawStrokeStateBegun);
    currentStroke_->addPoint(locationOf(touches, event));
    if (delegate) delegate->touchViewDidBeginStroke(me, currentStroke_);
}

bool KDrawingDrawTouchView::continueStroke(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    if (ignoringSequence_) return false;
    K_ASSERT(currentStroke_, "_currentStroke should be non-nil");
    currentStroke_->addPoint(locationOf(touches, event));
    // The stroke is kept across the call: it is let go of only after its last step.
    Ref<KDrawingDrawStroke> stroke = currentStroke_;
    if (auto delegate = delegate_.lock()) delegate->touchViewDidContinueStroke(self<KDrawingDrawTouchView>(), stroke);
    return true;
}

void KDrawingDrawTouchView::touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    continueStroke(touches, event);
}

void KDrawingDrawTouchView::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    Ref<KDrawingDrawStroke> stroke = finishStroke(touches, event, KDrawingDrawStrokeStateEnded);
    auto delegate = delegate_.lock();
    if (stroke && delegate) delegate->touchViewDidEndStroke(self<KDrawingDrawTouchView>(), stroke);
}

void KDrawingDrawTouchView::touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    Ref<KDrawingDrawStroke> stroke = finishStroke(touches, event, KDrawingDrawStrokeStateCancelled);
    auto delegate = delegate_.lock();
    if (stroke && delegate) delegate->touchViewDidCancelStroke(self<KDrawingDrawTouchView>(), stroke);
}

Ref<KDrawingDrawStroke> KDrawingDrawTouchView::finishStroke(const Ref<NSSet>& touches, const Ref<UIEvent>& event,
                                                            const Ref<NSString>& state) {
    if (!continueStroke(touches, event)) {
        // The ignored sequence is over, so the flag is reset for the next touchesBegan.
        ignoringSequence_ = false;
        return nullptr;
    }
    // Moving the stroke out leaves the field empty, as the next touchesBegan asserts.
    Ref<KDrawingDrawStroke> stroke = std::move(currentStroke_);
    stroke->setState(state);
    return stroke;
}
