/*
 * Each zone object holds a tz database name, a fixed offset, or a flag saying it follows the
 * default zone. ICU checks names when zones are made and computes offsets on each query, while
 * fixed offsets bypass ICU. The system, default and local zones are process-wide objects guarded
 * by zonesMutex. Every accessor goes through resolved(), so the local zone answers as the default
 * zone does at that moment.
 */
#include "Platform/Foundation/NSTimeZone.h"

#include <unicode/timezone.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/Foundation/NSDate.h"

K_DEFINE_CLASS(NSTimeZone)

namespace {

// Guards systemZone, defaultZone and localZone, which are made on first use and shared across
// threads.
std::mutex zonesMutex;
Ref<NSTimeZone> systemZone, defaultZone, localZone;

// ICU answers an unrecognized ID with its unknown zone rather than null, which is why isKnownZone
// compares against getUnknown.
std::unique_ptr<icu::TimeZone> icuZone(const std::string& identifier) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
}

bool isKnownZone(const std::string& identifier) {
    if (identifier.empty()) return false;
    auto zone = icuZone(identifier);
    return zone && *zone != icu::TimeZone::getUnknown();
}

// The platform's table of abbreviations.
const std::map<std::string, std::string>& abbreviations() {
    static const std::map<std::string, std::string> table = {
        {"ADT", "America/Halifax"},      {"AKDT", "America/Juneau"},     {"AKST", "America/Juneau"},
        {"ART", "America/Argentina/Buenos_Aires"},                       {"AST", "America/Halifax"},
        {"BDT", "Asia/Dhaka"},           {"BRST", "America/Sao_Paulo"},  {"BRT", "America/Sao_Paulo"},
        {"BST", "Europe/London"},        {"CAT", "Africa/Harare"},       {"CDT", "America/Chicago"},
        {"CEST", "Europe/Paris"},        {"CET", "Europe/Paris"},        {"CLST", "America/Santiago"},
        {"CLT", "America/Santiago"},     {"COT", "America/Bogota"},      {"CST", "America/Chicago"},
        {"EAT", "Africa/Addis_Ababa"},   {"EDT", "America/New_York"},    {"EEST", "Europe/Athens"},
        {"EET", "Europe/Athens"},        {"EST", "America/New_York"},    {"GMT", "GMT"},
        {"GST", "Asia/Dubai"},           {"HKT", "Asia/Hong_Kong"},      {"HST", "Pacific/Honolulu"},
        {"ICT", "Asia/Bangkok"},         {"IRST", "Asia/Tehran"},        {"IST", "Asia/Kolkata"},
        {"JST", "Asia/Tokyo"},           {"KST", "Asia/Seoul"},          {"MDT", "America/Denver"},
        {"MSD", "Europe/Moscow"},        {"MSK", "Europe/Moscow"},       {"MST", "America/Phoenix"},
        {"NZDT", "Pacific/Auckland"},    {"NZST", "Pacific/Auckland"},   {"PDT", "America/Los_Angeles"},
        {"PET", "America/Lima"},         {"PHT", "Asia/Manila"},         {"PKT", "Asia/Karachi"},
        {"PST", "America/Los_Angeles"},  {"SGT", "Asia/Singapore"},      {"UTC", "UTC"},
        {"WAT", "Africa/Lagos"},         {"WEST", "Europe/Lisbon"},      {"WET", "Europe/Lisbon"},
        {"WIT", "Asia/Jakarta"},
    };
    return table;
}

// The host's zone: TZ when it names a known zone, else what ICU finds in /etc/localtime, else GMT.
std::string hostZoneIdentifier() {
    // A leading ':' is dropped, so TZ=":Europe/Paris" reads as "Europe/Paris". An unknown TZ falls
    // through to detection.
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string name = tz[0] == ':' ? tz + 1 : tz;
        if (isKnownZone(name)) return name;
    }
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (host) host->getID(id);
    std::string text;
    id.toUTF8String(text);
    return isKnownZone(text) ? text : "GMT";
}

}  // namespace

Ref<NSTimeZone> NSTimeZone::timeZoneWithName(const Ref<NSString>& name) {
    // Keeps the name exactly as given, once ICU accepts it.
    if (!name || !isKnownZone(name->utf8())) return nullptr;
    auto zone = make<NSTimeZone>();
    zone->name_ = name;
    return zone;
}

Ref<NSTimeZone> NSTimeZone::timeZoneWithAbbreviation(const Ref<NSString>& abbreviation) {
    if (!abbreviation) return nullptr;
    // The lookup is exact and case-sensitive, so "cet" finds nothing.
    auto found = abbreviations().find(abbreviation->utf8());
    if (found == abbreviations().end()) return nullptr;
    return timeZoneWithName(ns(found->second));
}

Ref<NSTimeZone> NSTimeZone::timeZoneForSecondsFromGMT(NSInteger seconds) {
    auto zone = make<NSTimeZone>();
    // Set even for 0, and then the name stays "GMT". The name shows only hours and minutes: -19800
    // gives "GMT-0530", and 3661 gives "GMT+0101" while its last second is dropped from the name.
    zone->fixedOffset_ = seconds;
    if (seconds != 0) {
        NSInteger minutes = (seconds < 0 ? -seconds : seconds) / 60;
        zone->name_ = NSString::stringWithFormat("GMT%c%02ld%02ld", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return zone;
}

Ref<NSTimeZone> NSTimeZone::systemTimeZone() {
    std::lock_guard lock(zonesMutex);
    // Detected on the first call and kept from then on, since nothing else here assigns
    // systemZone.
    if (!systemZone) {
        systemZone = make<NSTimeZone>();
        systemZone->name_ = ns(hostZoneIdentifier());
    }
    return systemZone;
}

Ref<NSTimeZone> NSTimeZone::defaultTimeZone() {
    {
        std::lock_guard lock(zonesMutex);
        if (defaultZone) return defaultZone;
    }
    // The lock is released first, because systemTimeZone takes the same non-recursive mutex. After
    // relocking, defaultZone is checked again, since setDefaultTimeZone may have run in between,
    // and its zone wins.
    Ref<NSTimeZone> system = systemTimeZone();
    std::lock_guard lock(zonesMutex);
    if (!defaultZone) defaultZone = system;
    return defaultZone;
}

// A nil zone clears the default, so the next defaultTimeZone call falls back to the system zone.
void NSTimeZone::setDefaultTimeZone(const Ref<NSTimeZone>& zone) {
    std::lock_guard lock(zonesMutex);
    // The local stand-in cannot be the default itself: it would answer for itself.
    defaultZone = zone && zone->followsDefault_ ? nullptr : zone;
}

Ref<NSTimeZone> NSTimeZone::localTimeZone() {
    std::lock_guard lock(zonesMutex);
    // Every call gets this one object. It keeps no zone of its own and answers through resolved().
    if (!localZone) {
        localZone = make<NSTimeZone>();
        localZone->followsDefault_ = true;
    }
    return localZone;
}

Ref<NSTimeZone> NSTimeZone::resolved() const {
    // The default zone is never the local stand-in, so this resolves in one step.
    return followsDefault_ ? defaultTimeZone() : self<NSTimeZone>();
}

Ref<NSString> NSTimeZone::name() const { return resolved()->name_; }

std::string NSTimeZone::icuIdentifier() const {
    Ref<NSTimeZone> zone = resolved();
    // A fixed offset becomes a GMT ID with seconds: 19800 gives "GMT+05:30:00", and -3661 gives
    // "GMT-01:01:01".
    if (!zone->fixedOffset_) return zone->name_->utf8();
    NSInteger seconds = *zone->fixedOffset_;
    NSInteger magnitude = seconds < 0 ? -seconds : seconds;
    return NSString::stringWithFormat("GMT%c%02ld:%02ld:%02ld", seconds < 0 ? '-' : '+', magnitude / 3600,
                                      magnitude / 60 % 60, magnitude % 60)
        ->utf8();
}

NSInteger NSTimeZone::secondsFromGMTForDate(const Ref<NSDate>& date) const {
    Ref<NSTimeZone> zone = resolved();
    if (zone->fixedOffset_) return *zone->fixedOffset_;
    // Named zones build a fresh ICU zone on each call. The date goes in as milliseconds since 1970
    // taken as UTC, and the result is the raw plus daylight offset in seconds. A nil date means
    // the epoch, and an ICU failure gives 0.
    auto icu = icuZone(zone->name_->utf8());
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    double millis = (date ? date->timeIntervalSince1970() : 0) * 1000.0;
    icu->getOffset(millis, false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

NSInteger NSTimeZone::secondsFromGMT() const { return secondsFromGMTForDate(NSDate::date()); }

Ref<NSString> NSTimeZone::description() const {
    // The local zone names the zone it currently follows, as in "Local Time Zone (Europe/Paris)".
    if (followsDefault_) return NSString::stringWithFormat("Local Time Zone (%@)", name());
    return NSString::stringWithFormat("%@ (offset %ld)", name_, secondsFromGMT());
}

// Compares resolved names only, so the local zone equals the zone it follows, and a fixed offset
// of 0 equals the named "GMT" zone. hash also uses name(), which keeps the two consistent.
bool NSTimeZone::isEqualToObject(const NSObject& other) const {
    auto* zone = dynamic_cast<const NSTimeZone*>(&other);
    return zone && zone->name()->isEqual(name());
}
