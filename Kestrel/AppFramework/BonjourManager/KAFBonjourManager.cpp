/*
 * Publishes one configured Bonjour service and runs service searches, reposting each find and
 * removal on the context's centre. initWithContext makes the first browser and the search set. It
 * then waits for a device login's end notification, or runs deviceLoginIsFinished at once when
 * there is none to wait for, and observes backgrounding and foregrounding on the default centre.
 * Each search is a [type, domain] array recorded in currentServiceSearches_ and paired with a
 * browser in searchBrowsers_ by browserForSearch. Backgrounding stops the browsers and the service
 * but keeps both records, so foregrounding replays every search and republishes; stop clears the
 * records.
 */
#include "Kestrel/AppFramework/BonjourManager/KAFBonjourManager.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/UIKit/UIApplication.h"

const Ref<NSString> KAFBonjourManagerDidFindServiceNotification =
    ns("KAFBonjourManagerDidFindServiceNotification");
const Ref<NSString> KAFBonjourManagerDidRemoveServiceNotification =
    ns("KAFBonjourManagerDidRemoveServiceNotification");

K_DEFINE_CLASS(KAFBonjourManager)

namespace {
// Key path inside this component's own setting group; the constants below are computed once,
// during static initialization.
Ref<NSString> setting(std::string_view key) {
    return KAFBonjourManager::settingKeyPath(KAFBonjourManager::componentName(), key);
}

const Ref<NSString> kIncludesPeerToPeer = setting("search.includesPeerToPeer");
const Ref<NSString> kPublishEnabled = setting("publish.enabled");
const Ref<NSString> kPublishDomain = setting("publish.domain");
const Ref<NSString> kPublishType = setting("publish.type");
const Ref<NSString> kPublishName = setting("publish.name");
const Ref<NSString> kPublishPort = setting("publish.port");
const Ref<NSString> kPublishOptions = setting("publish.options");
}  // namespace

void KAFBonjourManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    KAFLogMethodCall(this, "initWithContext:");
    auto me = self<KAFBonjourManager>();
    // This browser takes the first search, and later browsers copy its peer-to-peer flag.
    netServiceBrowser_ = NSNetServiceBrowser::browser();
    netServiceBrowser_->setDelegate(me);
    currentServiceSearches_ = NSMutableSet::set();

    // The observer listens only to that login's end notification. Without a login to wait for, the
    // finish runs immediately, which may publish during initialization and before the application
    // observers exist.
    if (Ref<KAFContextComponent> deviceLogin = KAFDeviceLoginToWaitFor(context, this)) {
        context->notificationCenter()->addObserver(me, &KAFBonjourManager::deviceLoginDidEnd,
                                                   KAFDeviceLoginDidEndNotification, deviceLogin);
    } else {
        deviceLoginIsFinished();
    }
    const Ref<NSNotificationCenter>& center = NSNotificationCenter::defaultCenter();
    Ref<UIApplication> application = context->sharedApplication();
    center->addObserver(me, &KAFBonjourManager::applicationDidEnterBackground,
                        UIApplicationDidEnterBackgroundNotification, application);
    center->addObserver(me, &KAFBonjourManager::applicationWillEnterForeground,
                        UIApplicationWillEnterForegroundNotification, application);
}

KAFBonjourManager::~KAFBonjourManager() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // When the context is already gone, its centre is not touched here.
    if (auto ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

bool KAFBonjourManager::searchIncludesPeerToPeer() const {
    return netServiceBrowser_->includesPeerToPeer();
}

void KAFBonjourManager::setSearchIncludesPeerToPeer(bool includes) {
    // Every paired browser is updated too, and later browsers copy the flag from
    // netServiceBrowser_, so all searches agree.
    netServiceBrowser_->setIncludesPeerToPeer(includes);
    for (const auto& [search, browser] : searchBrowsers_) browser->setIncludesPeerToPeer(includes);
}

Ref<NSNetServiceBrowser> KAFBonjourManager::browserForSearch(const Ref<NSArray>& search) {
    // A linear scan by value equality; a recorded search finds its existing browser, as on each
    // foreground replay.
    for (const auto& [recorded, browser] : searchBrowsers_) {
        if (recorded->isEqual(search)) return browser;
    }
    Ref<NSNetServiceBrowser> browser = netServiceBrowser_;
    // Example: search A gets netServiceBrowser_ and search B gets a new browser. After stop()
    // empties the pairs, the next search reuses netServiceBrowser_ again.
    if (!searchBrowsers_.empty()) {
        browser = NSNetServiceBrowser::browser();
        browser->setDelegate(self<KAFBonjourManager>());
        browser->setIncludesPeerToPeer(netServiceBrowser_->includesPeerToPeer());
    }
    searchBrowsers_.emplace_back(search, browser);
    return browser;
}

void KAFBonjourManager::searchForServicesOfTypeInDomain(const Ref<NSString>& type,
                                                        const Ref<NSString>& domain) {
    KAFLogMethodCall(this, "searchForServicesOfType:inDomain:");
    KAFLogMessage(this, NSLogDescription(type), NSArray::array(), ns(6));
    KAFLogMessage(this, NSLogDescription(domain), NSArray::array(), ns(6));
    // A nil type or domain is stored as "" so the array can hold it and compare equal; this call
    // passes the original nil, but a foreground replay passes the stored "".
    Ref<NSArray> search = nsarray({type ? type : ns(""), domain ? domain : ns("")});
    // The set compares arrays by value, so a repeated type and domain starts nothing new.
    if (currentServiceSearches_->containsObject(search)) return;
    currentServiceSearches_->addObject(search);
    browserForSearch(search)->searchForServicesOfTypeInDomain(type, domain);
}

void KAFBonjourManager::stop() {
    KAFLogMethodCall(this, "stop");
    currentServiceSearches_->removeAllObjects();
    std::vector<std::pair<Ref<NSArray>, Ref<NSNetServiceBrowser>>> browsers;
    // Swapping first leaves searchBrowsers_ empty while the browsers stop, so a failure callback
    // raised then finds no pair to log. The published service keeps running.
    browsers.swap(searchBrowsers_);
    netServiceBrowser_->stop();
    for (const auto& [search, browser] : browsers) browser->stop();
}

void KAFBonjourManager::deviceLoginIsFinished() {
    KAFLogMethodCall(this, "deviceLoginIsFinished");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Ref<KAFConfig> config = ctx->config();
    // Without the key, the browsers keep their current peer-to-peer setting.
    if (config->hasObjectForKeyPath(kIncludesPeerToPeer)) {
        setSearchIncludesPeerToPeer(config->BOOLForKeyPath(kIncludesPeerToPeer));
    }
    if (!config->BOOLForKeyPath(kPublishEnabled)) return;
    // The service is built once; later calls publish it again with its first domain, type, name
    // and port, even if the configuration has changed.
    if (!netService_) {
        netService_ = NSNetService::serviceWithDomainTypeNamePort(
            as<NSString>(config->settingForKeyPath(kPublishDomain)),
            as<NSString>(config->settingForKeyPath(kPublishType)),
            as<NSString>(config->settingForKeyPath(kPublishName)), config->intForKeyPath(kPublishPort));
        netService_->setDelegate(self<KAFBonjourManager>());
    }
    publishNetService();
}

void KAFBonjourManager::publishNetService() {
    KAFLogMethodCall(this, "publishNetService");
    Ref<KAFContext> ctx = context();
    if (!ctx || !netService_) return;
    auto options = as<NSNumber>(ctx->config()->NSNumberForKeyPath(kPublishOptions));
    // A missing or non-number option value publishes with options 0.
    netService_->publishWithOptions(options ? options->unsignedIntegerValue() : 0);
}

void KAFBonjourManager::applicationDidEnterBackground(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "applicationDidEnterBackground:");
    // Only stops: the recorded searches and their browsers are kept for the foreground replay.
    netServiceBrowser_->stop();
    for (const auto& [search, browser] : searchBrowsers_) browser->stop();
    if (netService_) netService_->stop();
}

void KAFBonjourManager::applicationWillEnterForeground(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "applicationWillEnterForeground:");
    Ref<NSSet> searches = currentServiceSearches_;
    for (const Id& entry : *searches) {
        auto search = as<NSArray>(entry);
        // Index 0 is the type and index 1 the domain, as the array was built in
        // searchForServicesOfTypeInDomain.
        browserForSearch(search)->searchForServicesOfTypeInDomain(as<NSString>(search->objectAtIndex(0)),
                                                                  as<NSString>(search->objectAtIndex(1)));
    }
    // Republishes only a service made earlier, which needed publish.enabled when the login
    // finished.
    if (netService_) publishNetService();
}

void KAFBonjourManager::deviceLoginDidEnd(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "deviceLoginDidEnd:");
    if (Ref<KAFContext> ctx = context()) {
        // Removes just this name from any sender, so the finish runs once even if the login posts
        // again.
        ctx->notificationCenter()->removeObserver(this, KAFDeviceLoginDidEndNotification,
                                                  static_cast<const NSObject*>(nullptr));
    }
    deviceLoginIsFinished();
}

void KAFBonjourManager::logService(const char* selector, const Ref<NSNetService>& service) {
    KAFLogMethodCall(this, selector);
    KAFLogMessage(this, NSLogDescription(service), NSArray::array(), ns(6));
}

void KAFBonjourManager::postService(const Ref<NSString>& name, const Ref<NSNetService>& service,
                                    bool moreComing) {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    ctx->notificationCenter()->postNotificationName(
        name, self(), nsdict({{"aNetService", service}, {"moreComing", moreComing}}));
}

void KAFBonjourManager::netServiceBrowserDidNotSearch(const Ref<NSNetServiceBrowser>& browser,
                                                      const Ref<NSDictionary>& errorDict) {
    // The search stays recorded and is asked for again at the next return to the foreground.
    for (const auto& [search, searching] : searchBrowsers_) {
        // Browsers are compared by identity, so a browser dropped by stop() logs nothing.
        if (searching != browser) continue;
        KAFLogMessage(this, NSString::stringWithFormat("The search for %@ failed: %@", NSLogDescription(search), NSLogDescription(errorDict)),
                      nsarray({"search"}), ns(4));
    }
}

void KAFBonjourManager::netServiceBrowserDidFindServiceMoreComing(const Ref<NSNetServiceBrowser>&,
                                                                  const Ref<NSNetService>& service,
                                                                  bool moreComing) {
    logService("netServiceBrowser:didFindService:moreComing:", service);
    // The posted userInfo does not say which search or browser found the service.
    postService(KAFBonjourManagerDidFindServiceNotification, service, moreComing);
}

void KAFBonjourManager::netServiceBrowserDidRemoveServiceMoreComing(const Ref<NSNetServiceBrowser>&,
                                                                    const Ref<NSNetService>& service,
                                                                    bool moreComing) {
    logService("netServiceBrowser:didRemoveService:moreComing:", service);
    postService(KAFBonjourManagerDidRemoveServiceNotification, service, moreComing);
}

void KAFBonjourManager::netServiceWillPublish(const Ref<NSNetService>& service) {
    logService("netServiceWillPublish:", service);
}

void KAFBonjourManager::netServiceDidPublish(const Ref<NSNetService>& service) {
    logService("netServiceDidPublish:", service);
}

// Only logged: a refused publish is tried again only when the application next returns to the
// foreground.
void KAFBonjourManager::netServiceDidNotPublish(const Ref<NSNetService>& service, const Ref<NSDictionary>&) {
    logService("netService:didNotPublish:", service);
}

void KAFBonjourManager::netServiceDidStop(const Ref<NSNetService>& service) {
    logService("netServiceDidStop:", service);
}
