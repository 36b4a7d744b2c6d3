#pragma once
// Controls: views that track touches and send actions to targets for control events. A target is held
// without being owned; its action is a member function, or a selector called through the target class's
// method table. A nil target sends the selector up the responder chain to the first responder that
// answers it.

#include <functional>
#include <vector>

#include "Platform/UIKit/UIView.h"

enum UIControlEvents : NSUInteger {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEditingEvents = 0x000F0000,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

enum UIControlState : NSUInteger {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

enum UIControlContentVerticalAlignment : NSInteger {
    UIControlContentVerticalAlignmentCenter = 0,
    UIControlContentVerticalAlignmentTop = 1,
    UIControlContentVerticalAlignmentBottom = 2,
    UIControlContentVerticalAlignmentFill = 3,
};
enum UIControlContentHorizontalAlignment : NSInteger {
    UIControlContentHorizontalAlignmentCenter = 0,
    UIControlContentHorizontalAlignmentLeft = 1,
    UIControlContentHorizontalAlignmentRight = 2,
    UIControlContentHorizontalAlignmentFill = 3,
};

class UIControl : public UIView {
    K_CLASS(UIControl, UIView)
    using Action = std::function<void(const Id& sender, const Ref<UIEvent>& event)>;
    static Ref<UIControl> controlWithFrame(CGRect frame);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    NSUInteger state() const;
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a) { verticalAlignment_ = a; }
    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) { horizontalAlignment_ = a; }

    template <class T>
    void addTarget(const Ref<T>& target, void (T::*method)(const Id& sender), const SEL& action, NSUInteger events) {
        Weak<T> weak = target;
        addTarget(target, action, events, [weak, method](const Id& sender, const Ref<UIEvent>&) {
            if (auto t = weak.lock()) ((*t).*method)(sender);
        });
    }
    // The selector through the target class's method table (or up the responder chain for nil).
    void addTarget(const Id& target, const SEL& action, NSUInteger events);
    // A block as the action, with no target object.
    void addAction(std::function<void(const Id& sender)> block, NSUInteger events);
    // Removes the pairs of the target (nil: all targets) and action (empty: all actions) for the events.
    void removeTarget(const Id& target, const SEL& action, NSUInteger events);
    Ref<NSSet> allTargets() const;
    NSUInteger allControlEvents() const;
    // The selector names registered for the target and the event.
    Ref<NSArray> actionsForTarget(const Id& target, UIControlEvents event) const;
    void sendActionsForControlEvents(NSUInteger events);
    void sendActionsForControlEvents(NSUInteger events, const Ref<UIEvent>& event);

    // Touch tracking.
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    virtual bool beginTrackingWithTouch(const Ref<UITouch>& touch, const Ref<UIEvent>& event);
    virtual bool continueTrackingWithTouch(const Ref<UITouch>& touch, const Ref<UIEvent>& event);
    virtual void endTrackingWithTouch(const Ref<UITouch>& touch, const Ref<UIEvent>& event);
    virtual void cancelTrackingWithEvent(const Ref<UIEvent>& event);
    void touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;

protected:
    UIControl() = default;
    // Redraws or lays out after a state change.
    virtual void stateDidChange();

private:
    struct Target {
        Weak<NSObject> target;
        const NSObject* identity;
        SEL action;
        NSUInteger events;
        Action call;
    };
    void addTarget(const Id& target, const SEL& action, NSUInteger events, Action call);
    bool touchIsInside(const Ref<UITouch>& touch) const;

    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    UIControlContentVerticalAlignment verticalAlignment_ = UIControlContentVerticalAlignmentCenter;
    UIControlContentHorizontalAlignment horizontalAlignment_ = UIControlContentHorizontalAlignmentCenter;
};
