// The network manager's view of the network: the main host's reachability and its alert, and the
// interface's local and public addresses.
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"

#include <optional>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Network/KNetworkPortMapper.h"
#include "Kestrel/Reachability/KReachability.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace {
// Checked on each call of mainHostReachability until an object has been made. Once it exists, the
// object is kept even if this setting is later turned off.
const Ref<NSString> kReachabilityEnabledKeyPath = ns("KAF.context.components.networkManager.reachability.mainHost.enabled");
// The host name is read once, when the reachability object is made.
const Ref<NSString> kReachabilityHostKeyPath = ns("KAF.context.components.networkManager.reachability.mainHost.name");
// When it is true, each reachability change re-runs checkMainHostIsReachable.
const Ref<NSString> kRequireWhileRunningKeyPath =
    ns("KAF.context.components.networkManager.reachability.mainHost.requireReachable.whileRunning");
// Holds the alert's description, which is cleaned before it is turned into a controller.
const Ref<NSString> kNotReachableAlertKeyPath =
    ns("KAF.context.components.networkManager.reachability.mainHost.notReachableAlertController");
}  // namespace

// The observer is registered on the reachability object's own centre, with that object as sender,
// so only its changes reach the handler. A nil answer is not cached, so each call rechecks the
// enabled flag.
Ref<KReachability> KAFNetworkManager::mainHostReachability() {
    if (mainHostReachability_) return mainHostReachability_;
    Ref<KAFContext> ctx = context();
    if (!ctx || !ctx->config()->BOOLForKeyPath(kReachabilityEnabledKeyPath)) return nullptr;
    auto host = as<NSString>(ctx->config()->settingForKeyPath(kReachabilityHostKeyPath));
    mainHostReachability_ = KReachability::reachabilityWithHostName(host);
    if (mainHostReachability_) {
        mainHostReachability_->notificationCenter()->addObserver(
            self<KAFNetworkManager>(), &KAFNetworkManager::mainHostReachabilityReachabilityDidChange,
            KReachabilityReachabilityDidChangeNotification, mainHostReachability_);
    }
    return mainHostReachability_;
}

// A missing or uncleanable description leaves the controller nil. Because nil is not cached, the
// next call tries again.
Ref<KAlertController> KAFNetworkManager::mainHostNotReachableAlertController() {
    if (!mainHostNotReachableAlertController_) {
        Ref<KAFContext> ctx = context();
        Id description = ctx ? ctx->config()->settingForKeyPath(kNotReachableAlertKeyPath) : nullptr;
        // The check-in's remote configuration may have written the description: it is used cleaned, as
        // every alert from outside is.
        Ref<NSDictionary> cleaned = KCleanedOutsideAlertDescription(description, ctx ? ctx->mainBundle() : nullptr);
        mainHostNotReachableAlertController_ = cleaned ? KDictionaryValueConverter::convertValueToValueOfType<KAlertController>(
                                                             cleaned, KDictionaryValueTypeKAlertController)
                                                       : nullptr;
        if (mainHostNotReachableAlertController_) {
            // The style is set to alert whatever the description asked for.
            mainHostNotReachableAlertController_->setPrefrerredStyle(KAlertControllerStyleAlert);
        }
    }
    return mainHostNotReachableAlertController_;
}

// Without a context the handler neither checks nor reposts. Otherwise the repost carries the
// reachability object and, only when present, the original notification's userInfo.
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

// Returns without doing anything when either the reachability object or the alert is missing. Any
// status other than 0 counts as reachable and dismisses a visible alert.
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
    // The alert is presented over the key window's root view controller.
    Ref<KAFContext> ctx = context();
    Ref<UIWindow> keyWindow = ctx ? ctx->sharedApplication()->keyWindow() : nullptr;
    Ref<UIViewController> parent = keyWindow ? keyWindow->rootViewController() : nullptr;
    // With no root controller the alert stays unshown until a later check.
    if (!parent) return;
    alert->setParentViewController(parent);
    alert->present(true);
}

// Answers the first active IPv4 address, or 0 when the lookup fails or finds none.
uint32_t KAFNetworkManager::localAddressForInterface(unsigned) {
    std::optional<std::vector<uint32_t>> addresses = NetworkInterfaceActiveIPv4Addresses();
    return addresses && !addresses->empty() ? addresses->front() : 0;
}

// Configures a mapping with TCP and UDP off and both ports at 0, only to learn the gateway's
// public address. The mapper is closed on both outcomes, after its address has been read.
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
