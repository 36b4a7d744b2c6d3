#pragma once
// Dates to text and back with a fixed format pattern ("yyyy-MM-dd'T'HH:mm:ssZ", "MMM d, yyyy"), a
// locale and a time zone, through ICU's pattern formatter (the same pattern language). A new formatter
// takes the current locale and the default time zone.

#include <memory>

#include "Platform/Foundation/NSString.h"

class NSDateFormatter : public NSObject {
    K_CLASS(NSDateFormatter, NSObject)

    static Ref<NSDateFormatter> formatter();

    const Ref<NSString>& dateFormat() const { return dateFormat_; }
    void setDateFormat(const Ref<NSString>& format);
    const Ref<NSLocale>& locale() const { return locale_; }
    void setLocale(const Ref<NSLocale>& locale);
    const Ref<NSTimeZone>& timeZone() const { return timeZone_; }
    void setTimeZone(const Ref<NSTimeZone>& timeZone);

    // nil for a nil date.
    Ref<NSString> stringFromDate(const Ref<NSDate>& date) const;
    // nil unless the whole text matches the format.
    Ref<NSDate> dateFromString(const Ref<NSString>& text) const;

    ~NSDateFormatter() override;

protected:
    NSDateFormatter();

private:
    // The ICU formatter for the current settings, made on first use after a change; nil for a pattern
    // that ICU refuses.
    struct ICUFormatter;
    ICUFormatter* icuFormatter() const;
    Ref<NSString> dateFormat_ = ns("");
    Ref<NSLocale> locale_;
    Ref<NSTimeZone> timeZone_;
    mutable std::unique_ptr<ICUFormatter> formatter_;
};
