#pragma once
// Time zones from the tz database through ICU: by name ("Europe/Paris"), by abbreviation ("CET"), or a
// fixed offset from GMT. The system zone is the host's; the default zone starts as the system zone and
// may be set; the local zone is a live stand-in that always answers as the default zone does.

#include <optional>
#include <string>

#include "Platform/Foundation/NSString.h"

class NSTimeZone : public NSObject {
    K_CLASS(NSTimeZone, NSObject)

    // nil when the tz database has no zone of that name.
    static Ref<NSTimeZone> timeZoneWithName(const Ref<NSString>& name);
    // The zone the platform's abbreviation table names ("CET" -> "Europe/Paris"); nil when unknown.
    static Ref<NSTimeZone> timeZoneWithAbbreviation(const Ref<NSString>& abbreviation);
    // A zone at a fixed offset, named "GMT+0100" and the like ("GMT" for 0).
    static Ref<NSTimeZone> timeZoneForSecondsFromGMT(NSInteger seconds);

    // Shared objects: the same instance on every call until the zone they stand for is changed.
    static Ref<NSTimeZone> systemTimeZone();
    static Ref<NSTimeZone> defaultTimeZone();
    static void setDefaultTimeZone(const Ref<NSTimeZone>& zone);
    static Ref<NSTimeZone> localTimeZone();

    Ref<NSString> name() const;
    NSInteger secondsFromGMT() const;
    NSInteger secondsFromGMTForDate(const Ref<NSDate>& date) const;
    // The identifier under which ICU knows the zone this object stands for now.
    std::string icuIdentifier() const;

    Ref<NSString> description() const override;
    NSUInteger hash() const override { return name()->hash(); }
    Id copy() const override { return self(); }

protected:
    NSTimeZone() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    // The zone this object answers for: itself, or the default zone for the local stand-in.
    Ref<NSTimeZone> resolved() const;
    Ref<NSString> name_ = ns("GMT");
    std::optional<NSInteger> fixedOffset_;
    bool followsDefault_ = false;
};
