// The application's local notifications kept in the Library, so that they outlive the process: the list
// written at each change and read back at the first use, with what fired while the application did not run.
#include "Platform/UIKit/UIApplication.h"

#include <cstdio>
#include <string>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UILocalNotification.h"

namespace {
std::string keptLocalNotificationsPath() { return ApplicationHome::libraryPath() + "/LocalNotifications.plist"; }
}  // namespace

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
    ApplicationHome::makeFolder(ApplicationHome::libraryPath());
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
        // What fired while the application did not run; a repeat moves on to its first date to come, in one
        // step however many of its dates have passed.
        if (fireDate->timeIntervalSinceDate(now) <= 0) {
            Ref<NSDate> missed;
            fireDate = notification->firstFireDateAfterDate(fireDate, now, &missed);
            if (missed && (!latestDate || missed->timeIntervalSinceDate(latestDate) > 0)) {
                latest = notification;
                latestDate = missed;
            }
        }
        if (!fireDate) continue;
        localNotifications_.push_back({nextLocalNotificationIdentity_++, notification, fireDate, nullptr});
        scheduleTimer(localNotifications_.back());
    }
    keepLocalNotifications();
    missedLocalNotification_ = latest;
    return latest;
}
