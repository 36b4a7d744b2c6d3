#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSDateValueConverter.h"

#include <cmath>

#include "Platform/Foundation/ISO8601DateFormatter.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSScanner.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(KDictionaryNSDateValueConverter)

namespace {
// Text that is one decimal number and nothing else ("1400000000", "-1.5e3", " 12 ").
bool isWhollyNumeric(const Ref<NSString>& text) {
    auto scanner = NSScanner::scannerWithString(text);
    return scanner->scanDouble(nullptr) && scanner->isAtEnd();
}

// The date that many seconds after 1970; none for seconds that are no number ("1.0e400" reads as
// infinity).
Ref<NSDate> dateSince1970(double seconds) {
    return std::isfinite(seconds) ? NSDate::dateWithTimeIntervalSince1970(seconds) : nullptr;
}
}  // namespace

void KDictionaryNSDateValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSDate>()) return setConvertedValue(value);
    if (auto number = as<NSNumber>(value)) {
        return setConvertedValue(dateSince1970(number->doubleValue()));
    }
    auto text = as<NSString>(value);
    if (!text) return;
    Ref<NSString> upper = text->uppercaseString();
    if (upper->isEqualToString("NOW")) return setConvertedValue(NSDate::date());
    if (upper->hasPrefix("NOW+")) {
        double seconds = upper->stringByReplacingOccurrencesOfString(ns("NOW+"), ns(""))->doubleValue();
        return setConvertedValue(dateSince1970(PlatformClock::wallNow() + seconds));
    }
    if (upper->hasPrefix("NOW-")) {
        double seconds = upper->stringByReplacingOccurrencesOfString(ns("NOW-"), ns(""))->doubleValue();
        return setConvertedValue(dateSince1970(PlatformClock::wallNow() - seconds));
    }
    // A number written as text is seconds since 1970; everything else must be an ISO 8601 date (a date
    // such as 2014-05-13 included, which reading its leading number would turn into 2014 seconds).
    if (isWhollyNumeric(text)) return setConvertedValue(dateSince1970(text->doubleValue()));
    auto parser = ISO8601DateFormatter::formatter();
    parser->setParsesStrictly(true);
    setConvertedValue(parser->dateFromString(text));
}
