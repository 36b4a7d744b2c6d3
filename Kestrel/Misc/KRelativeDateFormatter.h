#pragma once
#include "Platform/Foundation/NSObject.h"

// English phrases for how long ago a date was ("a moment ago", "3 hours ago", "yesterday") and for the
// distance between two dates ("less than an hour", "3 days", "a year").


class KRelativeDateFormatter : public NSObject {
    K_CLASS(KRelativeDateFormatter, NSObject)

    static Ref<KRelativeDateFormatter> formatter();

    // The phrase for the date relative to now. Dates two to four days back give the short weekday name
    // and older or future dates "MMM d, yyyy", both in the current locale and the default time zone.
    Ref<NSString> relativeStringForDate(const Ref<NSDate>& date) const;
    // The phrase for the time from the earlier to the later date; a later date given first raises
    // KInvalidArgumentException naming "earlierDate & laterDate".
    Ref<NSString> relativeDifferenceStringBetweenDateAndDate(const Ref<NSDate>& earlierDate,
                                                             const Ref<NSDate>& laterDate) const;

protected:
    KRelativeDateFormatter() = default;
};
