/*
 * Serves every advert network through one table row per network and a two-step HTTP load. The
 * process-wide settings (the server URL, each network's application identifier and its session)
 * live in one static state that every advert reads. loadAd first checks that a load may start,
 * then GETs a URL built from the server, the network's path name and the family, with a sorted
 * query. requestEnded receives the creative answer and then the image fetch, and it sets the image
 * and click URL before the family's creativeDidLoad and DidLoad. Events reach the delegate through
 * report, which drops those the network's row names no callback for.
 */
#include "Platform/AdNetworks/AdNetwork.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(AdNetworkAd)
K_DEFINE_CLASS(AdNetworkBanner)
K_DEFINE_CLASS(AdNetworkInterstitial)

const Ref<NSString> AdNetworkErrorDomain = ns("AdNetworkErrorDomain");

namespace {

// Events in the order of AdNetworkEvent: loaded, failed, will present, did present, will dismiss, did
// dismiss, will leave the application, did unload.
constexpr AdNetworkTraits kTraits[] = {
    {AdNetworkKind::AdMob, "admob", "AdMob", true, false, false,
     {"adViewDidReceiveAd:", "adView:didFailToReceiveAdWithError:", "adViewWillPresentScreen:", nullptr,
      "adViewWillDismissScreen:", "adViewDidDismissScreen:", "adViewWillLeaveApplication:", nullptr},
     {"interstitialDidReceiveAd:", "interstitial:didFailToReceiveAdWithError:", "interstitialWillPresentScreen:",
      nullptr, "interstitialWillDismissScreen:", "interstitialDidDismissScreen:",
      "interstitialWillLeaveApplication:", nullptr}},
    {AdNetworkKind::Flurry, "flurry", "Flurry", true, false, false,
     {"adBannerDidFetchAd:", "adBanner:adError:errorDescription:", "adBannerWillPresentFullscreen:", nullptr,
      "adBannerWillDismissFullscreen:", "adBannerDidDismissFullscreen:", "adBannerWillLeaveApplication:", nullptr},
     {"adInterstitialDidFetchAd:", "adInterstitial:adError:errorDescription:", "adInterstitialWillPresent:", nullptr,
      "adInterstitialWillDismiss:", "adInterstitialDidDismiss:", "adInterstitialWillLeaveApplication:", nullptr}},
    {AdNetworkKind::InMobi, "inmobi", "InMobi", true, false, false,
     {"bannerDidFinishLoading:", "banner:didFailToLoadWithError:", "bannerWillPresentScreen:", "bannerDidPresentScreen:",
      "bannerWillDismissScreen:", "bannerDidDismissScreen:", "userWillLeaveApplicationFromBanner:", nullptr},
     {"interstitialDidFinishLoading:", "interstitial:didFailToLoadWithError:", "interstitialWillPresent:",
      "interstitialDidPresent:", "interstitialWillDismiss:", "interstitialDidDismiss:",
      "userWillLeaveApplicationFromInterstitial:", nullptr}},
    {AdNetworkKind::MoPub, "mopub", "MoPub", true, false, false,
     {"adViewDidLoadAd:", "adViewDidFailToLoadAd:", "willPresentModalViewForAd:", nullptr, nullptr,
      "didDismissModalViewForAd:", "willLeaveApplicationFromAd:", nullptr},
     {"interstitialDidLoadAd:", "interstitialDidFailToLoadAd:", "interstitialWillAppear:", "interstitialDidAppear:",
      "interstitialWillDisappear:", "interstitialDidDisappear:", nullptr, nullptr}},
    {AdNetworkKind::RevMob, "revmob", "RevMob", true, true, false,
     {"revmobAdDidReceive", "revmobAdDidFailWithError:", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {"revmobAdDidReceive", "revmobAdDidFailWithError:", nullptr, "revmobAdDisplayed", nullptr, "revmobUserClosedTheAd",
      "revmobUserClickedInTheAd", nullptr}},
    {AdNetworkKind::IAd, "iad", "iAd", false, false, true,
     {"bannerViewDidLoadAd:", "bannerView:didFailToReceiveAdWithError:", nullptr, nullptr, nullptr,
      "bannerViewActionDidFinish:", nullptr, nullptr},
     {"interstitialAdDidLoad:", "interstitialAd:didFailWithError:", nullptr, nullptr, nullptr,
      "interstitialAdActionDidFinish:", nullptr, "interstitialAdDidUnload:"}},
};

// Builds an error in AdNetworkErrorDomain. The reason is set after extra is copied, so it replaces
// any description extra carried, while extra's other keys, such as "status", stay in userInfo.
Ref<NSError> adNetworkError(NSInteger code, const Ref<NSString>& reason, const Ref<NSDictionary>& extra = nullptr) {
    auto info = NSMutableDictionary::dictionary();
    if (extra) info->addEntriesFromDictionary(extra);
    info->setObjectForKey(reason, NSLocalizedDescriptionKey);
    return NSError::errorWithDomain(AdNetworkErrorDomain, code, info);
}

// Accepts only http and https, compared lowercased so "HTTPS" passes; a null URL or one with no
// scheme is not a web URL.
bool isWebURL(const Ref<NSURL>& url) {
    if (!url || !url->scheme()) return false;
    std::string scheme = url->scheme()->lowercaseString()->utf8();
    return scheme == "http" || scheme == "https";
}

// One network's settings. A default entry (no identifier, no session) appears the first time any
// accessor indexes the map with that kind, because they all use operator[].
struct NetworkState {
    Ref<NSString> applicationID;
    bool session = false;
};

struct SharedState {
    Ref<NSURL> server;
    std::map<AdNetworkKind, NetworkState> networks;
};

// A function-local static, built on first use; reset replaces it wholesale.
SharedState& shared() {
    static SharedState state;
    return state;
}

// Turns a targeting value into query text. Arrays are joined with "," and their elements are
// converted the same way, so [1, [2, 3]] gives "1,2,3". Anything else uses its description, and
// null gives an empty string.
std::string queryText(const Id& value) {
    if (auto array = as<NSArray>(value)) {
        std::string joined;
        for (NSUInteger i = 0; i < array->count(); ++i) {
            if (i) joined += ",";
            joined += queryText(array->objectAtIndex(i));
        }
        return joined;
    }
    return value ? value->description()->utf8() : std::string();
}

}  // namespace

// Linear search over the table; a kind with no row falls back to the first row.
const AdNetworkTraits& adNetworkTraits(AdNetworkKind kind) {
    for (const AdNetworkTraits& traits : kTraits) {
        if (traits.kind == kind) return traits;
    }
    return kTraits[0];
}

// Picks the family's column set and indexes it by the event's position, which must match the
// table's column order; nullptr means the network never makes that callback.
const char* adNetworkCallbackName(AdNetworkKind kind, AdNetworkFamily family, AdNetworkEvent event) {
    const AdNetworkTraits& traits = adNetworkTraits(kind);
    return (family == AdNetworkFamily::Banner ? traits.banner : traits.interstitial)[int(event)];
}

bool AdNetworkCreativeFromAnswer(const Ref<NSData>& body, const Ref<NSURL>& answerURL, AdNetworkCreative* creative,
                                 Ref<NSError>* error) {
    // Checks fail in order: the body is not a JSON object, then the image is missing or not
    // http(s), then a "click" key is present but resolved to nothing. On failure creative is left
    // untouched. A relative "image" text resolves against answerURL when one is given.
    auto answer = as<NSDictionary>(body ? NSJSONSerialization::JSONObjectWithData(body) : nullptr);
    // Missing, non-string or empty values give nullptr. The click check below still fails any
    // "click" key that is present yet gave nullptr, such as "" or a number.
    auto resolve = [&](const char* key) -> Ref<NSURL> {
        auto text = answer ? as<NSString>(answer->objectForKey(key)) : nullptr;
        if (!text || text->length() == 0) return nullptr;
        return answerURL ? NSURL::URLWithStringRelativeToURL(text, answerURL) : NSURL::URLWithString(text);
    };
    Ref<NSURL> image = resolve("image");
    Ref<NSURL> click = resolve("click");
    const char* problem = !answer                                  ? "The answer is not a JSON object"
                          : !isWebURL(image)                       ? "The creative names no http or https image"
                          : answer->objectForKey("click") && !click ? "The creative's click URL is not a URL"
                                                                    : nullptr;
    if (problem) {
        if (error) *error = adNetworkError(AdNetworkErrorBadCreative, ns(problem));
        return false;
    }
    if (creative) *creative = AdNetworkCreative{image, click};
    return true;
}

// Reads the first line of AdNetworks/AdvertisingIdentifier under the library path and, when it
// parses as a UUID, returns the UUID's own text. Otherwise it makes a fresh UUID, writes it there
// (creating the folder) and returns it. When the write fails it only logs, so the next call makes
// yet another identifier.
Ref<NSString> AdNetworkAdvertisingIdentifier() {
    std::filesystem::path folder = ApplicationHome::libraryPath() + "/AdNetworks";
    std::filesystem::path file = folder / "AdvertisingIdentifier";
    std::string text;
    if (std::ifstream in{file}; in) std::getline(in, text);
    if (auto uuid = NSUUID::UUIDWithUUIDString(ns(text))) return uuid->UUIDString();
    Ref<NSString> made = NSUUID::UUID()->UUIDString();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream out{file, std::ios::trunc};
    out << made->utf8() << "\n";
    if (!out) UIKitLog("AdNetworks: could not keep the advertising identifier in %s", file.string());
    return made;
}

void AdNetworks::setServerURL(const Ref<NSURL>& url) { shared().server = url; }

Ref<NSURL> AdNetworks::serverURL() { return shared().server; }

void AdNetworks::configure(AdNetworkKind kind, const Ref<NSString>& applicationID) {
    shared().networks[kind].applicationID = applicationID;
}

Ref<NSString> AdNetworks::configuredApplicationID(AdNetworkKind kind) { return shared().networks[kind].applicationID; }

// The completion always runs later on the main run loop, never inside this call. A nil or empty
// identifier gives AdNetworkErrorNoSession and leaves any earlier session and identifier as they
// were.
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

// Also clears the server URL, so loads are refused with AdNetworkErrorNoServer until it is set
// again.
void AdNetworks::reset() { shared() = SharedState{}; }

// The HTTP client's delegate callbacks reach the advert through its class's method table.
class AdNetworkLoader {
public:
    static void registerMethods() {
        // The static initializer runs the lambda once per process, so repeated calls from
        // registerAdNetworkClasses and from every initWithKind add nothing twice.
        static const bool registered = [] {
            // Both the success and the failure callback go to requestEnded, which tells them apart
            // by the request's error and status code.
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

// Detaches and cancels a running request so it cannot call back into this advert once it is
// destroyed.
AdNetworkAd::~AdNetworkAd() {
    if (auto request = as<HTTPRequest>(request_)) request->clearDelegatesAndCancel();
}

void AdNetworkAd::initWithKind(AdNetworkKind kind, AdNetworkFamily family) {
    AdNetworkLoader::registerMethods();
    kind_ = kind;
    family_ = family;
}

// Events whose callback name is nullptr for this network and family are dropped; for example, a
// banner whose row names only the first two callbacks hears only DidLoad and DidFail. A delegate
// that has gone away is skipped.
void AdNetworkAd::report(AdNetworkEvent event, const Ref<NSError>& error) {
    if (!adNetworkCallbackName(kind_, family_, event)) return;
    if (auto delegate = delegate_.lock()) delegate->adNetworkAdDidReceiveEvent(self<AdNetworkAd>(), event, error);
}

// Targeting goes in first, so the client's own "id", "unit" and "app" overwrite same-named keys.
// std::map sorts the keys, so targeting {"tags": ["a","b"]} with unit "U1" ends
// "/adnetwork/<name>/banner?id=…&tags=…&unit=U1", and the comma of "a,b" is percent-encoded
// because it lies outside kUnreserved.
Ref<NSURL> AdNetworkAd::requestURL() const {
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    std::map<std::string, std::string> query;
    if (targeting_) {
        Ref<NSArray> keys = targeting_->allKeys();
        for (const Id& key : *keys) query[key->description()->utf8()] = queryText(targeting_->objectForKey(key));
    }
    query["id"] = AdNetworkAdvertisingIdentifier()->utf8();
    if (adUnitID_) query["unit"] = adUnitID_->utf8();
    if (auto application = AdNetworks::configuredApplicationID(kind_)) query["app"] = application->utf8();
    // The server URL is dereferenced unchecked; loadAd refuses before this point when there is
    // none. Trailing slashes are stripped so a server ending in "/" does not give "//adnetwork".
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

// Refusals are checked in this order: a load already running, no server, then a required session
// not yet started. A refusal changes no state and is reported as DidFail on a later main-run-loop
// turn through a weak reference, so an advert released meanwhile hears nothing.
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
    // Marks the first step, so the next requestEnded reads the body as the creative answer rather
    // than as image data.
    fetchingImage_ = false;
    auto request = HTTPRequest::requestWithURL(requestURL());
    request_ = request;
    request->setDelegate(self());
    request->startAsynchronous();
}

// Ends the load at either step. image_ and clickURL_ from an earlier success are kept, so isLoaded
// stays true after a failed refresh.
void AdNetworkAd::fail(const Ref<NSError>& error) {
    loading_ = false;
    request_ = nullptr;
    report(AdNetworkEvent::DidFail, error);
}

void AdNetworkAd::requestEnded(const Ref<NSObject>& object) {
    auto request = as<HTTPRequest>(object);
    // Callbacks from any request other than the current request_ are ignored, which drops late
    // answers from superseded requests. The error and status checks below apply to both steps, so
    // a 404 on the image fetch is AdNetworkErrorNoFill with "status" 404.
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
        // The click URL waits in pendingClickURL_ until the image decodes, so a failed image
        // leaves the earlier clickURL_ still paired with the earlier image.
        pendingClickURL_ = creative.clickURL;
        auto imageRequest = HTTPRequest::requestWithURL(creative.imageURL);
        request_ = imageRequest;
        imageRequest->setDelegate(self());
        imageRequest->startAsynchronous();
        return;
    }
    Ref<UIImage> image = UIImage::imageWithData(request->responseData());
    if (!image) return fail(adNetworkError(AdNetworkErrorBadCreative, ns("The creative's image is not a PNG or JPEG image")));
    // Only here does loading_ end and do image_ and clickURL_ change, together. creativeDidLoad
    // then lets the family show the image before DidLoad is reported.
    loading_ = false;
    request_ = nullptr;
    image_ = image;
    clickURL_ = std::exchange(pendingClickURL_, nullptr);
    creativeDidLoad();
    report(AdNetworkEvent::DidLoad);
}

// Nothing opens without a loaded image and an http(s) click URL. Only rows with canPreventLeaving
// consult the delegate, and its refusal also suppresses WillLeaveApplication.
bool AdNetworkAd::tap() {
    if (!image_) return false;
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    if (!clickURL_) return false;
    if (!isWebURL(clickURL_)) {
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

// The view gets its frame now and its image at each creativeDidLoad, so a refresh replaces what it
// shows.
Ref<AdNetworkBanner> AdNetworkBanner::bannerWithKind(AdNetworkKind kind, CGRect frame) {
    auto banner = make<AdNetworkBanner>();
    banner->initWithKind(kind, AdNetworkFamily::Banner);
    banner->view_ = UIImageView::imageViewWithFrame(frame);
    return banner;
}

void AdNetworkBanner::creativeDidLoad() { view_->setImage(image()); }

Ref<AdNetworkInterstitial> AdNetworkInterstitial::interstitialWithKind(AdNetworkKind kind) {
    auto interstitial = make<AdNetworkInterstitial>();
    interstitial->initWithKind(kind, AdNetworkFamily::Interstitial);
    return interstitial;
}

// Refuses with a log line naming the first failed condition, tested in the same order as the
// condition itself. Otherwise it wraps the image in a new controller, presents it without
// animation, and reports WillPresent before and DidPresent after.
bool AdNetworkInterstitial::presentFromViewController(const Ref<UIViewController>& controller) {
    const char* title = adNetworkTraits(kind()).title;
    if (!isLoaded() || unloaded_ || presented_ || !controller) {
        UIKitLog("%s: the interstitial cannot be presented (%s)", title,
                 !isLoaded() ? "not loaded" : unloaded_ ? "unloaded" : presented_ ? "already presented" : "no controller");
        return false;
    }
    report(AdNetworkEvent::WillPresent);
    auto screen = UIViewController::controller();
    auto view = UIImageView::imageViewWithImage(image());
    screen->setView(view);
    presented_ = screen;
    controller->presentViewController(screen, false);
    report(AdNetworkEvent::DidPresent);
    return true;
}

// presented_ is cleared before the dismissal, so isPresented is already false when DidDismiss is
// reported and a later close does nothing. Dismissal goes through the presenting controller and is
// skipped when there is none.
void AdNetworkInterstitial::close() {
    if (!presented_) return;
    report(AdNetworkEvent::WillDismiss);
    Ref<UIViewController> screen = std::exchange(presented_, nullptr);
    if (auto presenting = screen->presentingViewController()) presenting->dismissViewControllerAnimated(false);
    report(AdNetworkEvent::DidDismiss);
}

// Runs once. Every network's interstitial becomes unpresentable, but DidUnload reaches the
// delegate only when the network's interstitial row names that callback.
void AdNetworkInterstitial::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    report(AdNetworkEvent::DidUnload);
}
