/*
 * Formats a date as ISO 8601 text in a given time zone, making a new formatter on each call.
 */
#include "Kestrel/Categories/ISO8601DateFormatter+KISO8601DateFormatterEnhancements.h"

#include "Platform/Foundation/ISO8601DateFormatter.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"

Ref<NSString> stringFromDateTimeZone(const Ref<NSDate>& date, const Ref<NSTimeZone>& timeZone) {
    return ISO8601DateFormatter::formatter()->stringFromDateInTimeZone(date, timeZone);
}
