#pragma once
// Media time as a rational number (value / timescale seconds) with the special times of the platform
// (invalid, positive and negative infinity), and time ranges made of a start and a duration. Arithmetic
// between different timescales works on their least common multiple where it fits, else on the larger.

#include <cstdint>
#include <string>

#include "Platform/Foundation/FoundationFwd.h"

enum : uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_HasBeenRounded = 1u << 1,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_NegativeInfinity = 1u << 3,
    kCMTimeFlags_Indefinite = 1u << 4,
};

struct CMTime {
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};

struct CMTimeRange {
    CMTime start;
    CMTime duration;
};

extern const CMTime kCMTimeZero;
extern const CMTime kCMTimeInvalid;
extern const CMTime kCMTimePositiveInfinity;
extern const CMTime kCMTimeNegativeInfinity;
extern const CMTimeRange kCMTimeRangeZero;
extern const CMTimeRange kCMTimeRangeInvalid;

CMTime CMTimeMake(int64_t value, int32_t timescale);
// The nearest time of the timescale; a value out of range gives an infinity, NaN an invalid time.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
// NaN for an invalid time, +/- infinity for the infinities.
double CMTimeGetSeconds(CMTime time);
// -1, 0 or 1. Order: negative infinity < numeric times < positive infinity < indefinite < invalid.
int32_t CMTimeCompare(CMTime time1, CMTime time2);
CMTime CMTimeAdd(CMTime lhs, CMTime rhs);
CMTime CMTimeSubtract(CMTime lhs, CMTime rhs);
CMTime CMTimeMinimum(CMTime time1, CMTime time2);
CMTime CMTimeMaximum(CMTime time1, CMTime time2);
// The time in another timescale, rounded to the nearest value.
CMTime CMTimeConvertScale(CMTime time, int32_t newTimescale);

bool CMTIME_IS_VALID(CMTime time);
bool CMTIME_IS_NUMERIC(CMTime time);
bool CMTIME_IS_POSITIVE_INFINITY(CMTime time);

CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration);
CMTimeRange CMTimeRangeFromTimeToTime(CMTime start, CMTime end);
CMTime CMTimeRangeGetEnd(CMTimeRange range);
// The range both cover; an empty range at the later start when they do not meet.
CMTimeRange CMTimeRangeGetIntersection(CMTimeRange range1, CMTimeRange range2);
bool CMTIMERANGE_IS_VALID(CMTimeRange range);

bool operator==(const CMTime& lhs, const CMTime& rhs);
bool operator==(const CMTimeRange& lhs, const CMTimeRange& rhs);

template <>
struct NSValueType<CMTime> {
    static constexpr const char* name = "CMTime";
    static std::string describe(const CMTime& time);
};
template <>
struct NSValueType<CMTimeRange> {
    static constexpr const char* name = "CMTimeRange";
    static std::string describe(const CMTimeRange& range);
};
