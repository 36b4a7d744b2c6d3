// The application's local notifications: those it schedules, their timers, and the list kept in the Library
// so that they outlive the process.
#include "Platform/UIKit/UIApplication.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIApplicationNotificationsPrivate.h"
#include "Platform/UIKit/UILocalNotification.h"

namespace {
std::string keptLocalNotificationsPath() { return ApplicationHome::libraryPath() + "/LocalNotifications.plist"; }
}  // namespace

void UIApplication::scheduleLocalNotification(const Ref<UILocalNotification>& notification) {
    restoreLocalNotifications();
    if (!notification) return;
    auto copy = as<UILocalNotification>(notification->copy());
    Ref<NSDate> fireDate = copy->effectiveFireDate();
    localNotifications_.push_back({nextLocalNotificationIdentity_++, copy, fireDate ? fireDate : NSDate::date(), nullptr});
    scheduleTimer(localNotifications_.back());
    keepLocalNotifications();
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
    Ref<NSDate> next = notification->nextFireDateAfterDate(it->fireDate);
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

void UIApplication::keepLocalNotifications() const {
    auto kept = NSMutableArray::array();
    for (const auto& scheduled : localNotifications_) {
        kept->addObject(nsdict({{"notification", scheduled.notification->dictionaryRepresentation()},
                                {"nextFireDate", scheduled.fireDate}}));
    }
    std::string path = keptLocalNotificationsPath();
    if (kept->count() == 0) {
        std::remove(path.c_str());
        return;
    }
    UIApplicationMakeLibrary();
    NSPropertyListSerialization::writePropertyListToFile(kept, ns(path), NSPropertyListBinaryFormat_v1_0, true);
}

Ref<UILocalNotification> UIApplication::restoreLocalNotifications() {
    if (localNotificationsRestored_) return missedLocalNotification_;
    localNotificationsRestored_ = true;
    std::string path = keptLocalNotificationsPath();
    Ref<NSData> data = NSData::dataWithContentsOfFile(ns(path));
    auto kept = data ? as<NSArray>(NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable,
                                                                                      nullptr, nullptr))
                     : nullptr;
    if (!kept) return nullptr;
    Ref<NSDate> now = NSDate::date();
    Ref<UILocalNotification> latest;
    Ref<NSDate> latestDate;
    for (const Id& entry : *kept) {
        auto dictionary = as<NSDictionary>(entry);
        auto notification = dictionary ? UILocalNotification::notificationWithDictionary(
                                             as<NSDictionary>(dictionary->objectForKey("notification")))
                                       : nullptr;
        auto fireDate = dictionary ? as<NSDate>(dictionary->objectForKey("nextFireDate")) : nullptr;
        if (!notification || !fireDate) continue;
        // What fired while the application did not run; a repeat moves on to its first date to come.
        for (int step = 0; fireDate->timeIntervalSinceDate(now) <= 0; ++step) {
            if (!latestDate || fireDate->timeIntervalSinceDate(latestDate) > 0) {
                latest = notification;
                latestDate = fireDate;
            }
            Ref<NSDate> next = notification->nextFireDateAfterDate(fireDate);
            // A repeat too fine to catch up with stops repeating.
            if (!next || next->timeIntervalSinceDate(fireDate) <= 0 || step >= 10000) {
                fireDate = nullptr;
                break;
            }
            fireDate = next;
        }
        if (!fireDate) continue;
        localNotifications_.push_back({nextLocalNotificationIdentity_++, notification, fireDate, nullptr});
        scheduleTimer(localNotifications_.back());
    }
    keepLocalNotifications();
    missedLocalNotification_ = latest;
    return latest;
}
