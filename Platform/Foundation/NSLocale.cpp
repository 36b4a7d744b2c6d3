/*
 * Creates locales that carry only an identifier, and keeps one process-wide current locale behind
 * a mutex. currentLocale fills that slot with "en_US" on first use, setCurrentLocale replaces it,
 * and equality and hashing use the identifier alone.
 */
#include "Platform/Foundation/NSLocale.h"

#include <mutex>

K_DEFINE_CLASS(NSLocale)

namespace {
std::mutex currentMutex;
Ref<NSLocale>& current() {
    // Never destroyed, so it stays usable while the process exits.
    static Ref<NSLocale>* locale = new Ref<NSLocale>();
    return *locale;
}
}  // namespace

Ref<NSLocale> NSLocale::localeWithLocaleIdentifier(const Ref<NSString>& identifier) {
    auto locale = make<NSLocale>();
    // A nil identifier keeps the empty default.
    if (identifier) locale->identifier_ = identifier;
    return locale;
}

Ref<NSLocale> NSLocale::currentLocale() {
    std::lock_guard lock(currentMutex);
    // The same happens after setCurrentLocale(nullptr): the next call restores "en_US".
    if (!current()) current() = localeWithLocaleIdentifier(ns("en_US"));
    return current();
}

void NSLocale::setCurrentLocale(const Ref<NSLocale>& locale) {
    std::lock_guard lock(currentMutex);
    current() = locale;
}

// Each call makes a new object, so compare locales with isEqual, not by address.
Ref<NSLocale> NSLocale::systemLocale() { return localeWithLocaleIdentifier(ns("en_US_POSIX")); }

Ref<NSString> NSLocale::description() const {
    return NSString::stringWithFormat("<NSLocale: %p> %@", static_cast<const void*>(this), identifier_);
}

bool NSLocale::isEqualToObject(const NSObject& other) const {
    auto* locale = dynamic_cast<const NSLocale*>(&other);
    return locale && locale->identifier_->isEqual(identifier_);
}
