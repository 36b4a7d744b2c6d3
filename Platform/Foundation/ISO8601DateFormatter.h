#pragma once
// ISO 8601 dates and times. The parser reads calendar dates in the extended ("2014-05-13") and basic
// ("20140513") forms, optionally followed by "T" and a time (hours and minutes, optional seconds and
// fraction) and a zone ("Z", "+02", "+0200", "+02:00"); a text without a zone is read in the
// formatter's default time zone. In strict mode nothing else is accepted: every field must have its
// exact number of digits and lie in its range, and no text may follow. Without strict mode, white space
// around the text, a lower-case "t" or "z", and a space between date and time are allowed too.
// The formatter writes "2014-05-13T14:00:00+02:00" ("Z" for a zero offset).

#include "Platform/Foundation/NSObject.h"

class ISO8601DateFormatter : public NSObject {
    K_CLASS(ISO8601DateFormatter, NSObject)

    static Ref<ISO8601DateFormatter> formatter();

    bool parsesStrictly() const { return parsesStrictly_; }
    void setParsesStrictly(bool strictly) { parsesStrictly_ = strictly; }
    // The zone of texts that name none, and of stringFromDate; nil means the default time zone.
    Ref<NSTimeZone> defaultTimeZone() const;
    void setDefaultTimeZone(const Ref<NSTimeZone>& zone) { defaultTimeZone_ = zone; }

    // nil when the text is nil or not an ISO 8601 date as described above.
    Ref<NSDate> dateFromString(const Ref<NSString>& text) const;
    Ref<NSString> stringFromDate(const Ref<NSDate>& date) const { return stringFromDateInTimeZone(date, nullptr); }
    // The date's text in that zone (the default time zone when nil); nil for a nil date and for one
    // beyond what 64-bit days hold.
    Ref<NSString> stringFromDateInTimeZone(const Ref<NSDate>& date, const Ref<NSTimeZone>& zone) const;

protected:
    ISO8601DateFormatter() = default;

private:
    bool parsesStrictly_ = false;
    Ref<NSTimeZone> defaultTimeZone_;
};
