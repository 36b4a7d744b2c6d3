#pragma once
// What the animation tests share: the user-interface fixture (virtual clock, fresh engine and
// application) and a log of the events that animations report, in the order they come.

#include <memory>
#include <string>
#include <vector>

#include "Kestrel/Animation/Animation.h"
#include "tests/support/UITestCase.h"

using Events = std::vector<std::string>;

// The reason of the exception of class E that the call raises; "(nothing raised)" when it raises none.
template <class E, class F>
std::string reasonRaised(F&& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing raised)";
}

// Records "<label> <event>" for each notification of the animations it watches ("willStart",
// "didStart", "willStop YES", "didStop NO"), and for groups the child events they re-post
// ("<label> child willStart <child name>").
class EventLog {
public:
    void watch(const Ref<KAnimation>& animation, const std::string& label) {
        auto center = animation->notificationCenter();
        auto events = events_;
        auto add = [events, label](const std::string& what) { events->push_back(label + " " + what); };
        center->addObserverForName(KAnimationWillStartNotification, animation,
                                   [add](const Ref<NSNotification>&) { add("willStart"); });
        center->addObserverForName(KAnimationDidStartNotification, animation,
                                   [add](const Ref<NSNotification>&) { add("didStart"); });
        center->addObserverForName(
            KAnimationWillStopNotification, animation, [add](const Ref<NSNotification>& note) {
                add(std::string("willStop ") + flag(note, KAnimationWillStopNotificationUserInfoFinishedKey));
            });
        center->addObserverForName(
            KAnimationDidStopNotification, animation, [add](const Ref<NSNotification>& note) {
                add(std::string("didStop ") + flag(note, KAnimationDidStopNotificationUserInfoFinishedKey));
            });
    }

    // Also the child events that a group re-posts.
    void watchChildren(const Ref<KMultipleAnimation>& group, const std::string& label) {
        watch(group, label);
        auto center = group->notificationCenter();
        auto events = events_;
        auto add = [events, label](const std::string& what, const Ref<NSNotification>& note,
                                   const Ref<NSString>& key) {
            auto child = as<KAnimation>(note->userInfo()->objectForKey(key));
            std::string name = child && child->name() ? child->name()->utf8() : "?";
            events->push_back(label + " child " + what + " " + name);
        };
        center->addObserverForName(
            KMultipleAnimationAnimationWillStartNotification, group, [add](const Ref<NSNotification>& note) {
                add("willStart", note, KMultipleAnimationAnimationWillStartNotificationUserInfoAnimationKey);
            });
        center->addObserverForName(
            KMultipleAnimationAnimationDidStopNotification, group, [add](const Ref<NSNotification>& note) {
                add(std::string("didStop ") +
                        flag(note, KMultipleAnimationAnimationDidStopNotificationUserInfoFinishedKey),
                    note, KMultipleAnimationAnimationDidStopNotificationUserInfoAnimationKey);
            });
    }

    void add(const std::string& event) { events_->push_back(event); }
    const Events& events() const { return *events_; }
    // The events since the last call.
    Events take() {
        Events taken;
        taken.swap(*events_);
        return taken;
    }

private:
    static const char* flag(const Ref<NSNotification>& note, const Ref<NSString>& key) {
        auto number = as<NSNumber>(note->userInfo()->objectForKey(key));
        return number && number->boolValue() ? "YES" : "NO";
    }
    std::shared_ptr<Events> events_ = std::make_shared<Events>();
};

class AnimationTest : public UITestCase {
protected:
    // A layer of 100 x 100 points at (50, 50).
    static Ref<CALayer> makeLayer() {
        auto layer = CALayer::layer();
        layer->setBounds(CGRectMake(0, 0, 100, 100));
        layer->setPosition(CGPointMake(50, 50));
        return layer;
    }
    template <class T>
    static Ref<T> named(Ref<T> animation, const char* name) {
        animation->setName(ns(name));
        return animation;
    }
    // A no-op animation of the duration, named.
    static Ref<KNoAnimation> wait(double duration, const char* name) {
        auto animation = named(KNoAnimation::animation(), name);
        animation->setDuration(duration);
        return animation;
    }
    static bool ignoringTouches() {
        return UIApplication::sharedApplication()->isIgnoringInteractionEvents();
    }
};
