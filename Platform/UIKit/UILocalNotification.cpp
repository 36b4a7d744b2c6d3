#include "Platform/UIKit/UILocalNotification.h"

#include <unicode/ucal.h>

#include <string>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"

K_DEFINE_CLASS(UILocalNotification)

Ref<UILocalNotification> UILocalNotification::notification() { return make<UILocalNotification>(); }

Ref<NSDate> UILocalNotification::effectiveFireDate() const {
    if (!fireDate_ || !timeZone_) return fireDate_;
    Ref<NSTimeZone> device = NSTimeZone::defaultTimeZone();
    return fireDate_->dateByAddingTimeInterval(
        static_cast<NSTimeInterval>(timeZone_->secondsFromGMTForDate(fireDate_) - device->secondsFromGMTForDate(fireDate_)));
}

Ref<NSDate> UILocalNotification::nextFireDateAfterDate(const Ref<NSDate>& date) const {
    UCalendarDateFields field;
    switch (repeatInterval_) {
        case NSCalendarUnitYear: field = UCAL_YEAR; break;
        case NSCalendarUnitMonth: field = UCAL_MONTH; break;
        case NSCalendarUnitWeekOfYear: field = UCAL_WEEK_OF_YEAR; break;
        case NSCalendarUnitDay: field = UCAL_DATE; break;
        case NSCalendarUnitHour: field = UCAL_HOUR_OF_DAY; break;
        case NSCalendarUnitMinute: field = UCAL_MINUTE; break;
        case NSCalendarUnitSecond: field = UCAL_SECOND; break;
        default: return nullptr;
    }
    if (!date) return nullptr;
    // On the calendar of the device's zone, so that a daily repeat keeps its hour across a change of
    // daylight saving time.
    std::u16string zone;
    for (char c : NSTimeZone::defaultTimeZone()->name()->utf8()) zone.push_back(static_cast<char16_t>(c));
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar = ucal_open(zone.data(), static_cast<int32_t>(zone.size()), "en_US", UCAL_GREGORIAN, &status);
    if (U_FAILURE(status)) return nullptr;
    ucal_setMillis(calendar, date->timeIntervalSince1970() * 1000.0, &status);
    ucal_add(calendar, field, 1, &status);
    UDate next = ucal_getMillis(calendar, &status);
    ucal_close(calendar);
    if (U_FAILURE(status)) return nullptr;
    return NSDate::dateWithTimeIntervalSince1970(next / 1000.0);
}

Ref<NSDictionary> UILocalNotification::dictionaryRepresentation() const {
    auto dictionary = NSMutableDictionary::dictionary();
    auto put = [&](const char* key, const Id& value) {
        if (value) dictionary->setObjectForKey(value, key);
    };
    put("fireDate", fireDate_);
    put("timeZone", timeZone_ ? timeZone_->name() : nullptr);
    put("repeatInterval", ns(static_cast<unsigned long long>(repeatInterval_)));
    put("regionTriggersOnce", ns(regionTriggersOnce_));
    put("alertBody", alertBody_);
    put("alertAction", alertAction_);
    put("hasAction", ns(hasAction_));
    put("alertLaunchImage", alertLaunchImage_);
    put("soundName", soundName_);
    put("applicationIconBadgeNumber", ns(static_cast<long long>(badgeNumber_)));
    put("category", category_);
    if (userInfo_ && NSPropertyListSerialization::dataWithPropertyList(userInfo_, NSPropertyListBinaryFormat_v1_0, nullptr)) {
        put("userInfo", userInfo_);
    }
    return dictionary;
}

Ref<UILocalNotification> UILocalNotification::notificationWithDictionary(const Ref<NSDictionary>& dictionary) {
    if (!dictionary) return nullptr;
    auto notification = UILocalNotification::notification();
    auto string = [&](const char* key) { return as<NSString>(dictionary->objectForKey(key)); };
    auto number = [&](const char* key) { return as<NSNumber>(dictionary->objectForKey(key)); };
    notification->fireDate_ = as<NSDate>(dictionary->objectForKey("fireDate"));
    if (auto zone = string("timeZone")) notification->timeZone_ = NSTimeZone::timeZoneWithName(zone);
    if (auto interval = number("repeatInterval")) notification->repeatInterval_ = interval->unsignedLongLongValue();
    if (auto once = number("regionTriggersOnce")) notification->regionTriggersOnce_ = once->boolValue();
    notification->alertBody_ = string("alertBody");
    notification->alertAction_ = string("alertAction");
    if (auto hasAction = number("hasAction")) notification->hasAction_ = hasAction->boolValue();
    notification->alertLaunchImage_ = string("alertLaunchImage");
    notification->soundName_ = string("soundName");
    if (auto badge = number("applicationIconBadgeNumber")) notification->badgeNumber_ = badge->integerValue();
    notification->category_ = string("category");
    notification->userInfo_ = as<NSDictionary>(dictionary->objectForKey("userInfo"));
    return notification;
}

Id UILocalNotification::copy() const {
    auto copy = notificationWithDictionary(dictionaryRepresentation());
    // The application's own data is kept as it is, property list or not.
    copy->userInfo_ = userInfo_;
    copy->timeZone_ = timeZone_;
    return copy;
}

Ref<NSString> UILocalNotification::description() const {
    return NSString::stringWithFormat("<UILocalNotification: %p>{fire date = %@, time zone = %@, repeat interval = %lu, "
                                      "alert body = %@}",
                                      this, fireDate_, timeZone_ ? timeZone_->name() : nullptr,
                                      static_cast<unsigned long>(repeatInterval_), alertBody_);
}
