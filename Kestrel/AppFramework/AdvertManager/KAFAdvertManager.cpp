#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Categories/NSURL+KNSURLEnhancements.h"
#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"

K_DEFINE_CLASS(KAFAdvertManager)

const Ref<NSString> KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification =
    ns("KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification");
const Ref<NSString> KAFAdvertManagerAdvertsRequestDidFailToLoadNotification =
    ns("KAFAdvertManagerAdvertsRequestDidFailToLoadNotification");

namespace {
const Ref<NSString> kEnabledKeyPath = ns("KAF.context.components.advertManager.advertsRequest.enabled");
const Ref<NSString> kRequestKeyPath = ns("KAF.context.components.advertManager.advertsRequest.HTTPRequest");
const Ref<NSString> kMakeAutomaticallyKeyPath =
    ns("KAF.context.components.advertManager.advertsRequest.makeAutomatically");
const Ref<NSString> kShowAutomaticallyKeyPath =
    ns("KAF.context.components.advertManager.modalAdverts.showAutomatically");
const Ref<NSString> kBaseLocationKeyPath =
    ns("KAF.context.components.advertManager.modalAdverts.baseLocation");
const Ref<NSString> kMaximumKeyPath = ns("KAF.context.components.advertManager.modalAdverts.maximum");

template <void (KAFAdvertManager::*method)(const Ref<HTTPRequest>&)>
Id requestCallback(NSObject& receiver, const Id& request) {
    (static_cast<KAFAdvertManager&>(receiver).*method)(as<HTTPRequest>(request));
    return nullptr;
}

using AdvertObserver = void (KAFAdvertManager::*)(const Ref<NSNotification>&);
struct AdvertEvent {
    const Ref<NSString>* name;
    AdvertObserver observer;
};
const AdvertEvent kAdvertEvents[] = {
    {&KAdvertDidStartLoadingNotification, &KAFAdvertManager::advertDidStartLoading},
    {&KAdvertDidFinishLoadingNotification, &KAFAdvertManager::advertDidFinishLoading},
    {&KAdvertDidFailToLoadNotification, &KAFAdvertManager::advertDidFailToLoad},
    {&KAdvertWillLeaveApplicationNotification, &KAFAdvertManager::advertWillLeaveApplication},
    {&KAdvertStoreProductWillStartLoadingNotification, &KAFAdvertManager::advertStoreProductWillStartLoading},
    {&KAdvertStoreProductDidFinishLoadingNotification, &KAFAdvertManager::advertStoreProductDidFinishLoading},
    {&KAdvertStoreProductDidFailToLoadNotification, &KAFAdvertManager::advertStoreProductDidFailToLoad},
};

void logLine(const NSObject* object, const Ref<NSString>& message, int level = 6) {
    KAFLogMessage(object, message, NSArray::array(), ns(level));
}
}  // namespace

void KAFAdvertManager::registerMethods() {
    const Class& cls = classObject();
    cls->addMethod("requestFinished:", &requestCallback<&KAFAdvertManager::requestFinished>);
    cls->addMethod("requestFailed:", &requestCallback<&KAFAdvertManager::requestFailed>);
}

void KAFAdvertManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    adverts_ = NSMutableDictionary::dictionary();
    Ref<KAFView> view = context->view();
    context->notificationCenter()->addObserver(self<KAFAdvertManager>(), &KAFAdvertManager::viewUIMainDidShow,
                                               KAFViewUIMainDidShowNotification, view ? view->UI() : nullptr);
}

KAFAdvertManager::~KAFAdvertManager() {
    for (const auto& entry : *adverts_) {
        if (auto advert = as<KAdvert>(entry.second)) advert->notificationCenter()->removeObserver(this);
    }
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

void KAFAdvertManager::post(const Ref<NSString>& name) {
    if (Ref<KAFContext> ctx = context())
        ctx->notificationCenter()->postNotificationName(name, self(), nullptr);
}

// --- The plan ------------------------------------------------------------------------------------------

void KAFAdvertManager::requestAdverts() {
    KAFLogMethodCall(this, "requestAdverts");
    Ref<KAFContext> ctx = context();
    if (!ctx || !ctx->config()->BOOLForKeyPath(kEnabledKeyPath)) return;
    if (advertsRequestResponse_) {
        if (!advertsRequest_) post(KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification);
        return;
    }
    if (advertsRequest_) return;
    Ref<KAFNetworkManager> networkManager = ctx->networkManager();
    Ref<HTTPRequest> request = ctx->config()->HTTPRequestForKeyPath(kRequestKeyPath);
    if (!networkManager || !request || !request->url()) {
        // Nothing can be sent: as a request without an answer, so that waiting screens go on.
        logLine(this, ns("The advert plan cannot be requested: no network manager or no request URL"), 3);
        return advertsRequestFailed();
    }
    // The advertising networks' clients answer from the same server as the plan (/adnetwork/...).
    if (!AdNetworks::serverURL()) AdNetworks::setServerURL(NSURL::URLWithStringRelativeToURL(ns("/"), request->url()));
    Ref<NSMutableDictionary> parameters = networkManager->newHTTPRequestDefaultContextParameters();
    parameters->setObjectForKey(nsdict({{"version", "3.0"}}), "api");
    request->setURL(URLByAppendingQuery(request->url(), HTTPQueryString(parameters)));
    request->setDelegate(self());
    request->setDidFinishSelector(SEL("requestFinished:"));
    request->setDidFailSelector(SEL("requestFailed:"));
    advertsRequest_ = request;
    logLine(this, NSString::stringWithFormat("%p: %@", request.get(), request->url()));
    networkManager->HTTPRequestQueue()->addOperation(request);
}

void KAFAdvertManager::requestFinished(const Ref<HTTPRequest>& request) {
    KAFLogMethodCall(this, "requestFinished:");
    logLine(this, KAFHTTPRequestFinishedLogText(request));
    int status = request->responseStatusCode();
    if (status < 200 || status > 299) {
        // An error answer is no plan, whatever its body says: the next request asks again.
        logLine(this, NSString::stringWithFormat("The advert plan was answered with status %d", status));
        handleAdvertsRequestResponse(nullptr);
    } else {
        Ref<NSData> body = request->responseData();
        // Fragments too: JSON null is an empty plan.
        handleAdvertsRequestResponse(
            body ? NSJSONSerialization::JSONObjectWithData(body, NSJSONReadingAllowFragments) : nullptr);
    }
    advertsRequest_ = nullptr;
}

void KAFAdvertManager::requestFailed(const Ref<HTTPRequest>& request) {
    KAFLogMethodCall(this, "requestFailed:");
    logLine(this, KAFHTTPRequestFailedLogText(request));
    advertsRequestFailed();
    advertsRequest_ = nullptr;
}

void KAFAdvertManager::handleAdvertsRequestResponse(const Id& response) {
    KAFLogMethodCall(this, "handleAdvertsRequestResponse:");
    logLine(this, NSString::stringWithFormat("%@", response));
    if (response && response->isKindOf<NSNull>()) {
        advertsRequestResponse_ = NSDictionary::dictionary();
    } else if (auto plan = as<NSDictionary>(response)) {
        advertsRequestResponse_ = plan;
    } else if (response) {
        // A list, a text or a number maps no location: read as an answer that is no plan.
        logLine(this, ns("The advert plan is not a JSON object"), 4);
    }
    post(KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification);
    Ref<KAFContext> ctx = context();
    if (ctx && ctx->config()->BOOLForKeyPath(kShowAutomaticallyKeyPath)) showModalAdverts();
}

void KAFAdvertManager::advertsRequestFailed() {
    KAFLogMethodCall(this, "advertsRequestFailed");
    post(KAFAdvertManagerAdvertsRequestDidFailToLoadNotification);
}

// --- Adverts by location -------------------------------------------------------------------------------

Ref<KAdvert> KAFAdvertManager::advertForLocationContainingViewController(
    const Ref<NSString>& location, const Ref<UIViewController>& controller) {
    if (auto kept = as<KAdvert>(adverts_->objectForKey(location))) return kept;
    Ref<KAdvert> advert = newAdvertForLocationContainingViewController(location, controller);
    if (advert) adverts_->setObjectForKey(advert, location);
    return advert;
}

Ref<KAdvert> KAFAdvertManager::newAdvertForLocationContainingViewController(
    const Ref<NSString>& location, const Ref<UIViewController>& controller) {
    Id entry =
        advertsRequestResponse_ && location ? advertsRequestResponse_->objectForKey(location) : nullptr;
    if (!entry) return nullptr;
    auto description = as<NSDictionary>(entry);
    if (!description) {
        logLine(
            this,
            NSString::stringWithFormat("No advert for %@: its entry is not an advert description", location),
            4);
        return nullptr;
    }
    Ref<KAdvert> advert;
    try {
        advert = KAdvert::newAdvertWithDictionary(description);
    } catch (const NSException& exception) {
        // The plan is the server's: a description that makes no advert leaves its location empty.
        logLine(this,
                NSString::stringWithFormat("No advert for %@: %s", location,
                                           KExceptionLogText(exception).c_str()),
                4);
        return nullptr;
    }
    if (controller) advert->setContainingViewController(controller);
    Ref<NSNotificationCenter> center = advert->notificationCenter();
    for (const AdvertEvent& event : kAdvertEvents) {
        center->addObserver(self<KAFAdvertManager>(), event.observer, *event.name, advert);
    }
    return advert;
}

Ref<NSString> KAFAdvertManager::locationForAdvert(const Ref<KAdvert>& advert) const {
    for (const auto& entry : *adverts_) {
        if (entry.second->isEqual(advert)) return as<NSString>(entry.first);
    }
    return nullptr;
}

// --- The adverts' events -------------------------------------------------------------------------------

void KAFAdvertManager::logAdvertEvent(const Ref<NSNotification>& notification, const char* selector,
                                      bool withError) {
    KAFLogMethodCall(this, selector);
    logLine(this, NSString::stringWithFormat("%@", notification));
    auto advert = as<KAdvert>(notification->object());
    Ref<NSString> location = locationForAdvert(advert);
    if (withError) {
        Id error = notification->userInfo() ? notification->userInfo()->objectForKey("error") : nullptr;
        logLine(this, NSString::stringWithFormat("%@ (%@): %@", advert, location, error));
    } else {
        logLine(this, NSString::stringWithFormat("%@ (%@)", advert, location));
    }
}

void KAFAdvertManager::advertDidStartLoading(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertDidStartLoading:", false);
}
void KAFAdvertManager::advertDidFinishLoading(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertDidFinishLoading:", false);
}
void KAFAdvertManager::advertDidFailToLoad(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertDidFailToLoad:", true);
}
void KAFAdvertManager::advertWillLeaveApplication(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertWillLeaveApplication:", false);
}
void KAFAdvertManager::advertStoreProductWillStartLoading(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertStoreProductWillStartLoading:", false);
}
void KAFAdvertManager::advertStoreProductDidFinishLoading(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertStoreProductDidFinishLoading:", false);
}
void KAFAdvertManager::advertStoreProductDidFailToLoad(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertStoreProductDidFailToLoad:", true);
}

// --- Modal adverts -------------------------------------------------------------------------------------

void KAFAdvertManager::showModalAdverts() {
    KAFLogMethodCall(this, "showModalAdverts");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Id base = ctx->config()->objectForKeyPath(kBaseLocationKeyPath);
    int maximum = ctx->config()->intForKeyPath(kMaximumKeyPath);
    if (maximum <= 0) return;
    Ref<KAFView> view = ctx->view();
    Ref<KAFViewUI> ui = view ? view->UI() : nullptr;
    Ref<UIViewController> root = ui ? ui->rootViewController() : nullptr;
    for (int i = 0; i < maximum; ++i) {
        Ref<NSString> location = NSString::stringWithFormat("%@.%d", base, i);
        Ref<KAdvert> advert = advertForLocationContainingViewController(location, root);
        if (!advert) continue;
        auto modal = as<KModalAdvert>(advert);
        if (!modal) {
            logLine(
                this,
                NSString::stringWithFormat("The advert of %@ is not a modal advert: not presented", location),
                4);
            continue;
        }
        modal->prepareAndPresentWithDelay(true);
    }
}

void KAFAdvertManager::viewUIMainDidShow(const Ref<NSNotification>&) {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    ctx->notificationCenter()->removeObserver(this, KAFViewUIMainDidShowNotification, nullptr);
    if (ctx->config()->BOOLForKeyPath(kMakeAutomaticallyKeyPath)) requestAdverts();
}
