/*
 * Implements a local notification's fire-time arithmetic and its property-list form.
 * effectiveFireDate shifts a zoned fire date into the device's zone. firstFireDateAfterDate finds
 * the next repeat after a given date with an ICU Gregorian calendar in the device's zone, held by
 * a small class that opens the calendar for each call and closes it when done.
 * dictionaryRepresentation and notificationWithDictionary convert to and from a dictionary under
 * fixed keys and leave out nil values. copy writes and reads that dictionary, then puts back the
 * two fields that the dictionary does not carry as they are.
 */
#include "Platform/UIKit/UILocalNotification.h"

#include <unicode/ucal.h>

#include <cstdint>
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
    // Without a zone the date stands as it is; a nil fire date returns nil.
    if (!fireDate_ || !timeZone_) return fireDate_;
    Ref<NSTimeZone> device = NSTimeZone::defaultTimeZone();
    // Adds the zone's offset minus the device's offset, both taken at the fire date; example: a
    // zone at +3600 and a device at 0 move the date one hour later.
    return fireDate_->dateByAddingTimeInterval(
        static_cast<NSTimeInterval>(timeZone_->secondsFromGMTForDate(fireDate_) - device->secondsFromGMTForDate(fireDate_)));
}

namespace {
// The calendar field that a repeat interval steps; false for an interval that is no calendar unit.
bool repeatField(NSCalendarUnit interval, UCalendarDateFields* field) {
    // Only single units map to a field; 0 or a combined mask such as Day|Hour falls to default and
    // counts as no repeat.
    switch (interval) {
        case NSCalendarUnitYear: *field = UCAL_YEAR; return true;
        case NSCalendarUnitMonth: *field = UCAL_MONTH; return true;
        case NSCalendarUnitWeekOfYear: *field = UCAL_WEEK_OF_YEAR; return true;
        // UCAL_DATE is the day-of-month field, which ICU adds as whole days across month ends.
        case NSCalendarUnitDay: *field = UCAL_DATE; return true;
        case NSCalendarUnitHour: *field = UCAL_HOUR_OF_DAY; return true;
        case NSCalendarUnitMinute: *field = UCAL_MINUTE; return true;
        case NSCalendarUnitSecond: *field = UCAL_SECOND; return true;
        default: return false;
    }
}

// The Gregorian calendar of the device's zone, so that a daily repeat keeps its hour across a change of
// daylight saving time; closed with the object.
class DeviceCalendar {
  public:
    DeviceCalendar() {
        std::u16string zone;
        for (char c : NSTimeZone::defaultTimeZone()->name()->utf8()) zone.push_back(static_cast<char16_t>(c));
        // A failed open leaves status_ failed, and each public method checks it first and returns
        // nil or -1.
        calendar_ = ucal_open(zone.data(), static_cast<int32_t>(zone.size()), "en_US", UCAL_GREGORIAN, &status_);
    }
    // calendar_ stays null when ucal_open fails, so only an opened calendar is closed.
    ~DeviceCalendar() {
        if (calendar_) ucal_close(calendar_);
    }
    // A copy would close the same calendar twice.
    DeviceCalendar(const DeviceCalendar&) = delete;
    DeviceCalendar& operator=(const DeviceCalendar&) = delete;

    // The date that many steps of the field after the start; nil when the calendar cannot tell.
    Ref<NSDate> dateAfterSteps(const Ref<NSDate>& start, UCalendarDateFields field, int32_t steps) {
        if (U_FAILURE(status_)) return nullptr;
        // status_ carries over between calls, so once one ICU call fails, later calls on this
        // object fail too.
        ucal_setMillis(calendar_, start->timeIntervalSince1970() * 1000.0, &status_);
        // Always adds from start, not from the previous repeat, so a monthly repeat from the 31st
        // comes back to the 31st in months that have one.
        ucal_add(calendar_, field, steps, &status_);
        return current();
    }
    // How many whole steps of the field from the start stay at or before the date, counted by the calendar
    // at once however many there are; -1 when the calendar cannot count them (more than an int holds).
    int32_t stepsUntil(const Ref<NSDate>& start, const Ref<NSDate>& date, UCalendarDateFields field) {
        if (U_FAILURE(status_)) return -1;
        ucal_setMillis(calendar_, start->timeIntervalSince1970() * 1000.0, &status_);
        // Counts whole steps from start up to date in one call but leaves the calendar moved,
        // which is why dateAfterSteps sets the time again.
        int32_t steps = ucal_getFieldDifference(calendar_, date->timeIntervalSince1970() * 1000.0, field, &status_);
        // A negative count is mapped to -1 together with failures.
        return U_FAILURE(status_) || steps < 0 ? -1 : steps;
    }

  private:
    Ref<NSDate> current() {
        UDate millis = ucal_getMillis(calendar_, &status_);
        // ICU works in milliseconds since 1970, so the value is divided back to seconds.
        return U_FAILURE(status_) ? nullptr : NSDate::dateWithTimeIntervalSince1970(millis / 1000.0);
    }

    UErrorCode status_ = U_ZERO_ERROR;
    UCalendar* calendar_ = nullptr;
};
}  // namespace

Ref<NSDate> UILocalNotification::firstFireDateAfterDate(const Ref<NSDate>& start, const Ref<NSDate>& date,
                                                        Ref<NSDate>* missed) const {
    // Cleared first, so every early return leaves missed nil unless it is set below.
    if (missed) *missed = nullptr;
    if (!start || !date) return nullptr;
    // A start strictly later than date is itself the next fire, and nothing was missed; a start
    // equal to date counts as passed.
    if (start->timeIntervalSinceDate(date) > 0) return start;
    UCalendarDateFields field;
    if (!repeatField(repeatInterval_, &field)) {
        // A notification that does not repeat and whose start has passed: its only fire is missed,
        // and there is no next one.
        if (missed) *missed = start;
        return nullptr;
    }
    DeviceCalendar calendar;
    // Example: a daily repeat from 09:00, with date three days later at 10:00, gives steps 3, last
    // at 09:00 that day and next at 09:00 the day after.
    int32_t steps = calendar.stepsUntil(start, date, field);
    Ref<NSDate> last = steps >= 0 ? calendar.dateAfterSteps(start, field, steps) : nullptr;
    // steps + 1 is not computed at INT32_MAX, so next stays nil there.
    Ref<NSDate> next = last && steps < INT32_MAX ? calendar.dateAfterSteps(start, field, steps + 1) : nullptr;
    // When the calendar could not count, missed falls back to start.
    if (missed) *missed = last ? last : start;
    // The calendar places the step after the last one past the date; anything else is a repeat it cannot
    // follow, which stops.
    return next && next->timeIntervalSinceDate(date) > 0 ? next : nullptr;
}

Ref<NSDictionary> UILocalNotification::dictionaryRepresentation() const {
    auto dictionary = NSMutableDictionary::dictionary();
    // nil values are left out, so reading back keeps an absent string nil and an absent number at
    // the object's default.
    auto put = [&](const char* key, const Id& value) {
        if (value) dictionary->setObjectForKey(value, key);
    };
    put("fireDate", fireDate_);
    // The zone is kept by its name and looked up again with timeZoneWithName when read back.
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
    // userInfo is kept only when it serializes as a binary property list; the serialized data
    // itself is thrown away.
    if (userInfo_ && NSPropertyListSerialization::dataWithPropertyList(userInfo_, NSPropertyListBinaryFormat_v1_0, nullptr)) {
        put("userInfo", userInfo_);
    }
    return dictionary;
}

Ref<UILocalNotification> UILocalNotification::notificationWithDictionary(const Ref<NSDictionary>& dictionary) {
    // A nil dictionary gives nil rather than a default notification.
    if (!dictionary) return nullptr;
    auto notification = UILocalNotification::notification();
    // Each field is read through as<> with the type it was written as.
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
    // Builds the copy by writing this notification to a dictionary and reading it back.
    auto copy = notificationWithDictionary(dictionaryRepresentation());
    // The application's own data is kept as it is, property list or not.
    copy->userInfo_ = userInfo_;
    // The zone object itself replaces the one looked up by name.
    copy->timeZone_ = timeZone_;
    return copy;
}

Ref<NSString> UILocalNotification::description() const {
    // Shows the object's address, the fire date, the zone name, the repeat interval and the alert
    // body only.
    return NSString::stringWithFormat("<UILocalNotification: %p>{fire date = %@, time zone = %@, repeat interval = %lu, "
                                      "alert body = %@}",
                                      this, fireDate_, timeZone_ ? timeZone_->name() : nullptr,
                                      static_cast<unsigned long>(repeatInterval_), alertBody_);
}
