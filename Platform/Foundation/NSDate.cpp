/*
 * Represents a point in time as a double count of seconds since 1970 UTC. Constructors offset that
 * count from the reference date or from the wall clock read through PlatformClock. Comparison,
 * equality and hashing all use that one number. description turns it into UTC calendar fields
 * through NSDateFieldsFromSecondsSince1970.
 */
#include "Platform/Foundation/NSDate.h"

#include <cmath>
#include <cstdint>

#include "Platform/Foundation/NSString.h"
#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(NSDate)

Ref<NSDate> NSDate::date() { return dateWithTimeIntervalSince1970(PlatformClock::wallNow()); }

Ref<NSDate> NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
    auto d = make<NSDate>();
    d->seconds_ = seconds;
    return d;
}

Ref<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
    // Adds the seconds between the two epochs, so 0 since the reference date becomes 978307200
    // since 1970.
    return dateWithTimeIntervalSince1970(seconds + NSTimeIntervalSince1970);
}

Ref<NSDate> NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds) {
    return dateWithTimeIntervalSince1970(PlatformClock::wallNow() + seconds);
}

Ref<NSDate> NSDate::distantFuture() { return dateWithTimeIntervalSinceReferenceDate(63113904000.0); }

Ref<NSDate> NSDate::distantPast() { return dateWithTimeIntervalSinceReferenceDate(-63114076800.0); }

NSTimeInterval NSDate::timeIntervalSinceNow() const { return seconds_ - PlatformClock::wallNow(); }

Ref<NSDate> NSDate::dateByAddingTimeInterval(NSTimeInterval seconds) const {
    return dateWithTimeIntervalSince1970(seconds_ + seconds);
}

NSComparisonResult NSDate::compare(const Ref<NSDate>& other) const {
    if (seconds_ < other->seconds_) return NSOrderedAscending;
    if (seconds_ > other->seconds_) return NSOrderedDescending;
    return NSOrderedSame;
}

Ref<NSDate> NSDate::earlierDate(const Ref<NSDate>& other) const {
    // A null argument or equal dates return this date.
    return other && other->seconds_ < seconds_ ? other : self<NSDate>();
}

Ref<NSDate> NSDate::laterDate(const Ref<NSDate>& other) const {
    return other && other->seconds_ > seconds_ ? other : self<NSDate>();
}

bool NSDateFieldsFromSecondsSince1970(double seconds, NSDateFields& fields) {
    const double whole = std::floor(seconds);
    // The range test keeps the cast to int64_t defined. NaN fails it because every comparison with
    // NaN is false.
    if (!(whole >= -9.2e18 && whole <= 9.2e18)) return false;
    const auto count = static_cast<int64_t>(whole);
    // Integer division truncates toward zero, so negative times are corrected below: -1 second
    // gives days -1 and secondOfDay 86399, which is 1969-12-31 23:59:59.
    int64_t days = count / 86400, secondOfDay = count % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Days since 1970 to year, month and day, in eras of 400 years from 0000-03-01.
    const int64_t z = days + 719468;
    // 146097 is the number of days in 400 Gregorian years; subtracting 146096 first makes the
    // division floor for negative z.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    fields.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    fields.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // Years here begin in March, so January and February belong to the next year. For seconds 0: z
    // is 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and shiftedMonth 10, giving
    // day 1, month 1 and year 369 + 1600 + 1 = 1970.
    fields.year = yearOfEra + era * 400 + (fields.month <= 2 ? 1 : 0);
    fields.hour = secondOfDay / 3600;
    fields.minute = secondOfDay / 60 % 60;
    fields.second = secondOfDay % 60;
    return true;
}

Ref<NSString> NSDate::description() const {
    // Every date has a text: beyond the calendar's reach, and for an interval that is no number, the
    // text gives the interval itself.
    NSDateFields f{};
    if (!NSDateFieldsFromSecondsSince1970(seconds_, f)) {
        return NSString::stringWithFormat("%g seconds since 1970-01-01 00:00:00 +0000", seconds_);
    }
    // Negative years print a leading '-' before the four-digit absolute value.
    return NSString::stringWithFormat("%s%04lld-%02lld-%02lld %02lld:%02lld:%02lld +0000", f.year < 0 ? "-" : "",
                                      f.year < 0 ? -f.year : f.year, f.month, f.day, f.hour, f.minute, f.second);
}

NSUInteger NSDate::hash() const { return std::hash<double>{}(seconds_); }

bool NSDate::isEqualToObject(const NSObject& other) const {
    auto* date = dynamic_cast<const NSDate*>(&other);
    return date && date->seconds_ == seconds_;
}
