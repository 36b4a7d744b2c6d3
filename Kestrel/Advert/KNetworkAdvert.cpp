// The advertising-network adapters' shared row: the identifiers and client set-up at creation, the
// targeting that the settings give per network, and the client's callbacks made advert events. The
// banners are in KNetworkViewAdvert.cpp, the interstitials in KNetworkInterstitialAdvert.cpp.

#include "Kestrel/Advert/KNetworkAdvert.h"

#include <string>

#include "Kestrel/Advert/KAdvertSettings.h"
#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Kestrel/Encryption/Digest/KEncryptionDigest.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD5Digest.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AdSupport/ASIdentifierManager.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace {

// Alternating key and value as key to value; an odd last element has no partner and is left out.
Ref<NSMutableDictionary> pairs(const Ref<NSArray>& keywords) {
    auto dictionary = NSMutableDictionary::dictionary();
    // The bound i + 1 < count also keeps an empty array at no pass; for example, ["a", "1", "b"]
    // gives only a to "1", because at i = 2 the test 3 < 3 fails and "b" is dropped.
    for (NSUInteger i = 0; i + 1 < keywords->count(); i += 2) {
        // A key that appears twice keeps the value of its later pair, since each set replaces the
        // one before.
        dictionary->setObjectForKey(keywords->objectAtIndex(i + 1), keywords->objectAtIndex(i));
    }
    return dictionary;
}

// Writes three keys: latitude, longitude and accuracy. The per-request targeting gets them
// directly, and InMobi's client-wide values get them through a scratch dictionary.
void setLocation(const Ref<NSMutableDictionary>& targeting, const Ref<CLLocation>& location) {
    targeting->setObjectForKey(ns(location->coordinate().latitude), "latitude");
    targeting->setObjectForKey(ns(location->coordinate().longitude), "longitude");
    targeting->setObjectForKey(ns(location->horizontalAccuracy()), "accuracy");
}

// The settings that the networks take for the whole client (InMobi at every advert made, RevMob on its
// session): only those present.
void setNetworkWide(AdNetworkKind network, const KAdvertSettings& settings) {
    // Nil values are never sent, so a setting that is absent leaves the client's own value as it
    // is.
    auto set = [network](const char* key, const Id& value) {
        if (value) AdNetworks::setNetworkTargetingValue(network, ns(key), value);
    };
    if (settings.userGender()) set("gender", ns(settings.userGender()->intValue()));
    if (settings.userInterests()) set("interests", settings.userInterests());
    if (network == AdNetworkKind::InMobi) {
        if (settings.deviceLocation()) {
            auto location = NSMutableDictionary::dictionary();
            setLocation(location, settings.deviceLocation());
            // Each of the three location keys is sent client-wide under the same name that
            // setLocation gave it.
            for (const auto& [key, value] : *location) set(as<NSString>(key)->utf8().c_str(), value);
        }
        if (settings.logLevel()) set("logLevel", ns(settings.logLevel()->intValue()));
    } else {
        // The birthday is sent as seconds since 1970, the same as in AdMob's request targeting.
        if (settings.userDateOfBirth()) set("birthday", ns(settings.userDateOfBirth()->timeIntervalSince1970()));
        if (settings.testMode()) set("testingMode", ns(settings.testMode()->intValue()));
    }
}

}  // namespace

// --- The adapter's row ---------------------------------------------------------------------------------

KAdvert& KNetworkAdvertAdapter::advert() {
    // This is a cross-cast between sibling bases of the concrete class, so only the dynamic type
    // can join them. A reference cast throws std::bad_cast if the object is not also a KAdvert.
    return dynamic_cast<KAdvert&>(*this);
}

const KAdvert& KNetworkAdvertAdapter::advert() const {
    return dynamic_cast<const KAdvert&>(*this);
}

// This needs the advert's settings already stored, because it reads them through advert().
void KNetworkAdvertAdapter::setUpAdapter(const Ref<NSDictionary>& description) {
    const KNetworkAdvertKind& kind = networkKind();
    const KAdvertSettings& settings = *advert().settings();
    // The assertions run in the row's order, so the first identifier that is missing is the one
    // reported.
    if (kind.needsAppID) K_ASSERT(settings.advertAppID(), "advertAppID must not be nil");
    if (kind.needsPublisherID) K_ASSERT(settings.advertPublisherID(), "advertPublisherID must not be nil");
    if (kind.needsUnitID) K_ASSERT(settings.advertUnitID(), "advertUnitID must not be nil");
    if (kind.setUp != KNetworkAdvertSetUp::None) {
        // The guard names the adapter class, so the client is configured once per process however
        // many adverts are made. For example, InMobi's rows pass advertPublisherID and AdMob's
        // banner passes advertAppID.
        AdNetworks::configureOnce(kind.setUpGuard, kind.network,
                                  kind.setUp == KNetworkAdvertSetUp::AppID ? settings.advertAppID()
                                                                            : settings.advertPublisherID());
    }
    if (kind.network == AdNetworkKind::InMobi) setNetworkWide(kind.network, settings);
    // This is YES only when the row names a key and that key of "advert" holds YES; rows with no
    // key never prevent leaving.
    preventLeaving_ = kind.preventLeavingKey && ownFlag(description, kind.preventLeavingKey);
}

Id KNetworkAdvertAdapter::ownSetting(const Ref<NSDictionary>& description, const char* key) {
    // A nil description, or one with no "advert" entry, gives nil.
    auto own = description ? as<NSDictionary>(description->objectForKey("advert")) : nullptr;
    return own ? own->objectForKey(key) : nullptr;
}

bool KNetworkAdvertAdapter::ownFlag(const Ref<NSDictionary>& description, const char* key) {
    // A value that is absent, or that is not taken as an NSNumber, makes the flag NO.
    auto value = as<NSNumber>(ownSetting(description, key));
    return value && value->boolValue();
}

Ref<NSString> KNetworkAdvertAdapter::adUnitID() const {
    const KNetworkAdvertKind& kind = networkKind();
    const Ref<NSString>& unit = advert().settings()->advertUnitID();
    if (!kind.needsUnitID || !unit) return nullptr;
    // InMobi's unit is parsed as an integer and written back in decimal, so "00123" is sent as
    // "123".
    return kind.network == AdNetworkKind::InMobi ? ns(std::to_string(unit->longLongValue())) : unit;
}

Ref<NSDictionary> KNetworkAdvertAdapter::targeting(AdNetworkFamily family) const {
    const KAdvertSettings& settings = *advert().settings();
    auto targeting = NSMutableDictionary::dictionary();
    const Ref<NSArray>& keywords = settings.keywords();
    switch (networkKind().network) {
        case AdNetworkKind::AdMob: {
            auto devices = NSMutableArray::array();
            devices->addObject(AdNetworkSimulatorIdentifier);
            // The simulator identifier is always listed. A testMode of 1 or more also adds the MD5
            // hex digest of this device's advertising identifier.
            if (settings.testMode() && settings.testMode()->intValue() >= 1) {
                Ref<NSString> identifier = ASIdentifierManager::sharedManager()->advertisingIdentifier()->UUIDString();
                devices->addObject(KEncryptionDigest::hexDigestStringForUTF8EncodedStringDigestClass(
                    identifier, KEncryptionMD5Digest::classObject()));
            }
            targeting->setObjectForKey(devices, "testDevices");
            if (settings.userGender()) targeting->setObjectForKey(ns(settings.userGender()->intValue()), "gender");
            if (settings.userDateOfBirth()) {
                targeting->setObjectForKey(ns(settings.userDateOfBirth()->timeIntervalSince1970()), "birthday");
            }
            if (keywords) targeting->setObjectForKey(keywords, "keywords");
            if (settings.deviceLocation()) setLocation(targeting, settings.deviceLocation());
            break;
        }
        case AdNetworkKind::Flurry:
            if (settings.testMode()) targeting->setObjectForKey(ns(settings.testMode()->boolValue()), "testAds");
            if (settings.deviceLocation()) setLocation(targeting, settings.deviceLocation());
            // Flurry takes its keywords as a key-to-value dictionary built from the alternating
            // array.
            if (keywords) targeting->setObjectForKey(pairs(keywords), "keywords");
            break;
        case AdNetworkKind::InMobi:
            if (keywords) targeting->setObjectForKey(keywords, "keywords");
            // The refresh interval goes only into banner requests; interstitial requests never
            // carry it.
            if (family == AdNetworkFamily::Banner && settings.advertRefreshInterval()) {
                targeting->setObjectForKey(ns(settings.advertRefreshInterval()->intValue()), "refreshInterval");
            }
            break;
        case AdNetworkKind::MoPub:
            if (keywords) {
                // Each pair written "key:value", the pairs joined with ",".
                std::string text;
                Ref<NSMutableDictionary> keyed = pairs(keywords);
                for (const auto& [key, value] : *keyed) {
                    // For example, ["a", "1", "b", "2"] gives "a:1,b:2". The order of the pairs
                    // follows the dictionary's enumeration, not the array.
                    text += (text.empty() ? "" : ",") + NSTextOfValue(key)->utf8() + ":" + NSTextOfValue(value)->utf8();
                }
                targeting->setObjectForKey(ns(text), "keywords");
            }
            if (settings.deviceLocation()) setLocation(targeting, settings.deviceLocation());
            if (settings.testMode()) targeting->setObjectForKey(ns(settings.testMode()->boolValue()), "testing");
            break;
        // RevMob and iAd get an empty targeting dictionary.
        case AdNetworkKind::RevMob:
        case AdNetworkKind::IAd:
            break;
    }
    return targeting;
}

void KNetworkAdvertAdapter::startClient(const std::function<void()>& load) {
    const KNetworkAdvertKind& kind = networkKind();
    // load runs at once, in the caller, when the network needs no session or already has one.
    if (!adNetworkTraits(kind.network).needsSession || AdNetworks::hasSession(kind.network)) return load();
    Ref<KAdvertSettings> settings = advert().settings();
    // The callback holds the advert only weakly, so a pending session start does not keep it
    // alive; an advert gone by then gets nothing. The settings are held strongly so that they are
    // still there for the client-wide values.
    Weak<KAdvert> weak = advert().weakSelf<KAdvert>();
    AdNetworks::startSession(kind.network, settings->advertAppID(), [weak, load, settings](const Ref<NSError>& error) {
        Ref<KAdvert> me = weak.lock();
        if (!me) return;
        // A session error becomes the advert's failed load, and load is never called.
        if (error) return me->didFailToLoadWithError(error);
        // Client-wide values are set after the session exists and before the first load.
        setNetworkWide(dynamic_cast<KNetworkAdvertAdapter&>(*me).networkKind().network, *settings);
        load();
    });
}

void KNetworkAdvertAdapter::perform(KNetworkAdvertAction action, const Ref<NSError>& error) {
    KAdvert& me = advert();
    // This is null for banners, so the four present and dismiss actions do nothing for them.
    auto* modal = dynamic_cast<KModalAdvert*>(&me);
    switch (action) {
        case KNetworkAdvertAction::Ignore:
        // Unload does nothing at this level; iAd's interstitial overrides perform to handle it.
        case KNetworkAdvertAction::Unload:
            break;
        case KNetworkAdvertAction::Finish:
            me.didFinishLoading();
            break;
        case KNetworkAdvertAction::Fail:
            me.didFailToLoadWithError(error);
            break;
        case KNetworkAdvertAction::FailWithoutError:
            me.didFailToLoadWithError(nullptr);
            break;
        case KNetworkAdvertAction::FailWithCocoaError:
            // This gives a failure with a fixed error when the client's own error is not passed
            // on, as in MoPub's banner row.
            me.didFailToLoadWithError(NSError::errorWithDomain(NSCocoaErrorDomain, -1, nullptr));
            break;
        case KNetworkAdvertAction::WillPresent:
            if (modal) modal->willPresent(true);
            break;
        case KNetworkAdvertAction::DidPresent:
            if (modal) modal->didPresent(true);
            break;
        case KNetworkAdvertAction::WillDismiss:
            if (modal) modal->willDismiss(true);
            break;
        case KNetworkAdvertAction::DidDismiss:
            if (modal) modal->didDismiss(true);
            break;
        case KNetworkAdvertAction::LeaveApplication:
            me.willLeaveApplication();
            break;
    }
}

bool KNetworkAdvertAdapter::adNetworkAdActionShouldBegin(const Ref<AdNetworkAd>&, bool willLeaveApplication) {
    // An action that stays in the application is allowed; one that leaves it is refused while the
    // prevent flag is on, else announced first.
    if (!willLeaveApplication) return true;
    if (preventLeaving_) return false;
    // The leaving event is sent before the client is allowed to begin the action.
    advert().willLeaveApplication();
    return true;
}

