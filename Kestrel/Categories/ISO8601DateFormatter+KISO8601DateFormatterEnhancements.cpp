#include "Kestrel/Categories/ISO8601DateFormatter+KISO8601DateFormatterEnhancements.h"

Ref<NSString> stringFromDateTimeZone(const Ref<NSDate>& date, const Ref<NSTimeZone>& timeZone) {
    return ISO8601DateFormatter::formatter()->stringFromDateInTimeZone(date, timeZone);
}
