#pragma once
// Touches and events. A touch keeps the view it began in for its whole life; its location is kept in
// window coordinates and converted for any view.

#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIResponder.h"

class UIView;
class UIWindow;

enum UITouchPhase : NSInteger {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

enum UIEventType : NSInteger { UIEventTypeTouches = 0, UIEventTypeMotion = 1, UIEventTypeRemoteControl = 2 };
enum UIEventSubtype : NSInteger { UIEventSubtypeNone = 0, UIEventSubtypeMotionShake = 1 };

class UITouch : public NSObject {
    K_CLASS(UITouch, NSObject)
    static Ref<UITouch> touchInWindow(const Ref<UIWindow>& window, const Ref<UIView>& view, CGPoint location);

    UITouchPhase phase() const { return phase_; }
    Ref<UIView> view() const { return view_; }
    Ref<UIWindow> window() const { return window_.lock(); }
    NSUInteger tapCount() const { return tapCount_; }
    NSTimeInterval timestamp() const { return timestamp_; }
    // The location in the view's coordinates (the window's for nil).
    CGPoint locationInView(const Ref<UIView>& view) const;
    CGPoint previousLocationInView(const Ref<UIView>& view) const;

    // Moves the touch to a new phase and window location (the window does this as events arrive).
    void update(UITouchPhase phase, CGPoint windowLocation);

protected:
    UITouch() = default;

private:
    UITouchPhase phase_ = UITouchPhaseBegan;
    Ref<UIView> view_;
    Weak<UIWindow> window_;
    CGPoint location_{};
    CGPoint previous_{};
    NSUInteger tapCount_ = 1;
    NSTimeInterval timestamp_ = 0;
};

class UIEvent : public NSObject {
    K_CLASS(UIEvent, NSObject)
    static Ref<UIEvent> eventWithType(UIEventType type, UIEventSubtype subtype, const Ref<NSSet>& touches = nullptr);

    UIEventType type() const { return type_; }
    UIEventSubtype subtype() const { return subtype_; }
    NSTimeInterval timestamp() const { return timestamp_; }
    Ref<NSSet> allTouches() const { return touches_; }
    // The touches that began in the view.
    Ref<NSSet> touchesForView(const Ref<UIView>& view) const;

protected:
    UIEvent() = default;

private:
    UIEventType type_ = UIEventTypeTouches;
    UIEventSubtype subtype_ = UIEventSubtypeNone;
    NSTimeInterval timestamp_ = 0;
    Ref<NSSet> touches_;
};
