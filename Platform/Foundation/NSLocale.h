#pragma once
// Locales by identifier ("en_US", "en_US_POSIX"). The current locale is the one a phone set to US
// English reports; programs and tests may set another.

#include "Platform/Foundation/NSString.h"

class NSLocale : public NSObject {
    K_CLASS(NSLocale, NSObject)

    static Ref<NSLocale> localeWithLocaleIdentifier(const Ref<NSString>& identifier);
    // The user's locale: "en_US" unless setCurrentLocale chose another.
    static Ref<NSLocale> currentLocale();
    static void setCurrentLocale(const Ref<NSLocale>& locale);
    // The locale that does not follow any user setting ("en_US_POSIX"), for fixed formats.
    static Ref<NSLocale> systemLocale();

    const Ref<NSString>& localeIdentifier() const { return identifier_; }

    Ref<NSString> description() const override;
    NSUInteger hash() const override { return identifier_->hash(); }
    Id copy() const override { return self(); }

protected:
    NSLocale() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    Ref<NSString> identifier_ = ns("");
};
