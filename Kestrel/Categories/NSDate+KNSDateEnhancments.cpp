/*
 * Parses ISO 8601 date-time text with a numeric zone offset, using a fixed format and locale.
 */
#include "Kestrel/Categories/NSDate+KNSDateEnhancments.h"

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDateFormatter.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSString.h"

Ref<NSDate> dateWithISO8601String(const Ref<NSString>& string) {
    if (!string) return nullptr;
    Ref<NSString> text = string;
    // "2014-03-01T12:00:00Z" becomes "2014-03-01T12:00:00-0000", so the format's zone field reads
    // an offset.
    if (text->hasSuffix("Z")) text = ns(text->utf8().substr(0, text->utf8().size() - 1) + "-0000");
    auto formatter = NSDateFormatter::formatter();
    // The POSIX locale keeps parsing independent of the user's locale and calendar settings.
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier(ns("en_US_POSIX")));
    formatter->setDateFormat(ns("yyyy-MM-dd'T'HH:mm:ssZ"));
    return formatter->dateFromString(text);
}
