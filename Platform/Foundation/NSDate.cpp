#include "Platform/Foundation/NSDate.h"

#include <cmath>
#include <ctime>

#include "Platform/Foundation/NSString.h"
#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(NSDate)

Ref<NSDate> NSDate::date() { return dateWithTimeIntervalSince1970(PlatformClock::wallNow()); }

Ref<NSDate> NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
    auto d = make<NSDate>();
    d->seconds_ = seconds;
    return d;
}

Ref<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
    return dateWithTimeIntervalSince1970(seconds + NSTimeIntervalSince1970);
}

Ref<NSDate> NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds) {
    return dateWithTimeIntervalSince1970(PlatformClock::wallNow() + seconds);
}

Ref<NSDate> NSDate::distantFuture() { return dateWithTimeIntervalSinceReferenceDate(63113904000.0); }

Ref<NSDate> NSDate::distantPast() { return dateWithTimeIntervalSinceReferenceDate(-63114076800.0); }

NSTimeInterval NSDate::timeIntervalSinceNow() const { return seconds_ - PlatformClock::wallNow(); }

Ref<NSDate> NSDate::dateByAddingTimeInterval(NSTimeInterval seconds) const {
    return dateWithTimeIntervalSince1970(seconds_ + seconds);
}

NSComparisonResult NSDate::compare(const Ref<NSDate>& other) const {
    if (seconds_ < other->seconds_) return NSOrderedAscending;
    if (seconds_ > other->seconds_) return NSOrderedDescending;
    return NSOrderedSame;
}

Ref<NSDate> NSDate::earlierDate(const Ref<NSDate>& other) const {
    return other && other->seconds_ < seconds_ ? other : self<NSDate>();
}

Ref<NSDate> NSDate::laterDate(const Ref<NSDate>& other) const {
    return other && other->seconds_ > seconds_ ? other : self<NSDate>();
}

Ref<NSString> NSDate::description() const {
    std::time_t t = static_cast<std::time_t>(std::floor(seconds_));
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return NSString::fromUTF8(buffer);
}

NSUInteger NSDate::hash() const { return std::hash<double>{}(seconds_); }

bool NSDate::isEqualToObject(const NSObject& other) const {
    auto* date = dynamic_cast<const NSDate*>(&other);
    return date && date->seconds_ == seconds_;
}
