// The application's local notifications: those it schedules and their timers, which fire them and move
// repeats on.
#include "Platform/UIKit/UIApplication.h"

#include <algorithm>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UILocalNotification.h"

void UIApplication::scheduleLocalNotification(const Ref<UILocalNotification>& notification) {
    restoreLocalNotifications();
    if (!notification) return;
    addLocalNotification(notification);
    keepLocalNotifications();
}

void UIApplication::scheduleLocalNotifications(const Ref<NSArray>& notifications) {
    restoreLocalNotifications();
    if (!notifications) return;
    for (const Id& element : *notifications) {
        if (auto notification = as<UILocalNotification>(element)) addLocalNotification(notification);
    }
    // The schedule is written once for the whole batch, not once per notification.
    keepLocalNotifications();
}

void UIApplication::addLocalNotification(const Ref<UILocalNotification>& notification) {
    auto copy = as<UILocalNotification>(notification->copy());
    Ref<NSDate> fireDate = copy->effectiveFireDate();
    localNotifications_.push_back({nextLocalNotificationIdentity_++, copy, fireDate ? fireDate : NSDate::date(), nullptr});
    scheduleTimer(localNotifications_.back());
}

void UIApplication::scheduleTimer(ScheduledNotification& scheduled) {
    Weak<UIApplication> weak = weakSelf<UIApplication>();
    uint64_t identity = scheduled.identity;
    scheduled.timer = NSTimer::timerWithFireDate(scheduled.fireDate, 0, false, [weak, identity](const Ref<NSTimer>&) {
        if (auto me = weak.lock()) me->fireLocalNotification(identity);
    });
    NSRunLoop::mainRunLoop()->addTimer(scheduled.timer);
}

void UIApplication::fireLocalNotification(uint64_t identity) {
    auto it = std::find_if(localNotifications_.begin(), localNotifications_.end(),
                           [identity](const ScheduledNotification& s) { return s.identity == identity; });
    if (it == localNotifications_.end()) return;
    Ref<UILocalNotification> notification = it->notification;
    // It fires once, however many of its dates have passed (a repeat every minute from years back), and a
    // repeat moves on to its first date to come in one step.
    Ref<NSDate> now = NSDate::date();
    Ref<NSDate> next = notification->firstFireDateAfterDate(
        it->fireDate, now->timeIntervalSinceDate(it->fireDate) > 0 ? now : it->fireDate);
    if (next && next->timeIntervalSinceDate(it->fireDate) > 0) {
        it->fireDate = next;
        scheduleTimer(*it);
    } else {
        localNotifications_.erase(it);
    }
    keepLocalNotifications();
    deliverLocalNotification(as<UILocalNotification>(notification->copy()));
}

void UIApplication::cancelAllLocalNotifications() {
    restoreLocalNotifications();
    for (auto& scheduled : localNotifications_) scheduled.timer->invalidate();
    localNotifications_.clear();
    keepLocalNotifications();
}

Ref<NSArray> UIApplication::scheduledLocalNotifications() {
    restoreLocalNotifications();
    auto notifications = NSMutableArray::array();
    for (const auto& scheduled : localNotifications_) notifications->addObject(scheduled.notification->copy());
    return notifications;
}
