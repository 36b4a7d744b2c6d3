/*
 * Makes compass headings from a reading and a time, and formats every field of them for logs.
 */
#include "Platform/CoreLocation/CLHeading.h"

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CLHeading)

Ref<CLHeading> CLHeading::headingWithReading(const Reading& reading, const Ref<NSDate>& timestamp) {
    auto heading = make<CLHeading>();
    heading->reading_ = reading;
    // A nil timestamp means the heading was taken now, so timestamp() is never nil for a heading
    // made here.
    heading->timestamp_ = timestamp ? timestamp : NSDate::date();
    return heading;
}

Ref<NSString> CLHeading::description() const {
    return NSString::stringWithFormat("magneticHeading %.2f trueHeading %.2f accuracy %.2f x %.3f y %.3f z %.3f @ %@",
                                      reading_.magneticHeading, reading_.trueHeading, reading_.headingAccuracy,
                                      reading_.x, reading_.y, reading_.z, timestamp_);
}
