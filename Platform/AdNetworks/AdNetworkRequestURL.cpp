// The URL a client asks: the network's endpoint with the targeting, the identifiers and the unit as query.
#include <map>
#include <string>
#include <string_view>

#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/ServiceServer.h"

namespace {

// A targeting value as query text: arrays joined with ",", dictionaries as "key:value" pairs joined with ",".
std::string queryText(const Id& value) {
    std::string joined;
    if (auto array = as<NSArray>(value)) {
        for (NSUInteger i = 0; i < array->count(); ++i) {
            if (i) joined += ",";
            // Nesting flattens: ["a", ["b", "c"]] becomes "a,b,c".
            joined += queryText(array->objectAtIndex(i));
        }
        return joined;
    }
    if (auto dictionary = as<NSDictionary>(value)) {
        for (const auto& [key, element] : *dictionary) {
            // The dictionary {"k": [1, 2]} becomes "k:1,2".
            if (!joined.empty()) joined += ",";
            joined += queryText(key) + ":" + queryText(element);
        }
        return joined;
    }
    // A nil value gives empty text.
    return value ? NSTextOfValue(value)->utf8() : std::string();
}

}  // namespace

Ref<NSURL> AdNetworkAd::requestURL() const {
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    std::map<std::string, std::string> query;
    // The network-wide targeting goes in first and the advert's own second, so the advert wins on
    // a shared key; either may be nil.
    for (const Ref<NSDictionary>& targeting : {AdNetworks::networkTargeting(kind_), targeting_}) {
        if (!targeting) continue;
        Ref<NSArray> keys = targeting->allKeys();
        for (const Id& key : *keys) query[NSTextOfValue(key)->utf8()] = queryText(targeting->objectForKey(key));
    }
    // Set after the targeting, so a targeting key named id, unit or app is overwritten.
    query["id"] = AdNetworkAdvertisingIdentifier()->utf8();
    if (adUnitID_) query["unit"] = adUnitID_->utf8();
    if (auto application = AdNetworks::configuredApplicationID(kind_)) query["app"] = application->utf8();
    // The path is /adnetwork/, then the network's name, then /banner or /interstitial, as in
    // /adnetwork/mopub/interstitial.
    std::string text = ServiceServer::URLWithPath(std::string("/adnetwork/") + traits.name +
                                                  (family_ == AdNetworkFamily::Banner ? "/banner" : "/interstitial"))
                           ->absoluteString()
                           ->utf8();
    const char* separator = "?";
    constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    // The map iterates in key order, so the query comes out sorted: targeting {"zone": 3} gives
    // "?app=…&id=…&zone=3" when an application ID is set. Any byte outside kUnreserved is
    // percent-encoded, in keys and values alike.
    for (const auto& [key, value] : query) {
        text += separator + NSURL::percentEncode(key, kUnreserved) + "=" + NSURL::percentEncode(value, kUnreserved);
        separator = "&";
    }
    return NSURL::URLWithString(ns(text));
}
