/*
 * Keeps one process-wide first responder as a weak reference, so a responder that is released
 * simply stops being first. Events that no override handles walk nextResponder until it returns
 * nil, where they are dropped.
 */
#include "Platform/UIKit/UIResponder.h"

#include "Platform/UIKit/UIEvent.h"

K_DEFINE_CLASS(UIResponder)

namespace {
Weak<UIResponder>& firstResponder() {
    // Allocated once and never freed, so it is still usable during static destruction.
    static Weak<UIResponder>* responder = new Weak<UIResponder>();
    return *responder;
}
}  // namespace

void UIResponder::touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void UIResponder::touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void UIResponder::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void UIResponder::touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}
void UIResponder::motionBegan(NSInteger motion, const Ref<UIEvent>& event) {
    if (auto next = nextResponder()) next->motionBegan(motion, event);
}
void UIResponder::motionEnded(NSInteger motion, const Ref<UIEvent>& event) {
    if (auto next = nextResponder()) next->motionEnded(motion, event);
}
void UIResponder::motionCancelled(NSInteger motion, const Ref<UIEvent>& event) {
    if (auto next = nextResponder()) next->motionCancelled(motion, event);
}

// Only a responder that can become first gets further; the caller learns of a refusal from the
// false result.
bool UIResponder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto current = firstResponder().lock();
    // Already first: answers true without asking the current one to resign.
    if (current.get() == this) return true;
    // The current responder must agree to resign. If it refuses, the new one is turned away and
    // nothing changes.
    if (current && !current->resignFirstResponder()) return false;
    firstResponder() = self<UIResponder>();
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (!canResignFirstResponder()) return false;
    // When another responder is first, this still answers true and leaves the other in place.
    if (firstResponder().lock().get() == this) firstResponder().reset();
    return true;
}

bool UIResponder::isFirstResponder() const { return firstResponder().lock().get() == this; }

Ref<UIResponder> UIResponder::currentFirstResponder() { return firstResponder().lock(); }
