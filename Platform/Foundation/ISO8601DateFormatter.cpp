/*
 * Turns ISO 8601 text into an NSDate and an NSDate back into text. A hand-written reader in the
 * anonymous namespace fills a Fields record from the text, checking digit counts and ranges as it
 * goes. dateFromString then hands those fields to an ICU Gregorian calendar set to GMT or to the
 * default zone, and adjusts the result by any written offset. Writing goes the other way: the
 * instant is shifted by the zone's offset and split into calendar fields. The two instance
 * settings, strictness and default zone, are read at each call.
 */
#include "Platform/Foundation/ISO8601DateFormatter.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"

K_DEFINE_CLASS(ISO8601DateFormatter)

Ref<ISO8601DateFormatter> ISO8601DateFormatter::formatter() { return make<ISO8601DateFormatter>(); }

namespace {

// offsetSeconds stays empty when the text names no zone, and dateFromString then reads the fields
// in the default time zone; "Z" sets it to 0, which still counts as a named zone.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    std::optional<int> offsetSeconds;
};

// Reads exactly `count` digits at the front of the text.
bool digits(std::string_view& text, size_t count, int& out) {
    if (text.size() < count) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        // A sign or space among the digits fails; the text is only shortened after all `count`
        // digits are read, so on failure it is left as it was.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    text.remove_prefix(count);
    return true;
}

bool consume(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// Gregorian leap rule: 2000 and 2024 have a 29-day February, 1900 does not. The month must be 1 to
// 12, which the caller checks first by short-circuit.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool parseTime(std::string_view& text, Fields& f) {
    if (!digits(text, 2, f.hour)) return false;
    // The time's form is chosen by its own first colon, independently of the date's, so
    // "20140513T14:00" is accepted.
    bool extended = consume(text, ':');
    if (!digits(text, 2, f.minute)) return false;
    // In the basic form, seconds are present only when a digit follows the minutes: in "140030Z"
    // the "30" is read as seconds, but in "1400Z" the zone comes next.
    bool hasSeconds = extended ? consume(text, ':') : (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0])));
    if (hasSeconds) {
        if (!digits(text, 2, f.second)) return false;
        if (consume(text, '.') || consume(text, ',')) {
            double scale = 0.1;
            size_t count = 0;
            while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
                // Each fraction digit is worth a tenth of the previous one: ".25" adds 0.2 and
                // then 0.05.
                f.fraction += (text.front() - '0') * scale;
                scale /= 10;
                text.remove_prefix(1);
                ++count;
            }
            if (count == 0) return false;
        }
    }
    // A second of 60 is allowed for a leap second; an hour of 24 is refused.
    return f.hour <= 23 && f.minute <= 59 && f.second <= 60;
}

// An empty rest means no zone and leaves offsetSeconds unset.
bool parseZone(std::string_view& text, Fields& f, bool strictly) {
    if (text.empty()) return true;
    if (consume(text, 'Z') || (!strictly && consume(text, 'z'))) {
        f.offsetSeconds = 0;
        return true;
    }
    int sign = text.front() == '+' ? 1 : text.front() == '-' ? -1 : 0;
    if (sign == 0) return false;
    text.remove_prefix(1);
    int hours = 0, minutes = 0;
    if (!digits(text, 2, hours)) return false;
    if (consume(text, ':')) {
        if (!digits(text, 2, minutes)) return false;
    } else if (!text.empty()) {
        if (!digits(text, 2, minutes)) return false;
    }
    if (hours > 23 || minutes > 59) return false;
    // "-05:30" gives -(5*3600 + 30*60) = -19800.
    f.offsetSeconds = sign * (hours * 3600 + minutes * 60);
    return true;
}

std::optional<Fields> parse(std::string_view text, bool strictly) {
    if (!strictly) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    }
    Fields f;
    if (!digits(text, 4, f.year)) return std::nullopt;
    bool extended = consume(text, '-');
    if (!digits(text, 2, f.month)) return std::nullopt;
    if (extended && !consume(text, '-')) return std::nullopt;
    if (!digits(text, 2, f.day)) return std::nullopt;
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month)) return std::nullopt;
    // A date with nothing after it is accepted and means midnight.
    if (!text.empty()) {
        bool separator = consume(text, 'T') || (!strictly && (consume(text, 't') || consume(text, ' ')));
        if (!separator || !parseTime(text, f) || !parseZone(text, f, strictly)) return std::nullopt;
    }
    // Any text left after the zone, such as "2014-05-13T14:00Zx", refuses the whole text.
    if (!text.empty()) return std::nullopt;
    return f;
}

std::unique_ptr<icu::TimeZone> formatterZone(const std::string& identifier) {
    // ICU hands back an owned zone, which the unique pointer holds until dateFromString releases
    // it to the calendar that adopts it.
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
}

}  // namespace

Ref<NSTimeZone> ISO8601DateFormatter::defaultTimeZone() const {
    // With no zone set, the process default is fetched at each call rather than kept.
    return defaultTimeZone_ ? defaultTimeZone_ : NSTimeZone::defaultTimeZone();
}

Ref<NSDate> ISO8601DateFormatter::dateFromString(const Ref<NSString>& text) const {
    if (!text) return nullptr;
    std::optional<Fields> f = parse(text->utf8(), parsesStrictly_);
    if (!f) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(
        formatterZone(f->offsetSeconds ? std::string("GMT") : defaultTimeZone()->icuIdentifier()).release(), status);
    if (U_FAILURE(status)) return nullptr;
    // The calendar starts at the current time, so clear() keeps milliseconds and other unset
    // fields from leaking into the result.
    calendar.clear();
    // ICU months count from 0.
    calendar.set(f->year, f->month - 1, f->day, f->hour, f->minute, f->second);
    UDate millis = calendar.getTime(status);
    if (U_FAILURE(status)) return nullptr;
    // For "2014-05-13T14:00:00+02:00", ICU gives 14:00 GMT and the 7200 seconds subtracted give
    // 12:00 UTC. The fraction is added here because set() takes whole seconds.
    double seconds = millis / 1000.0 + f->fraction - f->offsetSeconds.value_or(0);
    return NSDate::dateWithTimeIntervalSince1970(seconds);
}

Ref<NSString> ISO8601DateFormatter::stringFromDateInTimeZone(const Ref<NSDate>& date,
                                                             const Ref<NSTimeZone>& zone) const {
    if (!date) return nullptr;
    Ref<NSTimeZone> timeZone = zone ? zone : defaultTimeZone();
    // The offset is taken for this instant, so daylight saving depends on the date being written.
    NSInteger offset = timeZone->secondsFromGMTForDate(date);
    NSDateFields f{};
    // Adding the offset to the instant gives the local wall-clock time, which is then split as if
    // it were UTC.
    if (!NSDateFieldsFromSecondsSince1970(date->timeIntervalSince1970() + static_cast<double>(offset), f)) {
        return nullptr;  // beyond any calendar text
    }
    auto text = NSString::stringWithFormat("%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", f.year, f.month, f.day,
                                           f.hour, f.minute, f.second);
    // Any zone at offset 0 is written "Z", not "+00:00".
    if (offset == 0) return text->stringByAppendingString("Z");
    NSInteger magnitude = offset < 0 ? -offset : offset;
    // For an offset of -19800: 19800 / 3600 = 5 and 19800 / 60 % 60 = 30, giving "-05:30". Seconds
    // of an offset are not written.
    return text->stringByAppendingFormat("%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                                         magnitude / 60 % 60);
}
