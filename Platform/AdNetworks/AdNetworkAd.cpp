// What both families of clients share: the request to the endpoint, the creative and its image, the tap.
#include "Platform/AdNetworks/AdNetwork.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/AdNetworks/AdNetworkSupport.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIKitLog.h"

K_DEFINE_CLASS(AdNetworkAd)

namespace {

// A targeting value as query text: arrays joined with ",", dictionaries as "key:value" pairs joined with ",".
std::string queryText(const Id& value) {
    std::string joined;
    if (auto array = as<NSArray>(value)) {
        for (NSUInteger i = 0; i < array->count(); ++i) {
            if (i) joined += ",";
            joined += queryText(array->objectAtIndex(i));
        }
        return joined;
    }
    if (auto dictionary = as<NSDictionary>(value)) {
        for (const auto& [key, element] : *dictionary) {
            if (!joined.empty()) joined += ",";
            joined += queryText(key) + ":" + queryText(element);
        }
        return joined;
    }
    return value ? value->description()->utf8() : std::string();
}

}  // namespace

// The HTTP client's delegate callbacks reach the advert through its class's method table.
class AdNetworkLoader {
public:
    static void registerMethods() {
        static const bool registered = [] {
            auto ended = [](NSObject& receiver, const Id& request) -> Id {
                static_cast<AdNetworkAd&>(receiver).requestEnded(request);
                return nullptr;
            };
            for (const Class& cls : {AdNetworkAd::classObject(), AdNetworkBanner::classObject(),
                                     AdNetworkInterstitial::classObject()}) {
                cls->addMethod("requestFinished:", ended);
                cls->addMethod("requestFailed:", ended);
            }
            return true;
        }();
        (void)registered;
    }
};

void registerAdNetworkClasses() {
    registerClasses<AdNetworkAd, AdNetworkBanner, AdNetworkInterstitial>();
    AdNetworkLoader::registerMethods();
}

AdNetworkAd::~AdNetworkAd() {
    if (auto request = as<HTTPRequest>(request_)) request->clearDelegatesAndCancel();
}

void AdNetworkAd::initWithKind(AdNetworkKind kind, AdNetworkFamily family) {
    AdNetworkLoader::registerMethods();
    kind_ = kind;
    family_ = family;
}

void AdNetworkAd::report(AdNetworkEvent event, const Ref<NSError>& error) {
    if (!adNetworkCallbackName(kind_, family_, event)) return;
    if (auto delegate = delegate_.lock()) delegate->adNetworkAdDidReceiveEvent(self<AdNetworkAd>(), event, error);
}

Ref<NSURL> AdNetworkAd::requestURL() const {
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    std::map<std::string, std::string> query;
    for (const Ref<NSDictionary>& targeting : {AdNetworks::networkTargeting(kind_), targeting_}) {
        if (!targeting) continue;
        Ref<NSArray> keys = targeting->allKeys();
        for (const Id& key : *keys) query[key->description()->utf8()] = queryText(targeting->objectForKey(key));
    }
    query["id"] = AdNetworkAdvertisingIdentifier()->utf8();
    if (adUnitID_) query["unit"] = adUnitID_->utf8();
    if (auto application = AdNetworks::configuredApplicationID(kind_)) query["app"] = application->utf8();
    std::string text = AdNetworks::serverURL()->absoluteString()->utf8();
    while (!text.empty() && text.back() == '/') text.pop_back();
    text += std::string("/adnetwork/") + traits.name + (family_ == AdNetworkFamily::Banner ? "/banner" : "/interstitial");
    const char* separator = "?";
    constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    for (const auto& [key, value] : query) {
        text += separator + NSURL::percentEncode(key, kUnreserved) + "=" + NSURL::percentEncode(value, kUnreserved);
        separator = "&";
    }
    return NSURL::URLWithString(ns(text));
}

void AdNetworkAd::loadAd() {
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    Ref<NSError> refusal;
    if (loading_) {
        refusal = adNetworkError(AdNetworkErrorBusy, ns("An advert is already loading"));
    } else if (!AdNetworks::serverURL()) {
        refusal = adNetworkError(AdNetworkErrorNoServer, ns("No advertising server"));
    } else if (traits.needsSession && !AdNetworks::hasSession(kind_)) {
        refusal = adNetworkError(AdNetworkErrorNoSession, NSString::stringWithFormat("%s session not yet started", traits.title));
    }
    if (refusal) {
        Weak<AdNetworkAd> weak = weakSelf<AdNetworkAd>();
        NSRunLoop::mainRunLoop()->performBlock([weak, refusal] {
            if (auto me = weak.lock()) me->report(AdNetworkEvent::DidFail, refusal);
        });
        return;
    }
    loading_ = true;
    fetchingImage_ = false;
    auto request = HTTPRequest::requestWithURL(requestURL());
    request_ = request;
    request->setDelegate(self());
    request->startAsynchronous();
}

void AdNetworkAd::fail(const Ref<NSError>& error) {
    loading_ = false;
    request_ = nullptr;
    report(AdNetworkEvent::DidFail, error);
}

void AdNetworkAd::requestEnded(const Ref<NSObject>& object) {
    auto request = as<HTTPRequest>(object);
    if (!request || object != request_) return;
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    int status = request->responseStatusCode();
    if (request->error()) {
        return fail(adNetworkError(AdNetworkErrorNotConnected,
                                   NSString::stringWithFormat("%s: %@", traits.title, request->error()->localizedDescription())));
    }
    if (status < 200 || status > 299) {
        return fail(adNetworkError(AdNetworkErrorNoFill, NSString::stringWithFormat("%s answered status %d", traits.title, status),
                                   nsdict({{"status", NSNumber::numberWithInt(status)}})));
    }
    if (!fetchingImage_) {
        AdNetworkCreative creative;
        Ref<NSError> error;
        if (!AdNetworkCreativeFromAnswer(request->responseData(), request->url(), &creative, &error)) return fail(error);
        fetchingImage_ = true;
        pendingClickURL_ = creative.clickURL;
        auto imageRequest = HTTPRequest::requestWithURL(creative.imageURL);
        request_ = imageRequest;
        imageRequest->setDelegate(self());
        imageRequest->startAsynchronous();
        return;
    }
    Ref<UIImage> image = UIImage::imageWithData(request->responseData());
    if (!image) return fail(adNetworkError(AdNetworkErrorBadCreative, ns("The creative's image is not a PNG or JPEG image")));
    loading_ = false;
    request_ = nullptr;
    image_ = image;
    clickURL_ = std::exchange(pendingClickURL_, nullptr);
    creativeDidLoad();
    report(AdNetworkEvent::DidLoad);
}

bool AdNetworkAd::tap() {
    if (!image_) return false;
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    if (!clickURL_) return false;
    if (!adNetworkIsWebURL(clickURL_)) {
        UIKitLog("%s: refused to open %@ (only http and https links are opened)", traits.title, clickURL_->absoluteString());
        return false;
    }
    if (traits.canPreventLeaving) {
        auto delegate = delegate_.lock();
        if (delegate && !delegate->adNetworkAdActionShouldBegin(self<AdNetworkAd>(), true)) return false;
    }
    Ref<NSURL> url = clickURL_;
    report(AdNetworkEvent::WillLeaveApplication);
    return UIApplication::sharedApplication()->openURL(url);
}

