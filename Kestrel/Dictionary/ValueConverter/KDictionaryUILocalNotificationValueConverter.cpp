/*
 * Builds a local notification from a description dictionary, or passes through a value that is
 * already a notification. Each key is read by its exact name and applied only when present. The
 * date and time zone go back through convertValueToValueOfType, and numbers and flags use the base
 * class readers.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUILocalNotificationValueConverter.h"

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/UIKit/UILocalNotification.h"

K_DEFINE_CLASS(KDictionaryUILocalNotificationValueConverter)

void KDictionaryUILocalNotificationValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<UILocalNotification>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    // Any other kind of value, nil included, returns with no result set, so convertedValue gives
    // nil.
    if (!description) return;

    auto notification = UILocalNotification::notification();
    Ref<NSDate> fireDate;
    if (Id date = description->objectForKey("fireDate")) fireDate = convertValueToValueOfType<NSDate>(date, KDictionaryValueTypeNSDate);
    // An absent fireDate and one that does not convert as a date both give the current time.
    notification->setFireDate(fireDate ? fireDate : NSDate::date());
    if (Id zone = description->objectForKey("timeZone")) {
        // A zone that does not convert still calls the setter, with nil.
        notification->setTimeZone(convertValueToValueOfType<NSTimeZone>(zone, KDictionaryValueTypeNSTimeZone));
    }
    if (Id interval = description->objectForKey("repeatInterval")) notification->setRepeatInterval(unsignedIntValueOf(interval));
    // Every notification of the platform knows regions and categories.
    if (Id once = description->objectForKey("regionTriggersOnce")) notification->setRegionTriggersOnce(boolValueOf(once));
    // as<NSString> gives nil for an entry that is not a string, so such an entry sets the text to
    // nil rather than being skipped.
    if (Id body = description->objectForKey("alertBody")) notification->setAlertBody(as<NSString>(body));
    if (Id action = description->objectForKey("alertAction")) notification->setAlertAction(as<NSString>(action));
    if (Id image = description->objectForKey("alertLaunchImage")) notification->setAlertLaunchImage(as<NSString>(image));
    if (Id sound = description->objectForKey("soundName")) notification->setSoundName(as<NSString>(sound));
    if (Id hasAction = description->objectForKey("hasAction")) notification->setHasAction(boolValueOf(hasAction));
    if (Id badge = description->objectForKey("applicationIconBadgeNumber")) {
        notification->setApplicationIconBadgeNumber(integerValueOf(badge));
    }
    if (Id userInfo = description->objectForKey("userInfo")) notification->setUserInfo(as<NSDictionary>(userInfo));
    if (Id category = description->objectForKey("category")) notification->setCategory(as<NSString>(category));
    setConvertedValue(notification);
}
