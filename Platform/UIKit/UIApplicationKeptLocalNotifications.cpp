// The application's local notifications kept in the Library, so that they outlive the process: the list
// written at each change and read back at the first use, with what fired while the application did not run.
#include "Platform/UIKit/UIApplication.h"

#include <cstdio>
#include <string>

#include "Platform/Foundation/KeptFile.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIKitClasses.h"
#include "Platform/UIKit/UILocalNotification.h"

constexpr ApplicationHome::KeptPlace kLocalNotificationsFile("Library/LocalNotifications.plist");

namespace {
// The kept schedule's bound: far above the 64 notifications that the system keeps for an application,
// each with its texts and user info.
constexpr size_t kKeptLocalNotificationsFileLimit = size_t(8) << 20;

KeptFile keptLocalNotificationsFile() {
    return KeptFile(kLocalNotificationsFile.path(), kKeptLocalNotificationsFileLimit,
                    "The local notifications");
}
}  // namespace

void UIApplication::keepLocalNotifications() const {
    auto kept = NSMutableArray::array();
    for (const auto& scheduled : localNotifications_) {
        kept->addObject(nsdict({{"notification", scheduled.notification->dictionaryRepresentation()},
                                {"nextFireDate", scheduled.fireDate}}));
    }
    KeptFile file = keptLocalNotificationsFile();
    if (kept->count() == 0) {
        std::remove(file.path().c_str());
        return;
    }
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList(kept, NSPropertyListBinaryFormat_v1_0, &error);
    if (!data) {
        NSLog("The local notifications cannot be kept: %@", error ? error->localizedDescription() : nullptr);
        return;
    }
    file.write(data);
}

Ref<UILocalNotification> UIApplication::restoreLocalNotifications() {
    if (localNotificationsRestored_) return missedLocalNotification_;
    localNotificationsRestored_ = true;
    KeptFile file = keptLocalNotificationsFile();
    Ref<NSData> data = file.read();
    if (!data) return nullptr;
    auto kept = as<NSArray>(NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, nullptr));
    if (!kept) {
        file.setAside("it is not a property list of an array");
        return nullptr;
    }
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
