/*
 * Implements rational media time: a numeric time is value/timescale seconds, while the infinities,
 * indefinite and invalid times are told apart by flags. A private rank puts every time in one
 * order (negative infinity, numeric, positive infinity, indefinite, invalid) that comparison,
 * conversion to seconds and description all switch on. Addition and subtraction bring both
 * operands to a shared timescale with a rounding 128-bit rescale and give an infinity when a value
 * leaves int64. Ranges build on these, with an end computed as start plus duration.
 */
#include "Platform/CoreMedia/CMTime.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

const CMTime kCMTimeZero = {0, 1, kCMTimeFlags_Valid, 0};
const CMTime kCMTimeInvalid = {0, 0, 0, 0};
// The infinities carry timescale 0, so CMTIME_IS_NUMERIC rejects them apart from their flags as
// well.
const CMTime kCMTimePositiveInfinity = {0, 0, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};
const CMTime kCMTimeNegativeInfinity = {0, 0, kCMTimeFlags_Valid | kCMTimeFlags_NegativeInfinity, 0};
const CMTimeRange kCMTimeRangeZero = {kCMTimeZero, kCMTimeZero};
const CMTimeRange kCMTimeRangeInvalid = {kCMTimeInvalid, kCMTimeInvalid};

namespace {

constexpr uint32_t kSpecial = kCMTimeFlags_PositiveInfinity | kCMTimeFlags_NegativeInfinity | kCMTimeFlags_Indefinite;

// The rank of a time in the order of CMTimeCompare: numeric times share rank 1.
int rank(CMTime t) {
    if (!CMTIME_IS_VALID(t)) return 4;
    if (t.flags & kCMTimeFlags_Indefinite) return 3;
    if (t.flags & kCMTimeFlags_PositiveInfinity) return 2;
    if (t.flags & kCMTimeFlags_NegativeInfinity) return 0;
    return 1;
}

// value * to / from, rounded to the nearest, saturating; answers false when it does not fit.
bool rescale(int64_t value, int32_t from, int32_t to, int64_t* result) {
    // Rounds half away from zero: 1 from timescale 3 to 2 gives (2+1)/3 = 1, and -1 gives (-2-1)/3
    // = -1.
    __int128 scaled = static_cast<__int128>(value) * to;
    __int128 half = from / 2;
    scaled = scaled >= 0 ? (scaled + half) / from : (scaled - half) / from;
    if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min()) return false;
    *result = static_cast<int64_t>(scaled);
    return true;
}

// The least common multiple keeps both times exact, e.g. 600 and 44100 give 88200; when it exceeds
// int32 the larger timescale is used, and the other time is rounded into it.
int32_t commonTimescale(int32_t a, int32_t b) {
    if (a == b) return a;
    int64_t lcm = std::lcm(static_cast<int64_t>(a), static_cast<int64_t>(b));
    return lcm <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(lcm) : std::max(a, b);
}

CMTime infinity(bool positive) { return positive ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity; }

// Sum of two numeric times (rhs negated when subtracting).
CMTime combine(CMTime lhs, CMTime rhs, bool subtract) {
    if (!CMTIME_IS_VALID(lhs) || !CMTIME_IS_VALID(rhs)) return kCMTimeInvalid;
    // Indefinite wins over every time except an invalid one, which is caught first.
    if ((lhs.flags | rhs.flags) & kCMTimeFlags_Indefinite) return {0, 0, kCMTimeFlags_Valid | kCMTimeFlags_Indefinite, 0};
    int l = rank(lhs), r = rank(rhs);
    // Subtracting an infinity adds the opposite one: ranks 0 and 2 swap, so 5 s minus negative
    // infinity gives positive infinity.
    if (subtract && r != 1) r = 2 - r;  // subtracting +inf adds -inf
    if (l != 1 || r != 1) {
        // Opposite infinities, such as +inf + -inf or +inf - +inf, give invalid; otherwise the
        // sign of the infinite operand decides.
        if (l != 1 && r != 1 && l != r) return kCMTimeInvalid;  // +inf - +inf
        return infinity((l != 1 ? l : r) == 2);
    }
    int32_t scale = commonTimescale(lhs.timescale, rhs.timescale);
    int64_t a = 0, b = 0;
    if (!rescale(lhs.value, lhs.timescale, scale, &a) || !rescale(rhs.value, rhs.timescale, scale, &b)) {
        // A value that overflows int64 in the common timescale turns the result into an infinity.
        return infinity((lhs.value >= 0) == !subtract);
    }
    __int128 sum = static_cast<__int128>(a) + (subtract ? -static_cast<__int128>(b) : b);
    if (sum > std::numeric_limits<int64_t>::max()) return kCMTimePositiveInfinity;
    if (sum < std::numeric_limits<int64_t>::min()) return kCMTimeNegativeInfinity;
    return CMTimeMake(static_cast<int64_t>(sum), scale);
}

}  // namespace

CMTime CMTimeMake(int64_t value, int32_t timescale) {
    if (timescale <= 0) return kCMTimeInvalid;
    return {value, timescale, kCMTimeFlags_Valid, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale) {
    if (std::isnan(seconds) || preferredTimescale <= 0) return kCMTimeInvalid;
    double value = std::nearbyint(seconds * preferredTimescale);
    // The bounds lie just under int64's range of about 9.22e18 so the cast cannot overflow;
    // seconds of infinity land here too and give positive infinity.
    if (value >= 9.2e18) return kCMTimePositiveInfinity;
    if (value <= -9.2e18) return kCMTimeNegativeInfinity;
    return CMTimeMake(static_cast<int64_t>(value), preferredTimescale);
}

double CMTimeGetSeconds(CMTime time) {
    switch (rank(time)) {
    case 0: return -std::numeric_limits<double>::infinity();
    // e.g. 3003/30000 gives 0.1001.
    case 1: return static_cast<double>(time.value) / time.timescale;
    case 2: return std::numeric_limits<double>::infinity();
    // Indefinite and invalid times both give NaN.
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

int32_t CMTimeCompare(CMTime time1, CMTime time2) {
    int r1 = rank(time1), r2 = rank(time2);
    if (r1 != r2) return r1 < r2 ? -1 : 1;
    if (r1 != 1) return 0;
    // Cross-multiplying in 128 bits compares without overflow or division: 1/2 against 3/6 gives
    // 0, and 1/2 against 2/3 compares 3 with 4 and gives -1.
    __int128 a = static_cast<__int128>(time1.value) * time2.timescale;
    __int128 b = static_cast<__int128>(time2.value) * time1.timescale;
    return a < b ? -1 : (a > b ? 1 : 0);
}

CMTime CMTimeAdd(CMTime lhs, CMTime rhs) { return combine(lhs, rhs, false); }
CMTime CMTimeSubtract(CMTime lhs, CMTime rhs) { return combine(lhs, rhs, true); }
// On a tie the first argument is returned, in both the minimum and the maximum.
CMTime CMTimeMinimum(CMTime time1, CMTime time2) { return CMTimeCompare(time1, time2) <= 0 ? time1 : time2; }
CMTime CMTimeMaximum(CMTime time1, CMTime time2) { return CMTimeCompare(time1, time2) >= 0 ? time1 : time2; }

CMTime CMTimeConvertScale(CMTime time, int32_t newTimescale) {
    // A time that is not numeric, or a timescale that is not positive, comes back unchanged.
    if (!CMTIME_IS_NUMERIC(time) || newTimescale <= 0) return time;
    int64_t value = 0;
    if (!rescale(time.value, time.timescale, newTimescale, &value)) return infinity(time.value >= 0);
    CMTime converted = CMTimeMake(value, newTimescale);
    // An inexact result is flagged: 1/3 into timescale 10 gives 3/10, which compares unequal to
    // 1/3.
    if (CMTimeCompare(converted, time) != 0) converted.flags |= kCMTimeFlags_HasBeenRounded;
    return converted;
}

bool CMTIME_IS_VALID(CMTime time) { return (time.flags & kCMTimeFlags_Valid) != 0; }
// The timescale check also rejects a valid time with timescale 0.
bool CMTIME_IS_NUMERIC(CMTime time) { return CMTIME_IS_VALID(time) && !(time.flags & kSpecial) && time.timescale > 0; }
bool CMTIME_IS_POSITIVE_INFINITY(CMTime time) {
    return CMTIME_IS_VALID(time) && (time.flags & kCMTimeFlags_PositiveInfinity);
}

CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration) {
    if (!CMTIME_IS_VALID(start) || !CMTIME_IS_VALID(duration)) return kCMTimeRangeInvalid;
    return {start, duration};
}

CMTimeRange CMTimeRangeFromTimeToTime(CMTime start, CMTime end) {
    // An end before the start gives a negative duration, which CMTimeRangeMake accepts but
    // CMTIMERANGE_IS_VALID rejects.
    return CMTimeRangeMake(start, CMTimeSubtract(end, start));
}

CMTime CMTimeRangeGetEnd(CMTimeRange range) { return CMTimeAdd(range.start, range.duration); }

CMTimeRange CMTimeRangeGetIntersection(CMTimeRange range1, CMTimeRange range2) {
    if (!CMTIMERANGE_IS_VALID(range1) || !CMTIMERANGE_IS_VALID(range2)) return kCMTimeRangeInvalid;
    CMTime start = CMTimeMaximum(range1.start, range2.start);
    CMTime end = CMTimeMinimum(CMTimeRangeGetEnd(range1), CMTimeRangeGetEnd(range2));
    // e.g. [0 s, 2 s) and [3 s, 4 s) give start 3 and end 2, so the result is {3, 0}.
    if (CMTimeCompare(end, start) <= 0) return {start, kCMTimeZero};
    return CMTimeRangeFromTimeToTime(start, end);
}

bool CMTIMERANGE_IS_VALID(CMTimeRange range) {
    // A negative duration makes the range invalid; a zero one is valid.
    return CMTIME_IS_VALID(range.start) && CMTIME_IS_VALID(range.duration) &&
           CMTimeCompare(range.duration, kCMTimeZero) >= 0;
}

bool operator==(const CMTime& lhs, const CMTime& rhs) {
    // Field by field, so 1/2 and 2/4 are unequal here although CMTimeCompare returns 0 for them.
    return lhs.value == rhs.value && lhs.timescale == rhs.timescale && lhs.flags == rhs.flags && lhs.epoch == rhs.epoch;
}

bool operator==(const CMTimeRange& lhs, const CMTimeRange& rhs) {
    return lhs.start == rhs.start && lhs.duration == rhs.duration;
}

std::string NSValueType<CMTime>::describe(const CMTime& time) {
    switch (rank(time)) {
    case 0: return "-INFINITY";
    case 2: return "+INFINITY";
    case 3: return "INDEFINITE";
    case 4: return "INVALID";
    default: break;
    }
    char text[64];
    // e.g. 1/3 is written "1/3 = 0.333".
    std::snprintf(text, sizeof text, "%lld/%d = %.3f", static_cast<long long>(time.value), time.timescale,
                  CMTimeGetSeconds(time));
    return text;
}

std::string NSValueType<CMTimeRange>::describe(const CMTimeRange& range) {
    return "{" + NSValueType<CMTime>::describe(range.start) + ", " + NSValueType<CMTime>::describe(range.duration) + "}";
}
