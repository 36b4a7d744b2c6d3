// The push notifications manager's token transmission: the report to the application's server and the
// registration with the notification service, sent on the background queue.
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsSettings.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Device/KAFDevice.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/UIKit/UIDevice.h"
using namespace kaf_push;

namespace {

const Ref<NSString> kServerEnabled = setting("register.transmitTokenToServer.enabled");
const Ref<NSString> kServerHost = setting("register.transmitTokenToServer.host");
const Ref<NSString> kServerPath = setting("register.transmitTokenToServer.path");
const Ref<NSString> kCompanyReverseDNS = setting("register.companyReverseDNS");
const Ref<NSString> kDeveloperID = setting("register.developerID");
// The push service's switch, base URL, and the key and secret that become the registration's Basic
// credentials.
const Ref<NSString> kServiceEnabled = setting("register.transmitTokenToUA.enabled");
const Ref<NSString> kServiceURL = setting("register.transmitTokenToUA.URL");
const Ref<NSString> kServiceKey = setting("register.transmitTokenToUA.applicationKey");
const Ref<NSString> kServiceSecret = setting("register.transmitTokenToUA.applicationSecret");
// These two are plain application key paths, not built by setting(). They give the appBundleID_
// and appVersion_ tags.
const Ref<NSString> kPushApplicationIdentifier = ns("KAF.application.identifier");
const Ref<NSString> kApplicationVersion = ns("KAF.application.version");

// The network manager's text of a finished request (its secret headers masked), then what came back.
Ref<NSString> completionText(const Ref<HTTPRequest>& request) {
    // The response part is the error's description when there is an error, otherwise the response
    // body.
    return NSString::stringWithFormat(
        "%@\tResponse: %@", KAFHTTPRequestFinishedLogText(request),
        NSLogDescription(request->error() ? request->error()->localizedDescription() : request->responseString()));
}

// Whether the key and secret may go to the URL: over https, or to this machine (a loopback address or
// "localhost"), where nothing in between can read them.
bool mayCarryCredentials(const Ref<NSURL>& url) {
    Ref<NSString> scheme = url->scheme() ? url->scheme()->lowercaseString() : nullptr;
    if (scheme && scheme->isEqualToString("https")) return true;
    if (!scheme || !scheme->isEqualToString("http") || !url->host()) return false;
    std::string host = url->host()->lowercaseString()->utf8();
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    // An IPv6 host counts only in brackets. The brackets are stripped before parsing, and only the
    // address that IN6_IS_ADDR_LOOPBACK accepts passes.
    return host.size() > 2 && host.front() == '[' && host.back() == ']' &&
           inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Success needs no transport error and a 2xx status: 200 and 204 pass, while 302, 404 and any
// error fail.
bool succeeded(const Ref<HTTPRequest>& request) {
    return !request->error() && request->responseStatusCode() >= 200 && request->responseStatusCode() < 300;
}

}  // namespace

// Starts from the network manager's default context parameters, or from an empty dictionary
// without one. It makes sure an "application" dictionary exists and adds companyReverseDNS and
// developerID when they are configured. Without a context, only the application entry is ensured.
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

// Builds up to two requests: a POST report to the application's server with the token under
// device.token in the query, and a PUT registration with the push service. When neither is built
// it returns. Otherwise both run in order on the background serial queue.
void KAFPushNotificationsManager::transmitToken(const Ref<NSString>& token) {
    Ref<KAFContext> ctx = context();
    // The context is not checked here. The registration handler, its caller in this document,
    // returns earlier when there is no context.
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
        // The token replaces any "token" value already in the device dictionary.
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
        // The token is uppercased in the path. For example, "0aff" gives base +
        // "/api/device_tokens/0AFF/". A missing base URL gives nil and the "not set" message.
        Ref<NSURL> url = base ? NSURL::URLWithString(ns(base->utf8() + "/api/device_tokens/" +
                                                        NSTextOfValue(token->uppercaseString())->utf8() + "/"))
                              : nullptr;
        // The URL check comes before the request is built. A non-https, non-loopback URL means no
        // registration request at all, so the key and secret never leave.
        if (url && !mayCarryCredentials(url)) {
            KAFLogMessage(this, ns("The push service's URL is neither https nor a loopback address: its credentials "
                                   "are not sent"),
                          NSArray::array(), ns(3));
        } else if (url) {
            registration = HTTPRequest::requestWithURL(url);
            // The application's key and secret are the request's credentials, presented at once.
            registration->setUsername(as<NSString>(optional(config, kServiceKey)));
            registration->setPassword(as<NSString>(optional(config, kServiceSecret)));
            registration->setAuthenticationScheme(ns("Basic"));
            // The credentials go out with the first request instead of waiting for a challenge.
            registration->setShouldPresentCredentialsBeforeChallenge(true);
            registration->setRequestMethod(ns("PUT"));
            registration->addRequestHeader(ns("Content-Type"), ns("application/json"));
            auto tags = NSMutableArray::array();
            Ref<UIDevice> device = ctx->currentDevice();
            // The tags are the values' whole texts: a formatted text would cut a long one.
            auto tag = [](const char* name, const Id& value) { return ns(name + NSTextOfValue(value)->utf8()); };
            tags->addObject(tag("appBundleID_", optional(config, kPushApplicationIdentifier)));
            tags->addObject(tag("appVersion_", optional(config, kApplicationVersion)));
            tags->addObject(tag("systemName_", device->systemName()));
            tags->addObject(tag("systemVersion_", device->systemVersion()));
            tags->addObject(tag("locale_", ctx->currentLocale()->localeIdentifier()));
            // The company and developer values are added as bare tags, without a prefix.
            if (Id company = optional(config, kCompanyReverseDNS)) tags->addObject(company);
            if (Id developer = optional(config, kDeveloperID)) tags->addObject(developer);
            auto body = NSMutableDictionary::dictionary();
            Ref<KAFDevice> identity = ctx->device();
            try {
                // deviceUniqueIdentifier may throw an NSException. The exception is caught here,
                // and the body then carries only the tags.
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
            // If serialization fails, the request goes without a body and no payload is logged.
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
    // The cache settings are read here on the main thread and captured by value, so the background
    // block does not touch the configuration.
    bool cacheEnabled = config->BOOLForKeyPath(kCacheTokenEnabled);
    auto cacheKey = as<NSString>(optional(config, kCacheTokenKey));
    // Each log line is posted to the main run loop and dropped if the manager no longer exists by
    // then.
    auto log = [weak](const Ref<NSString>& text) {
        NSRunLoop::mainRunLoop()->performBlock([weak, text] {
            if (auto me = weak.lock()) KAFLogMessage(me.get(), text, NSArray::array(), ns(6));
        });
    };
    ctx->backgroundSerialDispatchQueue()->async([weak, log, serverReport, registration, payloadText, token, cacheEnabled,
                                                 cacheKey] {
        // The server report runs before the registration. startSynchronous blocks the background
        // serial queue, not the main thread.
        for (const Ref<HTTPRequest>& request : {serverReport, registration}) {
            if (!request) continue;
            if (request == registration && payloadText) log(NSString::stringWithFormat("\tPayload: %@", payloadText));
            log(NSString::stringWithFormat("%p: %@", request.get(), request->url()));
            request->startSynchronous();
            log(completionText(request));
            // Only a failed server report withdraws the cached token; a failed registration leaves
            // the cache as it is.
            if (request == serverReport && !succeeded(request) && cacheEnabled && cacheKey) {
                // The server did not take the token: the next registration reports it again.
                NSRunLoop::mainRunLoop()->performBlock([weak, token, cacheKey] {
                    if (!weak.lock()) return;
                    Ref<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
                    auto cached = as<NSString>(defaults->objectForKey(cacheKey));
                    // The cache entry is removed only if it still holds this token. A newer token
                    // cached in the meantime stays.
                    if (cached && cached->isEqualToString(token)) defaults->removeObjectForKey(cacheKey);
                });
            }
        }
    });
}
