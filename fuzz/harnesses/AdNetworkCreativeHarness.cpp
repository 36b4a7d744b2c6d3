// An advert network endpoint's answer: read as a creative against the answer's URL. A creative always
// names an http or https image; anything that is not one gives an error.
#include "fuzz/FuzzHarnesses.h"
#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

namespace {
constexpr const char* kAdNetworkCreativeName = "ad_network_creative";
}

int fuzzAdNetworkCreative(const uint8_t* data, size_t size) {
    AdNetworkCreative creative;
    Ref<NSError> error;
    bool read = AdNetworkCreativeFromAnswer(NSData::dataWithBytes(data, size),
                                            NSURL::URLWithString(ns("http://127.0.0.1:8080/adnetwork/admob/banner")),
                                            &creative, &error);
    FUZZ_CHECK(read || error, kAdNetworkCreativeName, "no creative and no error");
    if (read) {
        std::string scheme = creative.imageURL && creative.imageURL->scheme() ? creative.imageURL->scheme()->lowercaseString()->utf8() : "";
        FUZZ_CHECK(scheme == "http" || scheme == "https", kAdNetworkCreativeName, "a creative whose image is not on the web");
    }
    return 0;
}
