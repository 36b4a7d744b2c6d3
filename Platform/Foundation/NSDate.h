#pragma once
// A point in time, in seconds since 1970. "Now" is read from the wall clock (PlatformClock).

#include "Platform/Foundation/NSObject.h"

// Seconds between 1970 and the platform's reference date, 2001-01-01 00:00:00 UTC.
inline constexpr NSTimeInterval NSTimeIntervalSince1970 = 978307200.0;

// The calendar fields of whole seconds since 1970, in the proleptic Gregorian calendar (years before
// 1 and after 9999 included) and UTC.
struct NSDateFields {
    long long year, month, day, hour, minute, second;
};
// false for seconds that are not finite or whose days do not fit in 64 bits.
bool NSDateFieldsFromSecondsSince1970(double seconds, NSDateFields& fields);

class NSDate : public NSObject {
    K_CLASS(NSDate, NSObject)

    static Ref<NSDate> date();
    static Ref<NSDate> dateWithTimeIntervalSince1970(NSTimeInterval seconds);
    static Ref<NSDate> dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);
    static Ref<NSDate> dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
    static Ref<NSDate> distantFuture();
    static Ref<NSDate> distantPast();

    NSTimeInterval timeIntervalSince1970() const { return seconds_; }
    NSTimeInterval timeIntervalSinceReferenceDate() const { return seconds_ - NSTimeIntervalSince1970; }
    NSTimeInterval timeIntervalSinceNow() const;
    NSTimeInterval timeIntervalSinceDate(const Ref<NSDate>& other) const { return seconds_ - other->seconds_; }
    Ref<NSDate> dateByAddingTimeInterval(NSTimeInterval seconds) const;
    NSComparisonResult compare(const Ref<NSDate>& other) const;
    Ref<NSDate> earlierDate(const Ref<NSDate>& other) const;
    Ref<NSDate> laterDate(const Ref<NSDate>& other) const;
    bool isEqualToDate(const Ref<NSDate>& other) const { return other && other->seconds_ == seconds_; }

    // "2014-05-13 10:00:00 +0000"
    Ref<NSString> description() const override;
    NSUInteger hash() const override;
    Id copy() const override { return self(); }

protected:
    NSDate() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    NSTimeInterval seconds_ = 0;
};
