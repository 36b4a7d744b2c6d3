#pragma once
// The base of the application, views and view controllers: the responder chain that touches and motion
// events travel up when a responder does not handle them, and the first responder.

#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIKitFwd.h"

class UIResponder : public NSObject {
    K_CLASS(UIResponder, NSObject)

    // The next responder up the chain; nil at its end.
    virtual Ref<UIResponder> nextResponder() const { return nullptr; }

    // Touches: each default passes the event to the next responder.
    virtual void touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event);
    virtual void touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>& event);
    virtual void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event);
    virtual void touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>& event);
    // Motion events (the subtype says which motion); the defaults pass them on.
    virtual void motionBegan(NSInteger motion, const Ref<UIEvent>& event);
    virtual void motionEnded(NSInteger motion, const Ref<UIEvent>& event);
    virtual void motionCancelled(NSInteger motion, const Ref<UIEvent>& event);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The responder that receives motion events first (nil when none).
    static Ref<UIResponder> currentFirstResponder();

protected:
    UIResponder() = default;
};
