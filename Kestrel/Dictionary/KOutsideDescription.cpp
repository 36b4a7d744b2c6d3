/*
 * Cleans an alert description that comes from outside the application. cleaner.copy first makes a
 * mutable deep copy without "failWithException" entries or values nested too deep. cleanAlert then
 * caps texts and button counts, keeps only links the application may open, and limits further
 * alerts. The order matters, as cleanAlert edits dictionaries and arrays in place and finds them
 * mutable only in the copy. One Cleaner counts everything taken out for a single log line. Other
 * helpers cap texts by UTF-8 bytes, split text into a bounded number of parts and decide which URL
 * schemes may be opened.
 */
#include "Kestrel/Dictionary/KOutsideDescription.h"

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

namespace {

// The entries of a button's "info" that describe a further alert (read by the alert converter).
constexpr const char* kNestedAlertKeys[] = {"alertController", "actionSheet", "alertView"};

// True when the bundle declares the scheme under CFBundleURLTypes. Each declared scheme is
// lowercased before comparing, so the caller must pass the scheme lowercased already. Malformed
// entries are skipped.
bool isOwnScheme(const Ref<NSString>& scheme, const Ref<NSBundle>& bundle) {
    auto types = bundle ? as<NSArray>(bundle->objectForInfoDictionaryKey(ns("CFBundleURLTypes"))) : nullptr;
    if (!types) return false;
    for (const Id& element : *types) {
        auto type = as<NSDictionary>(element);
        auto schemes = type ? as<NSArray>(type->objectForKey("CFBundleURLSchemes")) : nullptr;
        if (!schemes) continue;
        for (const Id& own : *schemes) {
            auto text = as<NSString>(own);
            if (text && text->lowercaseString()->isEqualToString(scheme)) return true;
        }
    }
    return false;
}

// Makes the cleaned copy and counts what it takes out, for one log line.
class Cleaner {
  public:
    explicit Cleaner(const Ref<NSBundle>& bundle) : bundle_(bundle) {}

    // The value with its dictionaries and arrays copied mutable, without "failWithException" entries;
    // nil past the maximum depth.
    Id copy(const Id& value, int depth) {
        auto dictionary = as<NSDictionary>(value);
        auto array = dictionary ? nullptr : as<NSArray>(value);
        // Anything that is neither a dictionary nor an array is returned as it is, at any depth;
        // only containers count toward the limit.
        if (!dictionary && !array) return value;
        // With a maximum of 2, the top dictionary at depth 0 and its children at depth 1 are
        // copied, but a container at depth 2 is dropped and counted.
        if (depth >= KOutsideDescriptionMaximumDepth) {
            ++tooDeepValues_;
            return nullptr;
        }
        if (array) {
            auto copied = NSMutableArray::arrayWithCapacity(array->count());
            for (const Id& element : *array) {
                // A dropped child leaves no gap: the array just gets shorter, and a dictionary
                // leaves out that key.
                if (Id inner = copy(element, depth + 1)) copied->addObject(inner);
            }
            return copied;
        }
        auto copied = NSMutableDictionary::dictionaryWithCapacity(dictionary->count());
        for (const auto& [key, entry] : *dictionary) {
            auto name = as<NSString>(key);
            if (name && name->isEqualToString("failWithException")) {
                ++failures_;
                continue;
            }
            if (Id inner = copy(entry, depth + 1)) copied->setObjectForKey(inner, key);
        }
        return copied;
    }

    // Cleans an alert already copied: its texts, and its buttons' links, number, titles and further alerts.
    void cleanAlert(const Ref<NSMutableDictionary>& alert, int nesting) {
        capText(alert, "title");
        capText(alert, "message");
        auto buttons = as<NSMutableArray>(alert->objectForKey("buttons"));
        if (!buttons) return;
        // Buttons past the limit are removed before the loop, so their titles, links and further
        // alerts are neither checked nor counted.
        if (buttons->count() > KOutsideAlertMaximumButtons) {
            extraButtons_ += buttons->count() - KOutsideAlertMaximumButtons;
            buttons->removeObjectsInRange(
                NSMakeRange(KOutsideAlertMaximumButtons, buttons->count() - KOutsideAlertMaximumButtons));
        }
        for (const Id& element : *buttons) {
            auto button = as<NSMutableDictionary>(element);
            if (button) capText(button, "title");
            auto info = button ? as<NSMutableDictionary>(button->objectForKey("info")) : nullptr;
            if (!info) continue;
            if (Id link = info->objectForKey("URL")) {
                // An accepted link is stored as the NSURL that KOutsideLinkURL returns, so later
                // readers find an NSURL whether the description held text or a URL. A refused link
                // is removed.
                if (Ref<NSURL> url = KOutsideLinkURL(link, bundle_)) {
                    info->setObjectForKey(url, "URL");
                } else {
                    info->removeObjectForKey("URL");
                    ++refusedLinks_;
                }
            }
            for (const char* key : kNestedAlertKeys) {
                auto further = as<NSMutableDictionary>(info->objectForKey(key));
                if (!further) continue;
                // At the nesting limit a further alert is removed whole rather than cleaned, which
                // also bounds the recursion.
                if (nesting >= KOutsideAlertMaximumNesting) {
                    info->removeObjectForKey(key);
                    ++tooDeepAlerts_;
                } else {
                    cleanAlert(further, nesting + 1);
                }
            }
        }
    }

    void log() const {
        if (!failures_ && !refusedLinks_ && !tooDeepAlerts_ && !extraButtons_ && !tooDeepValues_ && !longTexts_) return;
        NSLog(
            "An alert description from outside was cleaned: %lu \"failWithException\" entries, %lu links "
            "that it may not open, %lu further alerts past %d levels, %lu buttons past %u and %lu values nested "
            "past %d levels were taken out, and %lu texts were cut to %u bytes",
            failures_, refusedLinks_, tooDeepAlerts_, KOutsideAlertMaximumNesting, extraButtons_,
            KOutsideAlertMaximumButtons, tooDeepValues_, KOutsideDescriptionMaximumDepth, longTexts_,
            KOutsideAlertMaximumTextLength);
    }

  private:
    void capText(const Ref<NSMutableDictionary>& dictionary, const char* key) {
        auto text = as<NSString>(dictionary->objectForKey(key));
        Ref<NSString> capped = KCappedOutsideText(text);
        // Comparing pointers works because KCappedOutsideText returns the very object it was
        // given, nil included, when no cut is needed.
        if (capped == text) return;
        dictionary->setObjectForKey(capped, key);
        ++longTexts_;
    }

    Ref<NSBundle> bundle_;
    unsigned long failures_ = 0;
    unsigned long refusedLinks_ = 0;
    unsigned long tooDeepAlerts_ = 0;
    unsigned long extraButtons_ = 0;
    unsigned long tooDeepValues_ = 0;
    unsigned long longTexts_ = 0;
};

}  // namespace

Ref<NSString> KCappedOutsideText(const Ref<NSString>& text) {
    if (!text || text->utf8().size() <= KOutsideAlertMaximumTextLength) return text;
    const std::string& whole = text->utf8();
    // The cut backs up past UTF-8 continuation bytes (10xxxxxx) so that it never splits a
    // character. With a limit of 5, "abcdé" is 6 bytes and byte 5 is the second byte of é, so the
    // text becomes "abcd".
    size_t length = KOutsideAlertMaximumTextLength;
    while (length > 0 && (static_cast<unsigned char>(whole[length]) & 0xC0) == 0x80) --length;
    return NSString::fromUTF8(whole.substr(0, length));
}

Ref<NSArray> KOutsideTextComponents(const Ref<NSString>& text, std::string_view separator, NSUInteger maximumCount) {
    auto components = NSMutableArray::array();
    if (!text) return components;
    std::string_view rest = text->utf8();
    // Splitting stops after maximumCount parts: "a,b,c" split on "," with 2 gives ["a", "b"],
    // drops "c" and logs. An empty separator gives the whole text as one part.
    while (components->count() < maximumCount) {
        size_t at = separator.empty() ? std::string_view::npos : rest.find(separator);
        components->addObject(ns(rest.substr(0, at)));
        // Returning here when the last part has no separator after it means a text of exactly
        // maximumCount parts is not logged.
        if (at == std::string_view::npos) return components;
        rest.remove_prefix(at + separator.size());
    }
    NSLog("A text from outside of %lu bytes is split only into its first %lu components",
          static_cast<unsigned long>(text->utf8().size()), static_cast<unsigned long>(maximumCount));
    return components;
}

bool KOutsideInputMayOpenURL(const Ref<NSURL>& url, const Ref<NSBundle>& bundle) {
    Ref<NSString> scheme = url ? url->scheme() : nullptr;
    if (!scheme) return false;
    scheme = scheme->lowercaseString();
    // http and https are allowed in any case. Other schemes are allowed only when the bundle
    // declares them, using the main bundle when none is given.
    if (scheme->isEqualToString("http") || scheme->isEqualToString("https")) return true;
    return isOwnScheme(scheme, bundle ? bundle : NSBundle::mainBundle());
}

Ref<NSURL> KOutsideLinkURL(const Id& link, const Ref<NSBundle>& bundle) {
    Ref<NSURL> url = as<NSURL>(link);
    if (!url) {
        auto text = as<NSString>(link);
        // Text starting with "/" or "~/" reads as a file path and is refused before conversion;
        // other text goes through the dictionary value converter.
        if (!text || text->hasPrefix("/") || text->hasPrefix("~/")) return nullptr;
        url = KDictionaryValueConverter::convertValueToValueOfType<NSURL>(text, KDictionaryValueTypeNSURL);
    }
    return KOutsideInputMayOpenURL(url, bundle) ? url : nullptr;
}

Ref<NSMutableDictionary> KCleanedOutsideAlertDescription(const Id& description, const Ref<NSBundle>& bundle) {
    // Anything but a dictionary gives nil. The cleaner uses the main bundle when none is given.
    if (!as<NSDictionary>(description)) return nullptr;
    Cleaner cleaner(bundle ? bundle : NSBundle::mainBundle());
    auto cleaned = as<NSMutableDictionary>(cleaner.copy(description, 0));
    cleaner.cleanAlert(cleaned, 0);
    cleaner.log();
    return cleaned;
}
