// The network manager: its request queue and the queue's callbacks, the activity indicator's count, and
// the log texts of finished and failed requests.
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Reachability/KReachability.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/Network/NetworkActivityIndicator.h"
#include "Platform/UIKit/UIApplication.h"

// K_DEFINE_CLASS declares the class object on which registerMethods adds the queue's callbacks by
// selector name.
K_DEFINE_CLASS(KAFNetworkManager)

const Ref<NSString> KAFNetworkManagerMainHostReachabilityDidChangeNotification =
    ns("KAFNetworkManagerMainHostReachabilityDidChangeNotification");

namespace {
// HTTPRequestQueue() reads this key path for a preconfigured queue. When it yields nothing, or
// there is no context, a default queue from HTTPRequestQueue::queue() is used instead.
const Ref<NSString> kQueueKeyPath = ns("KAF.context.components.networkManager.HTTPRequestQueue");
// Read only in initWithContext. When it is true and the reachability object exists, notifications
// begin, and generatingReachabilityNotifications_ records the answer so the destructor ends only
// what was begun.
const Ref<NSString> kBeginNotificationsKeyPath =
    ns("KAF.context.components.networkManager.reachability.mainHost.beginGeneratingReachabilityNotifications");
// When it is true, initWithContext runs one reachability check at launch. That check may present
// the not-reachable alert.
const Ref<NSString> kRequireOnLaunchKeyPath =
    ns("KAF.context.components.networkManager.reachability.mainHost.requireReachable.onLaunch");

// The method table calls plain functions of (receiver, argument). This adapter casts the receiver
// to the manager and the argument to HTTPRequest, calls the bound member and answers nil, so one
// template serves all four request callbacks.
template <void (KAFNetworkManager::*method)(const Ref<HTTPRequest>&)>
Id requestCallback(NSObject& receiver, const Id& request) {
    (static_cast<KAFNetworkManager&>(receiver).*method)(as<HTTPRequest>(request));
    return nullptr;
}
}  // namespace

// These selector names are the same strings that HTTPRequestQueue() sets on the queue, so a name
// changed in one place must be changed in the other.
void KAFNetworkManager::registerMethods() {
    const Class& cls = classObject();
    cls->addMethod("HTTPRequestQueueRequestDidStartSelector:",
                   &requestCallback<&KAFNetworkManager::HTTPRequestQueueRequestDidStartSelector>);
    cls->addMethod("HTTPRequestQueueRequestDidReceiveHeadersSelector:",
                   &requestCallback<&KAFNetworkManager::HTTPRequestQueueRequestDidReceiveHeadersSelector>);
    cls->addMethod("HTTPRequestQueueRequestDidFinishSelector:",
                   &requestCallback<&KAFNetworkManager::HTTPRequestQueueRequestDidFinishSelector>);
    cls->addMethod("HTTPRequestQueueRequestDidFailSelector:",
                   &requestCallback<&KAFNetworkManager::HTTPRequestQueueRequestDidFailSelector>);
    // The queue-finished callback receives the queue rather than a request, so it cannot use the
    // template. The type is written ::HTTPRequestQueue because the member function of the same
    // name would otherwise hide it.
    cls->addMethod("HTTPRequestQueueQueueDidFinishSelector:", [](NSObject& receiver, const Id& queue) -> Id {
        static_cast<KAFNetworkManager&>(receiver).HTTPRequestQueueQueueDidFinishSelector(as<::HTTPRequestQueue>(queue));
        return nullptr;
    });
}

// The base initialisation comes first so that context() is available to mainHostReachability() and
// checkMainHostIsReachable(). mainHostReachability() answers nil while reachability is disabled,
// and then no notifications begin.
void KAFNetworkManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    networkActivityIndicatorVisibleCounter_ = 0;
    Ref<KAFConfig> config = context->config();
    if (config->BOOLForKeyPath(kBeginNotificationsKeyPath)) {
        if (Ref<KReachability> reachability = mainHostReachability()) {
            generatingReachabilityNotifications_ = reachability->beginGeneratingReachabilityNotifications();
        }
    }
    // This check runs after notifications have begun. If the key window has no root view
    // controller yet, the check returns without showing the alert.
    if (config->BOOLForKeyPath(kRequireOnLaunchKeyPath)) checkMainHostIsReachable();
}

// Ends notifications only when both the reachability object and the begin flag are set, pairing
// each begin with exactly one end.
KAFNetworkManager::~KAFNetworkManager() {
    if (mainHostReachability_ && generatingReachabilityNotifications_) {
        mainHostReachability_->endGeneratingReachabilityNotifications();
    }
}

// The queue is built and configured only on the first call; later calls answer the same queue. A
// change to the configured queue after that first call is therefore not seen.
Ref<::HTTPRequestQueue> KAFNetworkManager::HTTPRequestQueue() {
    if (!HTTPRequestQueue_) {
        Ref<KAFContext> ctx = context();
        Ref<::HTTPRequestQueue> queue = ctx ? ctx->config()->HTTPRequestQueueForKeyPath(kQueueKeyPath) : nullptr;
        if (!queue) queue = ::HTTPRequestQueue::queue();
        queue->setDelegate(self());
        queue->setRequestDidStartSelector(SEL("HTTPRequestQueueRequestDidStartSelector:"));
        queue->setRequestDidReceiveResponseHeadersSelector(SEL("HTTPRequestQueueRequestDidReceiveHeadersSelector:"));
        queue->setRequestDidFinishSelector(SEL("HTTPRequestQueueRequestDidFinishSelector:"));
        queue->setRequestDidFailSelector(SEL("HTTPRequestQueueRequestDidFailSelector:"));
        queue->setQueueDidFinishSelector(SEL("HTTPRequestQueueQueueDidFinishSelector:"));
        HTTPRequestQueue_ = queue;
    }
    return HTTPRequestQueue_;
}

// A counter of users rather than a flag. Only the 0→1 step makes the indicator visible. For
// example, show, show, hide leaves the count at 1 and the indicator still visible.
void KAFNetworkManager::showNetworkActivityIndicator() {
    if (networkActivityIndicatorVisibleCounter_++ == 0) {
        if (Ref<KAFContext> ctx = context()) UIApplicationSetNetworkActivityIndicatorVisible(ctx->sharedApplication(), true);
    }
}

// The guard runs before the decrement, so the count never drops below zero.
void KAFNetworkManager::hideNetworkActivityIndicator() {
    if (networkActivityIndicatorVisibleCounter_ <= 0) {
        KLogicException::exceptionWithReason(ns("Cannot hide networkActivityIndicator, it is already hidden"), nullptr)
            .raise();
    }
    // The post-decrement compares the old value, so only the hide that takes 1 to 0 hides the
    // indicator.
    if (networkActivityIndicatorVisibleCounter_-- == 1) {
        if (Ref<KAFContext> ctx = context()) UIApplicationSetNetworkActivityIndicatorVisible(ctx->sharedApplication(), false);
    }
}

// Tolerates a nil request: the URL description is then taken of nil.
void KAFNetworkManager::logRequest(const SEL& selector, const Ref<HTTPRequest>& request) {
    KAFLogMethodCall(this, selector);
    KAFLogMessage(this, NSString::stringWithFormat("%p: %@", request.get(), NSLogDescription(request ? request->url() : nullptr)),
                  NSArray::array(), ns(6));
}

// The four request callbacks only log, each under its own selector name.
void KAFNetworkManager::HTTPRequestQueueRequestDidStartSelector(const Ref<HTTPRequest>& request) {
    logRequest("HTTPRequestQueueRequestDidStartSelector:", request);
}
void KAFNetworkManager::HTTPRequestQueueRequestDidReceiveHeadersSelector(const Ref<HTTPRequest>& request) {
    logRequest("HTTPRequestQueueRequestDidReceiveHeadersSelector:", request);
}
void KAFNetworkManager::HTTPRequestQueueRequestDidFinishSelector(const Ref<HTTPRequest>& request) {
    logRequest("HTTPRequestQueueRequestDidFinishSelector:", request);
}
void KAFNetworkManager::HTTPRequestQueueRequestDidFailSelector(const Ref<HTTPRequest>& request) {
    logRequest("HTTPRequestQueueRequestDidFailSelector:", request);
}

// Logs the finished queue's description under the queue-finished selector.
void KAFNetworkManager::HTTPRequestQueueQueueDidFinishSelector(const Ref<::HTTPRequestQueue>& queue) {
    KAFLogMethodCall(this, "HTTPRequestQueueQueueDidFinishSelector:");
    KAFLogMessage(this, NSString::stringWithFormat("%@", queue), NSArray::array(), ns(6));
}

// Dereferences the request without a check, so the caller must pass a non-nil request. The two
// booleans are cast to int to match their %d placeholders.
Ref<NSString> KAFHTTPRequestFinishedLogText(const Ref<HTTPRequest>& request) {
    return NSString::stringWithFormat("%p: Finished\n\t-URL: %@\n\t-Status: %d\n\t-Compressed: %d\n\t-Cached: "
                                      "%d\n\t-Headers:\n\t\t-Request: %@\n\t\t-Response: %@\n",
                                      request.get(), NSLogDescription(request->url()), request->responseStatusCode(),
                                      static_cast<int>(request->isResponseCompressed()),
                                      static_cast<int>(request->didUseCachedResponse()),
                                      NSLogDescription(request->requestHeaders()), NSLogDescription(request->responseHeaders()));
}

// Uses the same layout as the finished text but without the compression, cache and header lines,
// and adds the request's error.
Ref<NSString> KAFHTTPRequestFailedLogText(const Ref<HTTPRequest>& request) {
    return NSString::stringWithFormat("%p: Failed\n\t-URL: %@\n\t-Status: %d\n\t-Error: %@\n", request.get(),
                                      NSLogDescription(request->url()), request->responseStatusCode(),
                                      NSLogDescription(request->error()));
}
