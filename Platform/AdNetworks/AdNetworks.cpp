// The process-wide state of the networks: their set-ups, sessions and client-wide targeting.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/AdNetworks/AdNetworkSupport.h"
#include "Platform/AdSupport/ASIdentifierManager.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/System/ResourceBudget.h"

const Ref<NSString> AdNetworkSimulatorIdentifier = ns("Simulator");

namespace {

// One entry per network, made on first touch: every accessor indexes the map with operator[], so
// even reading a kind's application ID inserts an empty entry.
struct NetworkState {
    Ref<NSString> applicationID;
    Ref<NSMutableDictionary> targeting;
    bool session = false;
};

struct SharedState {
    std::map<AdNetworkKind, NetworkState> networks;
    // The guards configureOnce has already seen.
    std::set<std::string> guards;
};

SharedState& shared() {
    static SharedState state;
    return state;
}

}  // namespace

Ref<NSString> AdNetworkAdvertisingIdentifier() {
    return ASIdentifierManager::sharedManager()->advertisingIdentifier()->UUIDString();
}

// Names match exactly and case-sensitively: "leaderboard" gives 728×90, while "Leaderboard" gives
// false. size may be null to only test the name.
bool AdNetworkStandardBannerSize(const Ref<NSString>& name, CGSize* size) {
    static constexpr struct {
        const char* name;
        CGSize size;
    } kSizes[] = {
        {"banner", {320, 50}},      {"largeBanner", {320, 100}}, {"mediumRectangle", {300, 250}},
        {"fullBanner", {468, 60}}, {"leaderboard", {728, 90}},  {"skyscraper", {120, 600}},
    };
    if (!name) return false;
    for (const auto& entry : kSizes) {
        if (name->utf8() != entry.name) continue;
        if (size) *size = entry.size;
        return true;
    }
    return false;
}

void AdNetworks::configure(AdNetworkKind kind, const Ref<NSString>& applicationID) {
    shared().networks[kind].applicationID = applicationID;
}

// The first call with a guard configures and returns true. Later calls with the same guard change
// nothing and return false, whatever kind or identifier they pass. The guard's text is copied into
// the set.
bool AdNetworks::configureOnce(const char* guard, AdNetworkKind kind, const Ref<NSString>& applicationID) {
    if (!shared().guards.insert(guard).second) return false;
    configure(kind, applicationID);
    return true;
}

// A kind never configured gives nil, and requestURL then sends no app key.
Ref<NSString> AdNetworks::configuredApplicationID(AdNetworkKind kind) { return shared().networks[kind].applicationID; }

// A nil value removes the key. The dictionary is made on first set, so a kind never set has nil
// targeting, which requestURL skips.
void AdNetworks::setNetworkTargetingValue(AdNetworkKind kind, const Ref<NSString>& key, const Id& value) {
    NetworkState& state = shared().networks[kind];
    if (!state.targeting) state.targeting = NSMutableDictionary::dictionary();
    if (value) {
        state.targeting->setObjectForKey(value, key);
    } else {
        state.targeting->removeObjectForKey(key);
    }
}

Ref<NSDictionary> AdNetworks::networkTargeting(AdNetworkKind kind) { return shared().networks[kind].targeting; }

// An empty or nil identifier fails and leaves the kind's state as it was. The completion runs on a
// later turn of the main run loop, on success too, with nil or the error.
void AdNetworks::startSession(AdNetworkKind kind, const Ref<NSString>& applicationID,
                              std::function<void(const Ref<NSError>&)> completion) {
    Ref<NSError> error;
    if (applicationID && applicationID->length() > 0) {
        NetworkState& state = shared().networks[kind];
        state.applicationID = applicationID;
        state.session = true;
    } else {
        error = adNetworkError(AdNetworkErrorNoSession, ns("A session needs an application identifier"));
    }
    NSRunLoop::mainRunLoop()->performBlock([completion = std::move(completion), error] {
        if (completion) completion(error);
    });
}

bool AdNetworks::hasSession(AdNetworkKind kind) { return shared().networks[kind].session; }

void AdNetworks::reset() {
    // Every kind's identifier, targeting and session, and every configureOnce guard, are
    // forgotten.
    shared() = SharedState{};
    // The limit goes back to its default; the adverts that live keep their images.
    imageBudget().setLimit(0);
}

ResourceBudget& AdNetworks::imageBudget() {
    // Never destroyed: adverts that outlive the program's static objects still give their images back.
    static auto* budget = new ResourceBudget("the adverts' images", kAdNetworkImageMemoryBudget);
    return *budget;
}

void AdNetworks::setImageMemoryBudget(size_t bytes) { imageBudget().setLimit(bytes); }

size_t AdNetworks::imageMemoryInUse() { return imageBudget().inUse(); }
