/*
 * Implements controls as three state flags, a list of target entries and touch handlers that turn
 * touches into control events. Changing a flag marks the view for redraw and relayout. Each entry
 * holds a weak target, a raw identity pointer for matching, a selector, an event mask and a
 * callable. Selector targets, member-function targets and blocks all become the same kind of
 * callable, so sending only tests each mask and calls. The touch handlers call the overridable
 * tracking hooks, update the highlight and the inside flag, and then send the events.
 */
#include "Platform/UIKit/UIControl.h"

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIEvent.h"

K_DEFINE_CLASS(UIControl)

namespace {
// How far outside its bounds a touch still counts as inside a control, as on the platform.
constexpr CGFloat kTouchSlop = 70;
}  // namespace

// Construction is two steps: the object is not set up until initWithFrame has run on it.
Ref<UIControl> UIControl::controlWithFrame(CGRect frame) {
    auto control = make<UIControl>();
    control->initWithFrame(frame);
    return control;
}

void UIControl::setEnabled(bool enabled) {
    // Setting the current value returns early, so stateDidChange, with its redraw and relayout,
    // runs only on a real change.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

void UIControl::stateDidChange() {
    setNeedsDisplay();
    setNeedsLayout();
}

// Builds a bit mask in which Normal is zero; for example, a control that is disabled and selected
// reports 2|4 = 6.
NSUInteger UIControl::state() const {
    NSUInteger s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

// An entry matches on identity pointer and selector, and a match widens its mask while keeping its
// first callable: adding (t, sel, TouchDown) and then (t, sel, TouchUpInside) leaves one entry
// with mask 1|64 = 65. Because of the action test, entries with an empty selector never merge.
void UIControl::addTarget(const Id& target, const SEL& action, NSUInteger events, Action call) {
    for (auto& t : targets_) {
        if (t.identity == target.get() && t.action == action && action) {
            t.events |= events;
            return;
        }
    }
    targets_.push_back({target, target.get(), action, events, std::move(call)});
}

void UIControl::addTarget(const Id& target, const SEL& action, NSUInteger events) {
    // The callable holds the target weakly, so the control does not keep it alive. hasTarget
    // records whether a target was given, so that a target that has since died is not treated as a
    // nil one.
    Weak<NSObject> weak = target;
    bool hasTarget = static_cast<bool>(target);
    // The control is also captured weakly, because the callable lives in the control's own list.
    Weak<UIControl> control = weakSelf<UIControl>();
    addTarget(target, action, events, [weak, hasTarget, action, control](const Id& sender, const Ref<UIEvent>&) {
        if (hasTarget) {
            auto t = weak.lock();
            // If the given target is gone or does not answer the selector, nothing is sent and the
            // responder chain is not tried.
            if (t && t->respondsToSelector(action)) t->performSelector(action, sender);
            return;
        }
        // No target: the first responder up the chain that answers the selector.
        for (Ref<UIResponder> r = control.lock(); r; r = r->nextResponder()) {
            if (r->respondsToSelector(action)) {
                r->performSelector(action, sender);
                return;
            }
        }
    });
}

// A block entry has a null identity and an empty selector. It therefore never merges, never shows
// up in allTargets or actionsForTarget, and is reached by removeTarget only through a nil target.
void UIControl::addAction(std::function<void(const Id& sender)> block, NSUInteger events) {
    targets_.push_back({Weak<NSObject>(), nullptr, SEL(), events,
                        [block](const Id& sender, const Ref<UIEvent>&) { block(sender); }});
}

// Clears the given bits from every matching entry and then drops entries whose mask is left empty.
// For example, an entry with mask 65 asked to drop TouchDown keeps 64 and stays.
void UIControl::removeTarget(const Id& target, const SEL& action, NSUInteger events) {
    for (auto& t : targets_) {
        bool matches = (!target || t.identity == target.get()) && (!action || t.action == action);
        if (matches) t.events &= ~events;
    }
    // Erasing happens after the loop, so the range-for never runs over a vector that is changing.
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

// Dead targets and block entries are left out. A target with several entries appears once.
Ref<NSSet> UIControl::allTargets() const {
    auto set = NSMutableSet::set();
    for (const auto& t : targets_) {
        if (auto target = t.target.lock()) set->addObject(target);
    }
    return set;
}

// The union of every entry's mask, or 0 when there are no entries.
NSUInteger UIControl::allControlEvents() const {
    NSUInteger events = 0;
    for (const auto& t : targets_) events |= t.events;
    return events;
}

// An entry matches when it shares any bit with event. The result is nil rather than an empty array
// when nothing matches.
Ref<NSArray> UIControl::actionsForTarget(const Id& target, UIControlEvents event) const {
    auto actions = NSMutableArray::array();
    for (const auto& t : targets_) {
        if (t.identity == target.get() && (t.events & event) && t.action) actions->addObject(ns(t.action.name()));
    }
    return actions->count() ? actions : nullptr;
}

void UIControl::sendActionsForControlEvents(NSUInteger events) { sendActionsForControlEvents(events, nullptr); }

// The control passes itself as sender. The event is nil when this is called through the
// one-argument form.
void UIControl::sendActionsForControlEvents(NSUInteger events, const Ref<UIEvent>& event) {
    auto me = self<UIControl>();
    // A copy: actions may add or remove targets.
    auto targets = targets_;
    for (const auto& t : targets) {
        // Empty callables are skipped.
        if ((t.events & events) && t.call) t.call(me, event);
    }
}

// The default hooks keep tracking on and do nothing else; subclasses override them.
bool UIControl::beginTrackingWithTouch(const Ref<UITouch>&, const Ref<UIEvent>&) { return true; }
bool UIControl::continueTrackingWithTouch(const Ref<UITouch>&, const Ref<UIEvent>&) { return true; }
void UIControl::endTrackingWithTouch(const Ref<UITouch>&, const Ref<UIEvent>&) {}
void UIControl::cancelTrackingWithEvent(const Ref<UIEvent>&) {}

// Converts the touch into the control's own coordinates and tests it against bounds grown by
// kTouchSlop on every side. For example, bounds (0,0,100,44) become (-70,-70,240,184), so the
// point (150,20) still counts as inside.
bool UIControl::touchIsInside(const Ref<UITouch>& touch) const {
    CGPoint p = touch->locationInView(self<UIView>());
    return CGRectContainsPoint(CGRectInset(bounds(), -kTouchSlop, -kTouchSlop), p);
}

// Only one touch from the set is used. A disabled control, or an empty set, changes nothing. The
// touch is taken as inside without a location test.
void UIControl::touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    auto touch = as<UITouch>(touches->anyObject());
    if (!enabled_ || !touch) return;
    touchInside_ = true;
    tracking_ = beginTrackingWithTouch(touch, event);
    setHighlighted(true);
    NSUInteger events = UIControlEventTouchDown;
    // A repeated tap adds DownRepeat, so the events sent are 1|2 = 3.
    if (touch->tapCount() > 1) events |= UIControlEventTouchDownRepeat;
    sendActionsForControlEvents(events, event);
}

void UIControl::touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    auto touch = as<UITouch>(touches->anyObject());
    if (!enabled_ || !touch) return;
    bool inside = touchIsInside(touch);
    // Once a hook returns false, tracking_ stays false and the hook is not called again, but the
    // drag events are still sent.
    if (tracking_) tracking_ = continueTrackingWithTouch(touch, event);
    setHighlighted(inside);
    NSUInteger events = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Enter or Exit is sent only on the move that crosses the edge. Going from inside to outside
    // sends DragOutside|DragExit = 8|32 = 40.
    if (inside != touchInside_) events |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    touchInside_ = inside;
    sendActionsForControlEvents(events, event);
}

// The end hook runs only while tracking is still on. Where the touch ends chooses between
// TouchUpInside and TouchUpOutside.
void UIControl::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    auto touch = as<UITouch>(touches->anyObject());
    if (!enabled_ || !touch) return;
    bool inside = touchIsInside(touch);
    touchInside_ = inside;
    if (tracking_) endTrackingWithTouch(touch, event);
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
}

// Unlike the other handlers, this one neither checks enabled_ nor reads the touches.
void UIControl::touchesCancelled(const Ref<NSSet>&, const Ref<UIEvent>& event) {
    if (tracking_) cancelTrackingWithEvent(event);
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel, event);
}
