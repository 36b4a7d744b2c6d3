/*
 * Formats and parses dates through an ICU SimpleDateFormat that is built on first use from the
 * pattern, locale and time zone, then kept in formatter_. Each setter stores its value, or the
 * default for nil, and drops the kept formatter, so the next call rebuilds it from the current
 * settings. Both directions convert between the seconds of NSDate and ICU's milliseconds since
 * 1970.
 */
#include "Platform/Foundation/NSDateFormatter.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSTimeZone.h"

K_DEFINE_CLASS(NSDateFormatter)

Ref<NSDateFormatter> NSDateFormatter::formatter() { return make<NSDateFormatter>(); }

// Holds the ICU object behind a forward-declared type, so the header needs no ICU includes.
struct NSDateFormatter::ICUFormatter {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

NSDateFormatter::NSDateFormatter()
    : locale_(NSLocale::currentLocale()), timeZone_(NSTimeZone::defaultTimeZone()) {}

NSDateFormatter::~NSDateFormatter() = default;

void NSDateFormatter::setDateFormat(const Ref<NSString>& format) {
    // A nil pattern becomes the empty pattern, so dateFormat_ is never nil when icuFormatter reads
    // it.
    dateFormat_ = format ? format : ns("");
    formatter_.reset();
}

void NSDateFormatter::setLocale(const Ref<NSLocale>& locale) {
    locale_ = locale ? locale : NSLocale::currentLocale();
    formatter_.reset();
}

void NSDateFormatter::setTimeZone(const Ref<NSTimeZone>& timeZone) {
    timeZone_ = timeZone ? timeZone : NSTimeZone::defaultTimeZone();
    formatter_.reset();
}

NSDateFormatter::ICUFormatter* NSDateFormatter::icuFormatter() const {
    // The kept formatter stays valid until a setter resets it.
    if (formatter_) return formatter_.get();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(locale_->localeIdentifier()->UTF8String());
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(dateFormat_->utf8()),
                                                             locale, status);
    // A refused pattern is not kept, so each later call tries again until a setting changes.
    if (U_FAILURE(status)) return nullptr;
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone_->icuIdentifier())));
    formatter->setLenient(false);
    formatter_ = std::make_unique<ICUFormatter>(ICUFormatter{std::move(formatter)});
    return formatter_.get();
}

Ref<NSString> NSDateFormatter::stringFromDate(const Ref<NSDate>& date) const {
    if (!date) return nullptr;
    ICUFormatter* formatter = icuFormatter();
    // A refused pattern yields empty text, while a nil date yields nil.
    if (!formatter) return ns("");
    icu::UnicodeString text;
    // Seconds to ICU milliseconds: 1.5 becomes 1500.
    formatter->format->format(date->timeIntervalSince1970() * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return ns(utf8);
}

Ref<NSDate> NSDateFormatter::dateFromString(const Ref<NSString>& text) const {
    ICUFormatter* formatter = text ? icuFormatter() : nullptr;
    if (!formatter) return nullptr;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text->utf8());
    icu::ParsePosition position(0);
    UDate millis = formatter->format->parse(input, position);
    // A partial match is refused: if the pattern consumes "12" of "12x", the index is 2, not 3,
    // and the result is nil.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return nullptr;
    return NSDate::dateWithTimeIntervalSince1970(millis / 1000.0);
}
