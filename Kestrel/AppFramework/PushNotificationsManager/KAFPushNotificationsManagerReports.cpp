// The push notifications manager's reports: the device token received, cached and handed on when it is to
// be transmitted, and registration errors sent to the server.
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsSettings.h"

#include <string>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
using namespace kaf_push;

// These two are declared in the shared settings header so the transmission code can read the cache
// switch and key when it withdraws a token the server refused.
const Ref<NSString> kaf_push::kCacheTokenEnabled = setting("register.cacheToken.enabled");
const Ref<NSString> kaf_push::kCacheTokenKey = setting("register.cacheToken.key");

namespace {

// When transmitTokenIfUnchanged is false, a token equal to the cached one is not sent again.
const Ref<NSString> kTransmitToken = setting("register.transmitToken");
const Ref<NSString> kTransmitTokenIfUnchanged = setting("register.transmitTokenIfUnchanged");
const Ref<NSString> kErrorEnabled = setting("register.transmitRegisterErrorToServer.enabled");
const Ref<NSString> kErrorHost = setting("register.transmitRegisterErrorToServer.host");
const Ref<NSString> kErrorPath = setting("register.transmitRegisterErrorToServer.path");

// Each byte becomes two lowercase hex digits, high nibble first. For example, the bytes 0x0A 0xFF
// give "0aff". Nil data gives an empty text.
Ref<NSString> hexadecimal(const Ref<NSData>& data) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (NSUInteger i = 0; data && i < data->length(); ++i) {
        text.push_back(digits[data->bytes()[i] >> 4]);
        text.push_back(digits[data->bytes()[i] & 15]);
    }
    return ns(text);
}

}  // namespace

// The token arrives as NSData under "deviceToken". It is turned into hex, logged, possibly
// transmitted, and then possibly cached. The comparison with the cached value happens before the
// cache is written, so it sees the previous token.
void KAFPushNotificationsManager::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidRegisterForRemoteNotificationsWithDeviceToken:");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Ref<KAFConfig> config = ctx->config();
    auto data = as<NSData>(notification && notification->userInfo() ? notification->userInfo()->objectForKey("deviceToken")
                                                                     : nullptr);
    if (!data || data->length() == 0) {
        // Nothing to report nor to cache: an empty token would pass for the device's.
        KAFLogMessage(this, ns("The registration carries no device token"), NSArray::array(), ns(3));
        return;
    }
    Ref<NSString> token = hexadecimal(data);
    KAFLogMessage(this, token, NSArray::array(), ns(6));
    Ref<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
    // A single key serves both the unchanged check and the cache write. With no key configured,
    // neither happens.
    auto cacheKey = as<NSString>(optional(config, kCacheTokenKey));
    if (config->BOOLForKeyPath(kTransmitToken)) {
        KAFLogMessage(this, ns("Transmitting token..."), NSArray::array(), ns(6));
        auto cached = cacheKey ? as<NSString>(defaults->objectForKey(cacheKey)) : nullptr;
        // Sending is skipped only when resending unchanged tokens is off and a cached value equals
        // the token. With no key or no cached value, the token is sent.
        if (!config->BOOLForKeyPath(kTransmitTokenIfUnchanged) && cached && cached->isEqualToString(token)) {
            KAFLogMessage(this, ns("Token unchanged, will not transmit"), NSArray::array(), ns(6));
        } else {
            transmitToken(token);
        }
    }
    // The token is cached whether or not transmission is on, and before any request finishes. If
    // the server report fails, the transmission code removes it again.
    if (config->BOOLForKeyPath(kCacheTokenEnabled) && cacheKey) defaults->setObjectForKey(token, cacheKey);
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
        // A nil domain is sent as an empty string, so the entry always carries the key.
        parameters->setObjectForKey(nsdict({{"domain", error->domain() ? Id(error->domain()) : Id(ns(""))},
                                            {"code", ns(static_cast<long long>(error->code()))},
                                            {"localizedDescription", error->localizedDescription()}}),
                                    "error");
    }
    // The URL is built by joining texts. When URLWithString refuses the result, or there is no
    // network manager, nothing is sent and a message is logged.
    Ref<NSURL> url = NSURL::URLWithString(ns("http://" + NSTextOfValue(optional(config, kErrorHost))->utf8() + "/" +
                                             NSTextOfValue(optional(config, kErrorPath))->utf8() + "?" +
                                             NSTextOfValue(HTTPQueryString(parameters))->utf8()));
    Ref<KAFNetworkManager> network = ctx->networkManager();
    if (!url || !network) {
        KAFLogMessage(this, ns("The registration error cannot be reported: no URL or no network manager"), NSArray::array(),
                      ns(3));
        return;
    }
    auto request = HTTPRequest::requestWithURL(url);
    request->setRequestMethod(ns("POST"));
    // The request joins the network manager's queue, which is started only when it is not already
    // running.
    Ref<HTTPRequestQueue> queue = network->HTTPRequestQueue();
    queue->addOperation(request);
    if (!queue->isStarted()) queue->go();
}
