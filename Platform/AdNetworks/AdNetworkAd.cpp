// What both families of clients share: the load, from the endpoint's answer to the creative's image.
#include "Platform/AdNetworks/AdNetwork.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "Platform/AdNetworks/AdNetworkSupport.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/UIScreen.h"

K_DEFINE_CLASS(AdNetworkAd)

// The HTTP client's delegate callbacks reach the advert through its class's method table.
class AdNetworkLoader {
public:
    // The function-local static runs its initialiser once per process. So however many callers
    // arrive, each of the three classes gets the request-end methods bound to requestEnded only
    // once. initWithKind calls this too, so an advert made without registerAdNetworkClasses still
    // receives its requests' ends.
    static void registerMethods() {
        static const bool registered = [] {
            for (const Class& cls : {AdNetworkAd::classObject(), AdNetworkBanner::classObject(),
                                     AdNetworkInterstitial::classObject()}) {
                HTTPRequestAddEndMethods<&AdNetworkAd::requestEnded>(cls);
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

// A request still running is detached from the advert and cancelled, so it cannot end into a
// destroyed object.
AdNetworkAd::~AdNetworkAd() {
    if (auto request = as<HTTPRequest>(request_)) request->clearDelegatesAndCancel();
}

// The base size is the main screen's bounds, which the interstitial uses; the banner overrides it
// with its view's bounds.
CGSize AdNetworkAd::creativeViewSize() const { return UIScreen::mainScreen()->bounds().size; }

void AdNetworkAd::initWithKind(AdNetworkKind kind, AdNetworkFamily family) {
    AdNetworkLoader::registerMethods();
    kind_ = kind;
    family_ = family;
}

// An event the network's table names no callback for (nullptr) is dropped, so each delegate only
// hears the events its network defines. The delegate is held weakly, and a freed one hears
// nothing.
void AdNetworkAd::report(AdNetworkEvent event, const Ref<NSError>& error) {
    if (!adNetworkCallbackName(kind_, family_, event)) return;
    if (auto delegate = delegate_.lock()) delegate->adNetworkAdDidReceiveEvent(self<AdNetworkAd>(), event, error);
}

// Refusals are reported on a later turn of the main run loop, never from inside loadAd, and
// through a weak reference, so a freed advert hears nothing. A refusal for being busy leaves the
// load in flight untouched.
void AdNetworkAd::loadAd() {
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    Ref<NSError> refusal;
    if (loading_) {
        refusal = adNetworkError(AdNetworkErrorBusy, ns("An advert is already loading"));
    } else if (!ServiceServer::URL()) {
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
    // False marks the first stage: the next requestEnded reads the body as the endpoint's JSON
    // answer, not as the image.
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
    // Only the request held in request_ counts; an earlier one that ends anyway is ignored.
    if (!request || object != request_) return;
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    int status = request->responseStatusCode();
    if (request->error()) {
        return fail(adNetworkError(AdNetworkErrorNotConnected,
                                   NSString::stringWithFormat("%s: %@", traits.title, request->error()->localizedDescription())));
    }
    // A 204 passes and goes on to the body; a 404 fails with AdNetworkErrorNoFill and the status
    // under "status" in the userInfo.
    if (status < 200 || status > 299) {
        return fail(adNetworkError(AdNetworkErrorNoFill, NSString::stringWithFormat("%s answered status %d", traits.title, status),
                                   nsdict({{"status", NSNumber::numberWithInt(status)}})));
    }
    if (!fetchingImage_) {
        AdNetworkCreative creative;
        Ref<NSError> error;
        if (!AdNetworkCreativeFromAnswer(request->responseData(), request->url(), &creative, &error)) return fail(error);
        fetchingImage_ = true;
        // The click link waits here until the image loads, so a failed image leaves the previous
        // creative's clickURL_ in place.
        pendingClickURL_ = creative.clickURL;
        auto imageRequest = HTTPRequest::requestWithURL(creative.imageURL);
        request_ = imageRequest;
        imageRequest->setDelegate(self());
        imageRequest->startAsynchronous();
        return;
    }
    // Decoded for the view that shows it, within what the other adverts' images leave of the budget (this
    // advert's own image gives way to the new one).
    std::optional<CGBitmapPixels> pixels =
        CGBitmapPixelSize(creativeViewSize(), UIScreen::mainScreen()->scale(), "AdNetworks: the view of a creative");
    ResourceBudget& budget = AdNetworks::imageBudget();
    // Both subtractions are clamped at zero. Example: the limit is 16 MB and 10 MB is in use, of
    // which this advert holds 4 MB. Then others is 6 MB, left is 10 MB, and left / 4 caps the
    // decoded image at 2.5 M pixels of 4 bytes each.
    size_t others = budget.inUse() - std::min(budget.inUse(), imageCharge_.bytes());
    size_t left = budget.limit() - std::min(budget.limit(), others);
    Ref<UIImage> image = pixels ? UIImage::imageWithDataToFill(request->responseData(), {*pixels, left / 4}) : nullptr;
    if (!image) {
        return fail(adNetworkError(AdNetworkErrorBadCreative,
                                   ns("The creative's image is not a PNG or JPEG image, or is past the adverts' image budget")));
    }
    loading_ = false;
    request_ = nullptr;
    image_ = image;
    // It fits in what the others leave, this advert's own image given back first.
    imageCharge_.reset();
    imageCharge_ = budget.charge(CGImageGetWidth(image->CGImage()) * CGImageGetHeight(image->CGImage()) * 4);
    clickURL_ = std::exchange(pendingClickURL_, nullptr);
    // The subclass shows the image before the delegate hears DidLoad.
    creativeDidLoad();
    report(AdNetworkEvent::DidLoad);
}
