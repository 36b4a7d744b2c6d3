/*
 * Implements touches and events. A touch keeps its current and previous window locations and
 * converts either into a view's coordinates when asked. update moves the current location into the
 * previous one before storing the new one. An event holds a set of touches and can filter them by
 * the view each began in.
 */
#include "Platform/UIKit/UIEvent.h"

#include "Platform/Foundation/NSSet.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(UITouch)
K_DEFINE_CLASS(UIEvent)

Ref<UITouch> UITouch::touchInWindow(const Ref<UIWindow>& window, const Ref<UIView>& view, CGPoint location) {
    // Previous starts equal to location, so the first movement is measured from the starting
    // point.
    auto touch = make<UITouch>();
    touch->window_ = window;
    touch->view_ = view;
    touch->location_ = touch->previous_ = location;
    touch->timestamp_ = CACurrentMediaTime();
    return touch;
}

CGPoint UITouch::locationInView(const Ref<UIView>& view) const {
    // Converting from a nil view means converting from window coordinates.
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

CGPoint UITouch::previousLocationInView(const Ref<UIView>& view) const {
    return view ? view->convertPointFromView(previous_, nullptr) : previous_;
}

void UITouch::update(UITouchPhase phase, CGPoint windowLocation) {
    phase_ = phase;
    previous_ = location_;
    location_ = windowLocation;
    timestamp_ = CACurrentMediaTime();
}

Ref<UIEvent> UIEvent::eventWithType(UIEventType type, UIEventSubtype subtype, const Ref<NSSet>& touches) {
    auto event = make<UIEvent>();
    event->type_ = type;
    event->subtype_ = subtype;
    // A nil set becomes an empty one, so allTouches and touchesForView never see nil.
    event->touches_ = touches ? touches : NSSet::set();
    event->timestamp_ = CACurrentMediaTime();
    return event;
}

Ref<NSSet> UIEvent::touchesForView(const Ref<UIView>& view) const {
    auto result = NSMutableSet::set();
    for (const Id& object : *touches_) {
        auto touch = as<UITouch>(object);
        if (touch && touch->view() == view) result->addObject(touch);
    }
    return result;
}
