// The network manager's default parameters of requests: the device's and the application's facts, with
// the time of each request.
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Device/KAFDevice.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Platform/AdSupport/ASIdentifierManager.h"
#include "Platform/Foundation/ISO8601DateFormatter.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIScreen.h"

// The device and application template is built once, on the first call that has a context; every
// call then deep-copies it. Locale, time zone, screen bounds and config settings are read only at
// that first build, so later changes to them do not appear.
Ref<NSMutableDictionary> KAFNetworkManager::newHTTPRequestDefaultContextParameters() {
    Ref<KAFContext> ctx = context();
    if (!HTTPRequestDefaultContextParameters_ && ctx) {
        Ref<KAFConfig> config = ctx->config();
        Ref<KAFDevice> device = ctx->device();
        Ref<UIDevice> platformDevice = ctx->currentDevice();
        Ref<KAFView> view = ctx->view();
        // Falls back to the zero rectangle when there is no view or no main screen.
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
        // This placeholder keeps the key present in the template. Each copy overwrites it with an
        // ISO 8601 time below.
        facts->setObjectForKey(ns(""), "currentTime");  // the time of each call, set below
        // Signed seconds east of GMT written as decimal text. For example, a zone one hour behind
        // GMT gives "-3600".
        facts->setObjectForKey(NSString::stringWithFormat("%ld", static_cast<long>(NSTimeZone::defaultTimeZone()->secondsFromGMT())),
                               "timeZone");
        facts->setObjectForKey(ns(platformDevice->isMultitaskingSupported()), "multitaskingSupported");
        facts->setObjectForKey(ASIdentifierManager::sharedManager()->advertisingIdentifier()->UUIDString(),
                               "advertisingIdentifier");
        auto application = NSMutableDictionary::dictionary();
        application->setValueForKey(config->settingForKeyPath(ns("KAF.application.identifier")), ns("ID"));
        application->setValueForKey(config->settingForKeyPath(ns("KAF.application.version")), ns("version"));
        application->setValueForKey(config->settingForKeyPath(ns("KAF.application.short_version")), ns("short_version"));
        HTTPRequestDefaultContextParameters_ = NSMutableDictionary::dictionary();
        HTTPRequestDefaultContextParameters_->setObjectForKey(facts, "device");
        HTTPRequestDefaultContextParameters_->setObjectForKey(application, "application");
    }
    // With no template and no context, the answer is an empty dictionary with no "device" key, so
    // the stamping below is skipped.
    if (!HTTPRequestDefaultContextParameters_) return NSMutableDictionary::dictionary();
    // Every caller gets its own dictionaries at every level, and the time of its own request.
    Ref<NSMutableDictionary> parameters = copyDeepMutable(HTTPRequestDefaultContextParameters_);
    // The deep mutable copy makes the inner "device" dictionary mutable and separate from the
    // template. Writing currentTime here therefore changes only this caller's copy.
    as<NSMutableDictionary>(parameters->objectForKey("device"))
        ->setObjectForKey(ISO8601DateFormatter::formatter()->stringFromDate(NSDate::date()), "currentTime");
    return parameters;
}
