#include "Kestrel/Misc/KRelativeDateFormatter.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDateFormatter.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KRelativeDateFormatter)

Ref<KRelativeDateFormatter> KRelativeDateFormatter::formatter() { return make<KRelativeDateFormatter>(); }

namespace {
// The first value above the range of a long (2^63), which a double holds exactly.
const double kLongLimit = std::ldexp(1.0, std::numeric_limits<long>::digits);

Ref<NSString> formatted(const Ref<NSDate>& date, const char* format) {
    auto formatter = NSDateFormatter::formatter();
    formatter->setDateFormat(ns(format));
    return formatter->stringFromDate(date);
}
}  // namespace

Ref<NSString> KRelativeDateFormatter::relativeStringForDate(const Ref<NSDate>& date) const {
    if (!date) return nullptr;
    auto seconds = static_cast<float>(-date->timeIntervalSinceNow());
    if (seconds >= 0 && seconds < 120) return ns("a moment ago");
    if (seconds >= 120 && seconds < 3600) {
        long minutes = static_cast<long>(seconds / 60);
        return minutes == 1 ? ns("a minute ago") : NSString::stringWithFormat("%ld minutes ago", minutes);
    }
    if (seconds >= 3600 && seconds < 86400) {
        long hours = static_cast<long>(seconds / 3600);
        return hours == 1 ? ns("an hour ago") : NSString::stringWithFormat("%ld hours ago", hours);
    }
    if (seconds >= 86400 && seconds < 172800) return ns("yesterday");
    if (seconds >= 172800 && seconds < 345600) return formatted(date, "E");
    return formatted(date, "MMM d, yyyy");
}

Ref<NSString> KRelativeDateFormatter::relativeDifferenceStringBetweenDateAndDate(const Ref<NSDate>& earlierDate,
                                                                                 const Ref<NSDate>& laterDate) const {
    KInvalidArgumentException::throwExceptionWithArgumentName("earlierDate & laterDate", nullptr, this,
                                                              "relativeDifferenceStringBetweenDate:andDate:", nullptr,
                                                              earlierDate && laterDate);
    // The later date minus the earlier one, directly: reading the clock once for each could make equal
    // dates look reversed.
    double seconds = laterDate->timeIntervalSinceDate(earlierDate);
    KInvalidArgumentException::throwExceptionWithArgumentName(
        "earlierDate & laterDate", NSString::stringWithFormat("%@ & %@", earlierDate, laterDate), this,
        "relativeDifferenceStringBetweenDate:andDate:", nullptr, seconds >= 0);
    if (seconds < 60) return ns("less than a minute");
    if (seconds < 3600) return ns("less than an hour");
    struct Unit {
        double below, length;
        const char* format;
        const char* single;
    };
    static const Unit units[] = {
        {86400, 3600, "%@ hour%@", "an"},          {604800, 86400, "%@ day%@", "a"},
        {2419200, 604800, "%@ week%@", "a"},       {31449600, 2419200, "%@ month%@", "a"},
        {INFINITY, 31449600, "%@ year%@", "a"},
    };
    // The first unit whose range holds the distance; years for every longer one, an infinite one too.
    const Unit* unit = std::begin(units);
    while (unit + 1 != std::end(units) && seconds >= unit->below) ++unit;
    // The count is made an integer only within the range of one: a distance too long for a count of
    // years (the dates come from outside, and one may be 1e308 s ahead) reads as the largest count.
    double whole = std::floor(seconds / unit->length);
    long count = whole < kLongLimit ? static_cast<long>(whole) : std::numeric_limits<long>::max();
    Ref<NSString> word = count == 1 ? ns(unit->single) : NSString::stringWithFormat("%ld", count);
    return NSString::stringWithFormat(unit->format, word, seconds >= 2 * unit->length ? ns("s") : ns(""));
}
