#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"

#include <string>
#include <vector>

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Device/KAFDevice.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/View/AlertController/KAlertAction.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(KAFPushNotificationsManager)

namespace {
Ref<NSString> setting(const char* key) {
    return ns(std::string("KAF.context.components.pushNotificationsManager.") + key);
}
const Ref<NSString> kRegisterEnabled = setting("register.enabled");
const Ref<NSString> kTransmitToken = setting("register.transmitToken");
const Ref<NSString> kTransmitTokenIfUnchanged = setting("register.transmitTokenIfUnchanged");
const Ref<NSString> kCacheTokenEnabled = setting("register.cacheToken.enabled");
const Ref<NSString> kCacheTokenKey = setting("register.cacheToken.key");
const Ref<NSString> kServerEnabled = setting("register.transmitTokenToServer.enabled");
const Ref<NSString> kServerHost = setting("register.transmitTokenToServer.host");
const Ref<NSString> kServerPath = setting("register.transmitTokenToServer.path");
const Ref<NSString> kCompanyReverseDNS = setting("register.companyReverseDNS");
const Ref<NSString> kDeveloperID = setting("register.developerID");
const Ref<NSString> kServiceEnabled = setting("register.transmitTokenToUA.enabled");
const Ref<NSString> kServiceURL = setting("register.transmitTokenToUA.URL");
const Ref<NSString> kServiceKey = setting("register.transmitTokenToUA.applicationKey");
const Ref<NSString> kServiceSecret = setting("register.transmitTokenToUA.applicationSecret");
const Ref<NSString> kErrorEnabled = setting("register.transmitRegisterErrorToServer.enabled");
const Ref<NSString> kErrorHost = setting("register.transmitRegisterErrorToServer.host");
const Ref<NSString> kErrorPath = setting("register.transmitRegisterErrorToServer.path");
const Ref<NSString> kWhenRunning = setting("receive.whenRunning.enabled");
const Ref<NSString> kWhenNotRunning = setting("receive.whenNotRunning.enabled");
const Ref<NSString> kCancelAllOnLaunch = setting("localNotifications.cancelAllOnLaunch");
const Ref<NSString> kAutoScheduleEnabled = setting("localNotifications.autoSchedule.enabled");
const Ref<NSString> kAutoScheduleNotifications = setting("localNotifications.autoSchedule.notifications");
const Ref<NSString> kApplicationName = ns("KAF.application.name");
const Ref<NSString> kApplicationIdentifier = ns("KAF.application.identifier");
const Ref<NSString> kApplicationVersion = ns("KAF.application.version");

// Badge, sound and alert.
constexpr NSUInteger kRemoteNotificationTypes = 7;
// How deep a payload's alert may nest further alerts in its buttons.
constexpr int kMaximumAlertNesting = 8;

// A value of the configuration that may be absent: nil then.
Id optional(const Ref<KAFConfig>& config, const Ref<NSString>& keyPath) {
    return config->hasObjectForKeyPath(keyPath) ? config->objectForKeyPath(keyPath) : nullptr;
}

// A payload's flag or number, as the platform reads a number or a numeric text.
bool flag(const Id& value) {
    if (auto number = as<NSNumber>(value)) return number->boolValue();
    if (auto text = as<NSString>(value)) return text->boolValue();
    return false;
}
NSInteger integer(const Id& value) {
    if (auto number = as<NSNumber>(value)) return number->integerValue();
    if (auto text = as<NSString>(value)) return text->integerValue();
    return 0;
}

Ref<NSString> hexadecimal(const Ref<NSData>& data) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (NSUInteger i = 0; data && i < data->length(); ++i) {
        text.push_back(digits[data->bytes()[i] >> 4]);
        text.push_back(digits[data->bytes()[i] & 15]);
    }
    return ns(text);
}

Ref<NSString> completionText(const Ref<HTTPRequest>& request) {
    return NSString::stringWithFormat(
        "%p: Finished\n\t-URL: %@\n\t-Status: %d\n\t-Compressed: %d\n\t-Cached: %d\n\t-Headers:\n\t\t-Request: %@\n\t\t"
        "-Response: %@\n\tResponse: %@",
        request.get(), request->url(), request->responseStatusCode(), static_cast<int>(request->isResponseCompressed()),
        static_cast<int>(request->didUseCachedResponse()), request->requestHeaders(), request->responseHeaders(),
        request->error() ? request->error()->localizedDescription() : request->responseString());
}

bool succeeded(const Ref<HTTPRequest>& request) {
    return !request->error() && request->responseStatusCode() >= 200 && request->responseStatusCode() < 300;
}
}  // namespace

void KAFPushNotificationsManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    receivedPushNotifications_ = NSMutableArray::array();
    auto me = self<KAFPushNotificationsManager>();
    Ref<KAFContextComponent> deviceLogin = context->deviceLogin<KAFContextComponent>();
    if (!deviceLogin || KAFDeviceLoginHasEnded(deviceLogin)) {
        checkCancelAllLocalNotifications();
        checkRegisterForRemoteNotifications();
    } else {
        context->notificationCenter()->addObserver(me, &KAFPushNotificationsManager::deviceLoginDidEnd,
                                                   KAFDeviceLoginDidEndNotification, deviceLogin);
    }
    Ref<NSNotificationCenter> center = context->notificationCenter();
    Ref<KAFAppLifecycle> lifecycle = context->appLifecycle();
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidRegisterUserNotificationSettings,
                        KAFAppLifecycleApplicationDidRegisterUserNotificationSettingsNotification, lifecycle);
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidRegisterForRemoteNotificationsWithDeviceToken,
                        KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification, lifecycle);
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidFailToRegisterForRemoteNotificationsWithError,
                        KAFAppLifecycleApplicationDidFailToRegisterForRemoteNotificationsWithErrorNotification, lifecycle);
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidReceiveRemoteNotification,
                        KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification, lifecycle);
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidReceiveLocalNotification,
                        KAFAppLifecycleApplicationDidReceiveLocalNotificationNotification, lifecycle);
    NSNotificationCenter::defaultCenter()->addObserver(me, &KAFPushNotificationsManager::applicationDidFinishLaunching,
                                                       UIApplicationDidFinishLaunchingNotification, nullptr);
}

KAFPushNotificationsManager::~KAFPushNotificationsManager() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

// ---------------------------------------------------------------------------------------------------
// Registration and local notifications.

void KAFPushNotificationsManager::checkRegisterForRemoteNotifications() {
    KAFLogMethodCall(this, "checkRegisterForRemoteNotifications");
    Ref<KAFContext> ctx = context();
    if (!ctx || !ctx->config()->BOOLForKeyPath(kRegisterEnabled)) return;
    // The platform registers by notification types (it has no separate user-notification settings), so the
    // configured local notifications are scheduled at once.
    ctx->sharedApplication()->registerForRemoteNotificationTypes(kRemoteNotificationTypes);
    checkAutoScheduleLocalNotifications();
}

void KAFPushNotificationsManager::deviceLoginDidEnd(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "deviceLoginDidEnd:");
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->removeObserver(this, KAFDeviceLoginDidEndNotification, nullptr);
    checkCancelAllLocalNotifications();
    checkRegisterForRemoteNotifications();
}

void KAFPushNotificationsManager::applicationDidRegisterUserNotificationSettings(const Ref<NSNotification>&) {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    if (ctx->config()->BOOLForKeyPath(kRegisterEnabled)) {
        ctx->sharedApplication()->registerForRemoteNotificationTypes(kRemoteNotificationTypes);
    }
    checkAutoScheduleLocalNotifications();
}

void KAFPushNotificationsManager::checkCancelAllLocalNotifications() {
    KAFLogMethodCall(this, "checkCancelAllLocalNotifications");
    Ref<KAFContext> ctx = context();
    if (ctx && ctx->config()->BOOLForKeyPath(kCancelAllOnLaunch)) ctx->sharedApplication()->cancelAllLocalNotifications();
}

void KAFPushNotificationsManager::checkAutoScheduleLocalNotifications() {
    KAFLogMethodCall(this, "checkAutoScheduleLocalNotifications");
    Ref<KAFContext> ctx = context();
    if (!ctx || !ctx->config()->BOOLForKeyPath(kAutoScheduleEnabled)) return;
    Ref<NSArray> descriptions = ctx->config()->NSArrayForKeyPath(kAutoScheduleNotifications);
    for (NSUInteger i = 0; descriptions && i < descriptions->count(); ++i) {
        Ref<UILocalNotification> notification = KDictionaryValueConverter::convertValueToValueOfType<UILocalNotification>(
            descriptions->objectAtIndex(i), KDictionaryValueTypeUILocalNotification);
        if (notification) {
            ctx->sharedApplication()->scheduleLocalNotification(notification);
        } else {
            KAFLogMessage(this, NSString::stringWithFormat("Local notification %lu is not a description of one",
                                                           static_cast<unsigned long>(i)),
                          NSArray::array(), ns(3));
        }
    }
}

void KAFPushNotificationsManager::applicationDidReceiveLocalNotification(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidReceiveLocalNotification:");
    Id local = notification && notification->userInfo() ? notification->userInfo()->objectForKey("notification") : nullptr;
    KAFLogMessage(this, NSString::stringWithFormat("%@", local), NSArray::array(), ns(6));
}

// ---------------------------------------------------------------------------------------------------
// Token and error reports.

Ref<NSMutableDictionary> KAFPushNotificationsManager::reportParameters() {
    Ref<KAFContext> ctx = context();
    Ref<KAFNetworkManager> network = ctx ? ctx->networkManager() : nullptr;
    // Each call of the network manager answers dictionaries of its own: what is added here reaches no
    // other request.
    Ref<NSMutableDictionary> parameters =
        network ? network->newHTTPRequestDefaultContextParameters() : NSMutableDictionary::dictionary();
    auto application = as<NSMutableDictionary>(parameters->objectForKey("application"));
    if (!application) {
        application = NSMutableDictionary::dictionary();
        parameters->setObjectForKey(application, "application");
    }
    if (!ctx) return parameters;
    if (Id company = optional(ctx->config(), kCompanyReverseDNS)) application->setObjectForKey(company, "companyReverseDNS");
    if (Id developer = optional(ctx->config(), kDeveloperID)) application->setObjectForKey(developer, "developerID");
    return parameters;
}

void KAFPushNotificationsManager::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidRegisterForRemoteNotificationsWithDeviceToken:");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Ref<KAFConfig> config = ctx->config();
    auto data = as<NSData>(notification && notification->userInfo() ? notification->userInfo()->objectForKey("deviceToken")
                                                                     : nullptr);
    Ref<NSString> token = hexadecimal(data);
    KAFLogMessage(this, token, NSArray::array(), ns(6));
    Ref<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
    auto cacheKey = as<NSString>(optional(config, kCacheTokenKey));
    if (config->BOOLForKeyPath(kTransmitToken)) {
        KAFLogMessage(this, ns("Transmitting token..."), NSArray::array(), ns(6));
        auto cached = cacheKey ? as<NSString>(defaults->objectForKey(cacheKey)) : nullptr;
        if (!config->BOOLForKeyPath(kTransmitTokenIfUnchanged) && cached && cached->isEqualToString(token)) {
            KAFLogMessage(this, ns("Token unchanged, will not transmit"), NSArray::array(), ns(6));
        } else {
            transmitToken(token);
        }
    }
    if (config->BOOLForKeyPath(kCacheTokenEnabled) && cacheKey) defaults->setObjectForKey(token, cacheKey);
}

void KAFPushNotificationsManager::transmitToken(const Ref<NSString>& token) {
    Ref<KAFContext> ctx = context();
    Ref<KAFConfig> config = ctx->config();
    // Everything the reports need is read here, on the main thread; the queue only sends and logs.
    Ref<HTTPRequest> serverReport;
    if (config->BOOLForKeyPath(kServerEnabled)) {
        KAFLogMessage(this, ns("Transmitting to server..."), NSArray::array(), ns(6));
        Ref<NSMutableDictionary> parameters = reportParameters();
        auto device = as<NSMutableDictionary>(parameters->objectForKey("device"));
        if (!device) {
            device = NSMutableDictionary::dictionary();
            parameters->setObjectForKey(device, "device");
        }
        device->setObjectForKey(token, "token");
        Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithFormat(
            "http://%@/%@?%@", optional(config, kServerHost), optional(config, kServerPath), HTTPQueryString(parameters)));
        if (url) {
            serverReport = HTTPRequest::requestWithURL(url);
            serverReport->setRequestMethod(ns("POST"));
        } else {
            KAFLogMessage(this, ns("The token report's URL cannot be made"), NSArray::array(), ns(3));
        }
    }
    Ref<HTTPRequest> registration;
    Ref<NSString> payloadText;
    if (config->BOOLForKeyPath(kServiceEnabled)) {
        KAFLogMessage(this, ns("Transmitting to UA..."), NSArray::array(), ns(6));
        auto base = as<NSString>(optional(config, kServiceURL));
        Ref<NSURL> url = base ? NSURL::URLWithString(NSString::stringWithFormat("%@/api/device_tokens/%@/", base,
                                                                                token->uppercaseString()))
                              : nullptr;
        if (url) {
            registration = HTTPRequest::requestWithURL(url);
            // The application's key and secret are the request's credentials, presented at once.
            registration->setUsername(as<NSString>(optional(config, kServiceKey)));
            registration->setPassword(as<NSString>(optional(config, kServiceSecret)));
            registration->setAuthenticationScheme(ns("Basic"));
            registration->setShouldPresentCredentialsBeforeChallenge(true);
            registration->setRequestMethod(ns("PUT"));
            registration->addRequestHeader(ns("Content-Type"), ns("application/json"));
            auto tags = NSMutableArray::array();
            Ref<UIDevice> device = ctx->currentDevice();
            tags->addObject(NSString::stringWithFormat("appBundleID_%@", optional(config, kApplicationIdentifier)));
            tags->addObject(NSString::stringWithFormat("appVersion_%@", optional(config, kApplicationVersion)));
            tags->addObject(NSString::stringWithFormat("systemName_%@", device->systemName()));
            tags->addObject(NSString::stringWithFormat("systemVersion_%@", device->systemVersion()));
            tags->addObject(NSString::stringWithFormat("locale_%@", ctx->currentLocale()->localeIdentifier()));
            if (Id company = optional(config, kCompanyReverseDNS)) tags->addObject(company);
            if (Id developer = optional(config, kDeveloperID)) tags->addObject(developer);
            auto body = NSMutableDictionary::dictionary();
            Ref<KAFDevice> identity = ctx->device();
            try {
                if (Ref<NSString> alias = identity ? identity->deviceUniqueIdentifier() : nullptr) {
                    body->setObjectForKey(alias, "alias");
                }
            } catch (const NSException& exception) {
                // A device without a network interface has no identifier: the registration goes without alias.
                KAFLogMessage(this, NSString::stringWithFormat("No device identifier: %s", exception.what()), NSArray::array(),
                              ns(3));
            }
            body->setObjectForKey(tags, "tags");
            Ref<NSData> json = NSJSONSerialization::dataWithJSONObject(body);
            if (json) {
                registration->appendPostData(json);
                payloadText = NSString::stringWithData(json, NSUTF8StringEncoding);
            }
        } else {
            KAFLogMessage(this, ns("The push service's URL is not set"), NSArray::array(), ns(3));
        }
    }
    if (!serverReport && !registration) return;
    Weak<KAFPushNotificationsManager> weak = weakSelf<KAFPushNotificationsManager>();
    bool cacheEnabled = config->BOOLForKeyPath(kCacheTokenEnabled);
    auto cacheKey = as<NSString>(optional(config, kCacheTokenKey));
    auto log = [weak](const Ref<NSString>& text) {
        NSRunLoop::mainRunLoop()->performBlock([weak, text] {
            if (auto me = weak.lock()) KAFLogMessage(me.get(), text, NSArray::array(), ns(6));
        });
    };
    ctx->backgroundSerialDispatchQueue()->async([weak, log, serverReport, registration, payloadText, token, cacheEnabled,
                                                 cacheKey] {
        for (const Ref<HTTPRequest>& request : {serverReport, registration}) {
            if (!request) continue;
            if (request == registration && payloadText) log(NSString::stringWithFormat("\tPayload: %@", payloadText));
            log(NSString::stringWithFormat("%p: %@", request.get(), request->url()));
            request->startSynchronous();
            log(completionText(request));
            if (request == serverReport && !succeeded(request) && cacheEnabled && cacheKey) {
                // The server did not take the token: the next registration reports it again.
                NSRunLoop::mainRunLoop()->performBlock([weak, token, cacheKey] {
                    if (!weak.lock()) return;
                    Ref<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
                    auto cached = as<NSString>(defaults->objectForKey(cacheKey));
                    if (cached && cached->isEqualToString(token)) defaults->removeObjectForKey(cacheKey);
                });
            }
        }
    });
}

void KAFPushNotificationsManager::applicationDidFailToRegisterForRemoteNotificationsWithError(
    const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidFailToRegisterForRemoteNotificationsWithError:");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    auto error = as<NSError>(notification && notification->userInfo() ? notification->userInfo()->objectForKey("error")
                                                                       : nullptr);
    KAFLogMessage(this, NSString::stringWithFormat("%@", error), NSArray::array(), ns(6));
    Ref<KAFConfig> config = ctx->config();
    if (!config->BOOLForKeyPath(kErrorEnabled)) return;
    Ref<NSMutableDictionary> parameters = reportParameters();
    if (error) {
        parameters->setObjectForKey(nsdict({{"domain", error->domain() ? Id(error->domain()) : Id(ns(""))},
                                            {"code", ns(static_cast<long long>(error->code()))},
                                            {"localizedDescription", error->localizedDescription()}}),
                                    "error");
    }
    Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithFormat("http://%@/%@?%@", optional(config, kErrorHost),
                                                                     optional(config, kErrorPath), HTTPQueryString(parameters)));
    Ref<KAFNetworkManager> network = ctx->networkManager();
    if (!url || !network) {
        KAFLogMessage(this, ns("The registration error cannot be reported: no URL or no network manager"), NSArray::array(),
                      ns(3));
        return;
    }
    auto request = HTTPRequest::requestWithURL(url);
    request->setRequestMethod(ns("POST"));
    Ref<HTTPRequestQueue> queue = network->HTTPRequestQueue();
    queue->addOperation(request);
    if (!queue->isStarted()) queue->go();
}

// ---------------------------------------------------------------------------------------------------
// Remote notifications.

void KAFPushNotificationsManager::applicationDidReceiveRemoteNotification(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidReceiveRemoteNotification:");
    Ref<KAFContext> ctx = context();
    if (!ctx || !ctx->config()->BOOLForKeyPath(kWhenRunning)) return;
    auto payload = as<NSDictionary>(notification && notification->userInfo() ? notification->userInfo()->objectForKey("userInfo")
                                                                             : nullptr);
    if (!payload) return;
    receivedPushNotifications_->addObject(payload);
    auto aps = as<NSDictionary>(payload->objectForKey("aps"));
    if (flag(payload->objectForKey("a")) && aps) {
        if (auto sound = as<NSString>(aps->objectForKey("sound"))) playSound(sound);
    }
    Id alert = aps ? aps->objectForKey("alert") : nullptr;
    if (!flag(payload->objectForKey("b")) || !alert) return takeActionForPushNotification(payload);

    Ref<NSString> message;
    bool showView = false;
    if (auto text = as<NSString>(alert)) {
        message = text;
        showView = true;
    } else if (auto dictionary = as<NSDictionary>(alert)) {
        message = as<NSString>(dictionary->objectForKey("body"));
        showView = flag(dictionary->objectForKey("show-view"));
    }
    simulatePushNotificationAlertController_ = nullptr;
    auto title = as<NSString>(optional(ctx->config(), kApplicationName));
    Ref<KAlertController> controller = KAlertController::alertControllerWithTitle(title, message, KAlertControllerStyleAlert);
    Weak<KAFPushNotificationsManager> weak = weakSelf<KAFPushNotificationsManager>();
    controller->addAction(KAlertAction::actionWithTitle(ns("Close"), KAlertActionStyleCancel, [weak](const Ref<KAlertAction>&) {
        if (auto me = weak.lock()) me->applicationDidReceiveRemoteNotificationAndUserTouchedCloseButton();
    }));
    if (showView) {
        controller->addAction(KAlertAction::actionWithTitle(ns("View"), KAlertActionStyleDefault, [weak](const Ref<KAlertAction>&) {
            if (auto me = weak.lock()) me->applicationDidReceiveRemoteNotificationAndUserTouchedViewButton();
        }));
    }
    simulatePushNotificationAlertController_ = controller;
    alertPayload_ = payload;
    presentAlert(controller);
}

void KAFPushNotificationsManager::applicationDidFinishLaunching(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidFinishLaunching:");
    Ref<KAFContext> ctx = context();
    Ref<NSDictionary> options = notification ? notification->userInfo() : nullptr;
    auto payload = options ? as<NSDictionary>(options->objectForKey(UIApplicationLaunchOptionsRemoteNotificationKey)) : nullptr;
    if (!ctx || !payload || !ctx->config()->BOOLForKeyPath(kWhenNotRunning)) return;
    receivedPushNotifications_->addObject(payload);
    takeActionForPushNotification(payload);
}

void KAFPushNotificationsManager::applicationDidReceiveRemoteNotificationAndUserTouchedViewButton() {
    KAFLogMethodCall(this, "applicationDidReceiveRemoteNotificationAndUserTouchedViewButton");
    if (Ref<NSDictionary> payload = alertPayload_) takeActionForPushNotification(payload);
}

void KAFPushNotificationsManager::applicationDidReceiveRemoteNotificationAndUserTouchedCloseButton() {
    KAFLogMethodCall(this, "applicationDidReceiveRemoteNotificationAndUserTouchedCloseButton");
}

void KAFPushNotificationsManager::playSound(const Ref<NSString>& soundName) {
    std::string text = soundName->utf8();
    size_t dot = text.find('.');
    std::string name = text.substr(0, dot);
    std::string type = "aiff";
    if (dot != std::string::npos) {
        size_t second = text.find('.', dot + 1);
        type = text.substr(dot + 1, second == std::string::npos ? std::string::npos : second - dot - 1);
    }
    // A payload names a resource of the package, never a path.
    if (name.empty() || name.find('/') != std::string::npos || type.find('/') != std::string::npos) return;
    Ref<KAFContext> ctx = context();
    Ref<NSString> path = ctx ? ctx->mainBundle()->pathForResourceOfType(ns(name), ns(type)) : nullptr;
    if (!path) return;
    try {
        Ref<AVAudioPlayer> player = AVAudioPlayer::playerWithContentsOfURL(NSURL::fileURLWithPath(path));
        if (player && player->play()) soundPlayer_ = player;
    } catch (...) {
        // A sound that cannot play is left out.
    }
}

// ---------------------------------------------------------------------------------------------------
// Actions.

bool KAFPushNotificationsManager::isPermittedPayloadURL(const Ref<NSURL>& url) const {
    Ref<NSString> scheme = url ? url->scheme() : nullptr;
    if (!scheme) return false;
    scheme = scheme->lowercaseString();
    if (scheme->isEqualToString("http") || scheme->isEqualToString("https")) return true;
    Ref<KAFContext> ctx = context();
    Ref<NSBundle> bundle = ctx ? ctx->mainBundle() : NSBundle::mainBundle();
    auto types = bundle ? as<NSArray>(bundle->objectForInfoDictionaryKey(ns("CFBundleURLTypes"))) : nullptr;
    for (NSUInteger i = 0; types && i < types->count(); ++i) {
        auto type = as<NSDictionary>(types->objectAtIndex(i));
        auto schemes = type ? as<NSArray>(type->objectForKey("CFBundleURLSchemes")) : nullptr;
        for (NSUInteger j = 0; schemes && j < schemes->count(); ++j) {
            auto own = as<NSString>(schemes->objectAtIndex(j));
            if (own && own->lowercaseString()->isEqualToString(scheme)) return true;
        }
    }
    return false;
}

void KAFPushNotificationsManager::takeActionForPushNotification(const Ref<NSDictionary>& payload) {
    KAFLogMethodCall(this, "takeActionForPushNotification:");
    Ref<KAFContext> ctx = context();
    if (!ctx || !payload) return;
    Id data = payload->objectForKey("d");
    switch (integer(payload->objectForKey("c"))) {
        case 3:
            quitApplication(ctx->sharedApplication(), true);
            break;
        case 2:
            showActionAlert(data);
            break;
        case 1: {
            auto text = as<NSString>(data);
            Ref<NSURL> url = text ? NSURL::URLWithString(text) : nullptr;
            if (url && isPermittedPayloadURL(url) && ctx->sharedApplication()->canOpenURL(url)) {
                openURLQuitApplication(ctx->sharedApplication(), url, true);
            } else {
                KAFLogMessage(this, NSString::stringWithFormat("The notification's URL is not opened: %@", data),
                              NSArray::array(), ns(4));
            }
            break;
        }
        default:
            break;
    }
}

namespace {
// A copy of an alert description from a payload in which no button raises and every URL that a button
// opens is one that payloads may open.
Id safeAlertDescription(const Id& description, const KAFPushNotificationsManager& manager, int depth) {
    auto dictionary = as<NSDictionary>(description);
    if (!dictionary || depth > kMaximumAlertNesting) return nullptr;
    auto safe = NSMutableDictionary::dictionaryWithDictionary(dictionary);
    auto buttons = as<NSArray>(dictionary->objectForKey("buttons"));
    if (!buttons) return safe;
    auto safeButtons = NSMutableArray::array();
    for (NSUInteger i = 0; i < buttons->count(); ++i) {
        auto button = as<NSDictionary>(buttons->objectAtIndex(i));
        if (!button) continue;
        auto safeButton = NSMutableDictionary::dictionaryWithDictionary(button);
        if (auto info = as<NSDictionary>(button->objectForKey("info"))) {
            auto safeInfo = NSMutableDictionary::dictionaryWithDictionary(info);
            safeInfo->removeObjectForKey(ns("failWithException"));
            if (Id link = info->objectForKey("URL")) {
                Ref<NSURL> url = KDictionaryValueConverter::convertValueToValueOfType<NSURL>(link, KDictionaryValueTypeNSURL);
                if (!url || !manager.isPermittedPayloadURL(url)) safeInfo->removeObjectForKey(ns("URL"));
            }
            for (const char* nested : {"alertController", "actionSheet", "alertView"}) {
                if (Id inner = info->objectForKey(nested)) {
                    Id safeInner = safeAlertDescription(inner, manager, depth + 1);
                    if (safeInner) {
                        safeInfo->setObjectForKey(safeInner, nested);
                    } else {
                        safeInfo->removeObjectForKey(ns(nested));
                    }
                }
            }
            safeButton->setObjectForKey(safeInfo, "info");
        }
        safeButtons->addObject(safeButton);
    }
    safe->setObjectForKey(safeButtons, "buttons");
    return safe;
}
}  // namespace

void KAFPushNotificationsManager::showActionAlert(const Id& data) {
    pushNotificationActionAlertController_ = nullptr;
    if (auto short_ = as<NSDictionary>(data)) {
        auto description = NSMutableDictionary::dictionary();
        if (Id title = short_->objectForKey("t")) description->setObjectForKey(title, "title");
        if (Id message = short_->objectForKey("m")) description->setObjectForKey(message, "message");
        if (auto buttons = as<NSArray>(short_->objectForKey("b"))) {
            auto described = NSMutableArray::array();
            for (NSUInteger i = 0; i < buttons->count(); ++i) {
                auto button = as<NSDictionary>(buttons->objectAtIndex(i));
                if (!button) continue;
                auto entry = NSMutableDictionary::dictionary();
                if (Id title = button->objectForKey("t")) entry->setObjectForKey(title, "title");
                if (Id action = button->objectForKey("a")) entry->setObjectForKey(action, "action");
                if (Id info = button->objectForKey("i")) entry->setObjectForKey(info, "info");
                described->addObject(entry);
            }
            description->setObjectForKey(described, "buttons");
        }
        return presentActionAlertDescription(description);
    }
    auto text = as<NSString>(data);
    Ref<NSURL> url = text ? NSURL::URLWithString(text) : nullptr;
    Ref<NSString> scheme = url && url->scheme() ? url->scheme()->lowercaseString() : nullptr;
    // Only the web is read for an alert: never a file of the device.
    if (!scheme || !(scheme->isEqualToString("http") || scheme->isEqualToString("https"))) {
        if (data) KAFLogMessage(this, NSString::stringWithFormat("The notification's alert is not read: %@", data), NSArray::array(), ns(4));
        return;
    }
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Weak<KAFPushNotificationsManager> weak = weakSelf<KAFPushNotificationsManager>();
    // Read off the main thread, so that a slow server does not stop the interface; shown on the main thread.
    ctx->backgroundConcurrentDispatchQueue()->async([weak, url] {
        Ref<NSError> error;
        Ref<NSData> body = fetchURLSynchronously(url, &error);
        NSRunLoop::mainRunLoop()->performBlock([weak, body, error] {
            auto me = weak.lock();
            if (!me) return;
            Id parsed = body ? NSJSONSerialization::JSONObjectWithData(body, NSJSONReadingOptions(0), nullptr) : nullptr;
            if (!as<NSDictionary>(parsed)) {
                KAFLogMessage(me.get(), NSString::stringWithFormat("The notification's alert cannot be read: %@", error),
                              NSArray::array(), ns(4));
                return;
            }
            me->presentActionAlertDescription(copyDeepMutableValue(parsed));
        });
    });
}

void KAFPushNotificationsManager::presentActionAlertDescription(const Id& description) {
    Id safe = safeAlertDescription(description, *this, 0);
    Ref<KAlertController> alert =
        safe ? KDictionaryValueConverter::convertValueToValueOfType<KAlertController>(safe, KDictionaryValueTypeKAlertController)
             : nullptr;
    if (!alert) {
        KAFLogMessage(this, ns("The notification's alert description makes no alert"), NSArray::array(), ns(4));
        return;
    }
    pushNotificationActionAlertController_ = alert;
    presentAlert(alert);
}

void KAFPushNotificationsManager::presentAlert(const Ref<KAlertController>& alert) {
    Ref<KAFContext> ctx = context();
    Ref<KAFView> view = ctx ? ctx->view() : nullptr;
    Ref<KAFViewUI> UI = view ? view->UI() : nullptr;
    Ref<UIViewController> root = UI ? UI->rootViewController() : nullptr;
    if (!root) {
        KAFLogMessage(this, ns("A notification's alert has no controller to be shown over"), NSArray::array(), ns(3));
        return;
    }
    alert->setParentViewController(root);
    alert->present(true);
}
