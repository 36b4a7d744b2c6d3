#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"

#include <optional>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Device/KAFDevice.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Network/KNetworkPortMapper.h"
#include "Kestrel/Reachability/KReachability.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/AdSupport/ASIdentifierManager.h"
#include "Platform/Foundation/ISO8601DateFormatter.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/Network/NetworkActivityIndicator.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KAFNetworkManager)

const Ref<NSString> KAFNetworkManagerMainHostReachabilityDidChangeNotification =
    ns("KAFNetworkManagerMainHostReachabilityDidChangeNotification");

namespace {
const Ref<NSString> kQueueKeyPath = ns("KAF.context.components.networkManager.HTTPRequestQueue");
const Ref<NSString> kReachabilityEnabledKeyPath = ns("KAF.context.components.networkManager.reachability.mainHost.enabled");
const Ref<NSString> kReachabilityHostKeyPath = ns("KAF.context.components.networkManager.reachability.mainHost.name");
const Ref<NSString> kBeginNotificationsKeyPath =
    ns("KAF.context.components.networkManager.reachability.mainHost.beginGeneratingReachabilityNotifications");
const Ref<NSString> kRequireOnLaunchKeyPath =
    ns("KAF.context.components.networkManager.reachability.mainHost.requireReachable.onLaunch");
const Ref<NSString> kRequireWhileRunningKeyPath =
    ns("KAF.context.components.networkManager.reachability.mainHost.requireReachable.whileRunning");
const Ref<NSString> kNotReachableAlertKeyPath =
    ns("KAF.context.components.networkManager.reachability.mainHost.notReachableAlertController");

template <void (KAFNetworkManager::*method)(const Ref<HTTPRequest>&)>
Id requestCallback(NSObject& receiver, const Id& request) {
    (static_cast<KAFNetworkManager&>(receiver).*method)(as<HTTPRequest>(request));
    return nullptr;
}
}  // namespace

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
    cls->addMethod("HTTPRequestQueueQueueDidFinishSelector:", [](NSObject& receiver, const Id& queue) -> Id {
        static_cast<KAFNetworkManager&>(receiver).HTTPRequestQueueQueueDidFinishSelector(as<::HTTPRequestQueue>(queue));
        return nullptr;
    });
}

void KAFNetworkManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    networkActivityIndicatorVisibleCounter_ = 0;
    Ref<KAFConfig> config = context->config();
    if (config->BOOLForKeyPath(kBeginNotificationsKeyPath)) {
        if (Ref<KReachability> reachability = mainHostReachability()) {
            generatingReachabilityNotifications_ = reachability->beginGeneratingReachabilityNotifications();
        }
    }
    if (config->BOOLForKeyPath(kRequireOnLaunchKeyPath)) checkMainHostIsReachable();
}

KAFNetworkManager::~KAFNetworkManager() {
    if (mainHostReachability_ && generatingReachabilityNotifications_) {
        mainHostReachability_->endGeneratingReachabilityNotifications();
    }
}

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

void KAFNetworkManager::showNetworkActivityIndicator() {
    if (networkActivityIndicatorVisibleCounter_++ == 0) {
        if (Ref<KAFContext> ctx = context()) UIApplicationSetNetworkActivityIndicatorVisible(ctx->sharedApplication(), true);
    }
}

void KAFNetworkManager::hideNetworkActivityIndicator() {
    if (networkActivityIndicatorVisibleCounter_ <= 0) {
        KLogicException::exceptionWithReason(ns("Cannot hide networkActivityIndicator, it is already hidden"), nullptr)
            .raise();
    }
    if (networkActivityIndicatorVisibleCounter_-- == 1) {
        if (Ref<KAFContext> ctx = context()) UIApplicationSetNetworkActivityIndicatorVisible(ctx->sharedApplication(), false);
    }
}

Ref<NSMutableDictionary> KAFNetworkManager::newHTTPRequestDefaultContextParameters() {
    Ref<KAFContext> ctx = context();
    if (!HTTPRequestDefaultContextParameters_ && ctx) {
        Ref<KAFConfig> config = ctx->config();
        Ref<KAFDevice> device = ctx->device();
        Ref<UIDevice> platformDevice = ctx->currentDevice();
        Ref<KAFView> view = ctx->view();
        CGRect screenBounds = view && view->mainScreen() ? view->mainScreen()->bounds() : CGRectZero;
        auto facts = NSMutableDictionary::dictionary();
        facts->setObjectForKey(device ? device->deviceUniqueIdentifier() : nullptr, "uniqueIdentifier");
        facts->setObjectForKey(device ? device->deviceAppUniqueIdentifier() : nullptr, "appUniqueIdentifier");
        facts->setObjectForKey(platformDevice->identifierForVendor()->UUIDString(), "uniqueIdentifierForVendor");
        facts->setObjectForKey(platformDevice->model(), "model");
        facts->setObjectForKey(platformDevice->systemName(), "systemName");
        facts->setObjectForKey(platformDevice->systemVersion(), "systemVersion");
        facts->setObjectForKey(ctx->currentLocale()->localeIdentifier(), "locale");
        facts->setObjectForKey(NSStringFromCGRect(screenBounds), "screenBounds");
        facts->setObjectForKey(ns(static_cast<int>(platformDevice->userInterfaceIdiom())), "userInterfaceIdiom");
        facts->setObjectForKey(ns(""), "currentTime");  // the time of each call, set below
        facts->setObjectForKey(NSString::stringWithFormat("%ld", static_cast<long>(NSTimeZone::defaultTimeZone()->secondsFromGMT())),
                               "timeZone");
        facts->setObjectForKey(ns(platformDevice->isMultitaskingSupported()), "multitaskingSupported");
        facts->setObjectForKey(ASIdentifierManager::sharedManager()->advertisingIdentifier()->UUIDString(),
                               "advertisingIdentifier");
        auto application = NSMutableDictionary::dictionary();
        application->setObjectForKey(config->objectForKeyPath(ns("KAF.application.identifier")), "ID");
        application->setObjectForKey(config->objectForKeyPath(ns("KAF.application.version")), "version");
        application->setObjectForKey(config->objectForKeyPath(ns("KAF.application.short_version")), "short_version");
        HTTPRequestDefaultContextParameters_ = NSMutableDictionary::dictionary();
        HTTPRequestDefaultContextParameters_->setObjectForKey(facts, "device");
        HTTPRequestDefaultContextParameters_->setObjectForKey(application, "application");
    }
    if (!HTTPRequestDefaultContextParameters_) return NSMutableDictionary::dictionary();
    // Every caller gets its own dictionaries at every level, and the time of its own request.
    Ref<NSMutableDictionary> parameters = copyDeepMutable(HTTPRequestDefaultContextParameters_);
    as<NSMutableDictionary>(parameters->objectForKey("device"))
        ->setObjectForKey(ISO8601DateFormatter::formatter()->stringFromDate(NSDate::date()), "currentTime");
    return parameters;
}

Ref<KReachability> KAFNetworkManager::mainHostReachability() {
    if (mainHostReachability_) return mainHostReachability_;
    Ref<KAFContext> ctx = context();
    if (!ctx || !ctx->config()->BOOLForKeyPath(kReachabilityEnabledKeyPath)) return nullptr;
    auto host = as<NSString>(ctx->config()->objectForKeyPath(kReachabilityHostKeyPath));
    mainHostReachability_ = KReachability::reachabilityWithHostName(host);
    if (mainHostReachability_) {
        mainHostReachability_->notificationCenter()->addObserver(
            self<KAFNetworkManager>(), &KAFNetworkManager::mainHostReachabilityReachabilityDidChange,
            KReachabilityReachabilityDidChangeNotification, mainHostReachability_);
    }
    return mainHostReachability_;
}

Ref<KAlertController> KAFNetworkManager::mainHostNotReachableAlertController() {
    if (!mainHostNotReachableAlertController_) {
        Ref<KAFContext> ctx = context();
        Id description = ctx ? ctx->config()->objectForKeyPath(kNotReachableAlertKeyPath) : nullptr;
        mainHostNotReachableAlertController_ = KDictionaryValueConverter::convertValueToValueOfType<KAlertController>(
            description, KDictionaryValueTypeKAlertController);
        if (mainHostNotReachableAlertController_) {
            mainHostNotReachableAlertController_->setPrefrerredStyle(KAlertControllerStyleAlert);
        }
    }
    return mainHostNotReachableAlertController_;
}

void KAFNetworkManager::mainHostReachabilityReachabilityDidChange(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "mainHostReachabilityReachabilityDidChange:");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    if (ctx->config()->BOOLForKeyPath(kRequireWhileRunningKeyPath)) checkMainHostIsReachable();
    auto userInfo = NSMutableDictionary::dictionary();
    userInfo->setObjectForKey(mainHostReachability_, "reachability");
    if (notification->userInfo()) userInfo->setObjectForKey(notification->userInfo(), "userInfo");
    ctx->notificationCenter()->postNotificationName(KAFNetworkManagerMainHostReachabilityDidChangeNotification, self(),
                                                    userInfo);
}

void KAFNetworkManager::checkMainHostIsReachable() {
    Ref<KReachability> reachability = mainHostReachability();
    if (!reachability) return;
    Ref<KAlertController> alert = mainHostNotReachableAlertController();
    if (!alert) return;
    if (reachability->currentReachabilityStatus() != 0) {
        if (alert->isVisible()) alert->dismiss(true);
        return;
    }
    // Shown once while it is visible, and only over a controller: at launch there may be none yet.
    if (alert->isVisible()) return;
    Ref<KAFContext> ctx = context();
    Ref<UIWindow> keyWindow = ctx ? ctx->sharedApplication()->keyWindow() : nullptr;
    Ref<UIViewController> parent = keyWindow ? keyWindow->rootViewController() : nullptr;
    if (!parent) return;
    alert->setParentViewController(parent);
    alert->present(true);
}

uint32_t KAFNetworkManager::localAddressForInterface(unsigned) {
    std::optional<std::vector<uint32_t>> addresses = NetworkInterfaceActiveIPv4Addresses();
    return addresses && !addresses->empty() ? addresses->front() : 0;
}

uint32_t KAFNetworkManager::publicAddressForInterface(unsigned interfaceIndex) {
    Ref<KNetworkPortMapper> mapper = KNetworkPortMapper::portMapper();
    mapper->setValueForOption(ns(false), KNetworkPortMapperShouldMapTCPOption);
    mapper->setValueForOption(ns(false), KNetworkPortMapperShouldMapUDPOption);
    mapper->setValueForOption(ns(0), KNetworkPortMapperPrivatePortOption);
    mapper->setValueForOption(ns(0), KNetworkPortMapperDesiredPublicPortOption);
    mapper->setValueForOption(ns(static_cast<long long>(interfaceIndex)), KNetworkPortMapperInterfaceIndexOption);
    uint32_t address = mapper->openAndWait() ? mapper->publicAddress() : 0;
    mapper->close();
    return address;
}

void KAFNetworkManager::logRequest(const SEL& selector, const Ref<HTTPRequest>& request) {
    KAFLogMethodCall(this, selector);
    KAFLogMessage(this, NSString::stringWithFormat("%p: %@", request.get(), request ? request->url() : nullptr),
                  NSArray::array(), ns(6));
}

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

void KAFNetworkManager::HTTPRequestQueueQueueDidFinishSelector(const Ref<::HTTPRequestQueue>& queue) {
    KAFLogMethodCall(this, "HTTPRequestQueueQueueDidFinishSelector:");
    KAFLogMessage(this, NSString::stringWithFormat("%@", queue), NSArray::array(), ns(6));
}
