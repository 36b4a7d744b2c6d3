// The advert manager: its place in the context, and the request for the advert plan sent to the server.
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"

#include <algorithm>

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManagerPrivate.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Categories/NSURL+KNSURLEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"

using kaf_advert_manager::logLine;

K_DEFINE_CLASS(KAFAdvertManager)

const Ref<NSString> KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification =
    ns("KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification");
const Ref<NSString> KAFAdvertManagerAdvertsRequestDidFailToLoadNotification =
    ns("KAFAdvertManagerAdvertsRequestDidFailToLoadNotification");

namespace {
// Configuration key paths read through the context: enabled gates every request, HTTPRequest gives
// the request template, and makeAutomatically decides whether the main UI's first show makes a
// request.
const Ref<NSString> kEnabledKeyPath = ns("KAF.context.components.advertManager.advertsRequest.enabled");
const Ref<NSString> kRequestKeyPath = ns("KAF.context.components.advertManager.advertsRequest.HTTPRequest");
const Ref<NSString> kMakeAutomaticallyKeyPath =
    ns("KAF.context.components.advertManager.advertsRequest.makeAutomatically");
}  // namespace

void kaf_advert_manager::logLine(const NSObject* object, const Ref<NSString>& message, int level) {
    KAFLogMessage(object, message, NSArray::array(), ns(level));
}

void KAFAdvertManager::registerMethods() {
    // Puts requestFinished and requestFailed in the class's method table, so the selectors that
    // requestAdverts sets on the request reach these methods.
    HTTPRequestAddEndMethods<&KAFAdvertManager::requestFinished, &KAFAdvertManager::requestFailed>(classObject());
}

void KAFAdvertManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    // adverts_ maps location names to kept adverts; the destructor and locationForAdvert walk it,
    // so it must exist from here on.
    adverts_ = NSMutableDictionary::dictionary();
    Ref<KAFView> view = context->view();
    // viewUIMainDidShow removes this observation on its first call, so the automatic request is
    // tried once.
    context->notificationCenter()->addObserver(self<KAFAdvertManager>(), &KAFAdvertManager::viewUIMainDidShow,
                                               KAFViewUIMainDidShowNotification, view ? view->UI() : nullptr);
}

KAFAdvertManager::~KAFAdvertManager() {
    // Each kept advert has this manager registered for every event in kAdvertEvents; removing the
    // registrations here stops those notifications from reaching a destroyed manager.
    for (const auto& entry : *adverts_) {
        if (auto advert = as<KAdvert>(entry.second)) advert->notificationCenter()->removeObserver(this);
    }
    // The context may already be gone, so the context observer is removed only while context()
    // still gives one.
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

void KAFAdvertManager::post(const Ref<NSString>& name) {
    // Posted with the manager as sender and no userInfo; without a context nothing is posted.
    if (Ref<KAFContext> ctx = context())
        ctx->notificationCenter()->postNotificationName(name, self(), nullptr);
}

// --- The plan ------------------------------------------------------------------------------------------

void KAFAdvertManager::requestAdverts() {
    KAFLogMethodCall(this, "requestAdverts");
    Ref<KAFContext> ctx = context();
    // With no context or with requests disabled, nothing is asked and nothing is posted.
    if (!ctx || !ctx->config()->BOOLForKeyPath(kEnabledKeyPath)) return;
    // A held plan is announced at once, but only while no new request is in flight; otherwise the
    // pending answer posts later.
    if (advertsRequestResponse_) {
        if (!advertsRequest_) post(KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification);
        return;
    }
    // A request already in flight answers for this call too, so at most one plan request is out at
    // a time.
    if (advertsRequest_) return;
    Ref<KAFNetworkManager> networkManager = ctx->networkManager();
    Ref<HTTPRequest> request = ctx->config()->HTTPRequestForKeyPath(kRequestKeyPath);
    if (!networkManager || !request || !request->url()) {
        // Nothing can be sent: as a request without an answer, so that waiting screens go on.
        logLine(this, ns("The advert plan cannot be requested: no network manager or no request URL"), 3);
        return advertsRequestFailed();
    }
    Ref<NSMutableDictionary> parameters = networkManager->newHTTPRequestDefaultContextParameters();
    // The default context parameters gain api = {version: 3.0}, so the query appended to the
    // configured URL carries api[version]=3.0.
    parameters->setObjectForKey(nsdict({{"version", "3.0"}}), "api");
    request->setURL(URLByAppendingQuery(request->url(), HTTPQueryString(parameters)));
    // A plan saved to a file is read back whole: it is downloaded only as far as a plan may be held.
    if (request->downloadDestinationPath()) {
        // For example, a file limit of 10 MB and a response limit of 2 MB download at most 2 MB,
        // the same bound that planFile reads back.
        request->setMaximumDownloadFileSize(
            std::min(request->maximumDownloadFileSize(), request->maximumResponseDataSize()));
    }
    request->setDelegate(self());
    request->setDidFinishSelector(SEL("requestFinished:"));
    request->setDidFailSelector(SEL("requestFailed:"));
    // Set before queueing, so a call during the download stops at the in-flight check;
    // requestFinished and requestFailed set it back to nil.
    advertsRequest_ = request;
    logLine(this, NSString::stringWithFormat("%p: %@", request.get(), request->url()));
    networkManager->HTTPRequestQueue()->addOperation(request);
}

void KAFAdvertManager::viewUIMainDidShow(const Ref<NSNotification>&) {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    ctx->notificationCenter()->removeObserver(this, KAFViewUIMainDidShowNotification, nullptr);
    if (ctx->config()->BOOLForKeyPath(kMakeAutomaticallyKeyPath)) requestAdverts();
}
