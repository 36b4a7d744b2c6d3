/*
 * Connects the analytics manager's provider calls to the Flurry client. setupOptionsStore declares
 * the names the options store supports and requires and the class each value must have;
 * beginSession calls validate on that store before reading any value. beginSession then builds a
 * session builder, kept in flurrySessionBuilder_, and starts the session with the launch options
 * it reaches through manager, context and app lifecycle. After that, locations, notifications and
 * uncaught exceptions are forwarded one call each, and saving and resuming do nothing. Only
 * availability depends on the client's class being found.
 */
#include "Kestrel/AppFramework/AnalyticsManager/KAFFlurryAnalyticsProvider.h"

#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsManager.h"
#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"

K_DEFINE_CLASS(KAFFlurryAnalyticsProvider)

const Ref<NSString> KAFFlurryAnalyticsProviderAPIKeyOption = ns("KAFFlurryAnalyticsProviderAPIKeyOption");
const Ref<NSString> KAFFlurryAnalyticsProviderLogLevelOption = ns("KAFFlurryAnalyticsProviderLogLevelOption");
const Ref<NSString> KAFFlurryAnalyticsProviderSessionContinueSecondsOption =
    ns("KAFFlurryAnalyticsProviderSessionContinueSecondsOption");
const Ref<NSString> KAFFlurryAnalyticsProviderSessionReportsOnCloseEnabledOption =
    ns("KAFFlurryAnalyticsProviderSessionReportsOnCloseEnabledOption");
const Ref<NSString> KAFFlurryAnalyticsProviderSessionReportsOnPauseEnabledOption =
    ns("KAFFlurryAnalyticsProviderSessionReportsOnPauseEnabledOption");
const Ref<NSString> KAFFlurryAnalyticsProviderEventLoggingEnabledOption =
    ns("KAFFlurryAnalyticsProviderEventLoggingEnabledOption");
const Ref<NSString> KAFFlurryAnalyticsProviderLoggingEnabledOption = ns("KAFFlurryAnalyticsProviderLoggingEnabledOption");
const Ref<NSString> KAFFlurryAnalyticsProviderCrashReportingEnabledOption =
    ns("KAFFlurryAnalyticsProviderCrashReportingEnabledOption");

namespace {
// Any value that is not an NSNumber, nil included, reads as false; for example, the text "YES"
// stored for an option gives false.
bool boolOf(const Id& value) {
    auto number = as<NSNumber>(value);
    return number && number->boolValue();
}

// Non-numbers and nil read as 0, so a missing log level becomes level 0.
int intOf(const Id& value) {
    auto number = as<NSNumber>(value);
    return number ? number->intValue() : 0;
}
}  // namespace

// lookedUp_ records that the lookup ran, so a nil result is cached as well: a class absent on the
// first request is not looked for again, and flurryAnalyticsClass_ is returned only after this
// branch has written it.
Class KAFFlurryAnalyticsProvider::FlurryAnalyticsClass() {
    if (!lookedUp_) {
        flurryAnalyticsClass_ = NSClassFromString("Flurry");
        lookedUp_ = true;
    }
    return flurryAnalyticsClass_;
}

bool KAFFlurryAnalyticsProvider::available() { return FlurryAnalyticsClass() != nullptr; }

void KAFFlurryAnalyticsProvider::setupOptionsStore() {
    // Built once and used twice: as the required list, and with the crash-reporting name appended
    // as the supported list of eight names.
    Ref<NSArray> required = nsarray({KAFFlurryAnalyticsProviderAPIKeyOption, KAFFlurryAnalyticsProviderLogLevelOption,
                                     KAFFlurryAnalyticsProviderSessionContinueSecondsOption,
                                     KAFFlurryAnalyticsProviderSessionReportsOnCloseEnabledOption,
                                     KAFFlurryAnalyticsProviderSessionReportsOnPauseEnabledOption,
                                     KAFFlurryAnalyticsProviderEventLoggingEnabledOption,
                                     KAFFlurryAnalyticsProviderLoggingEnabledOption});
    const Ref<KOptionsStore>& store = optionsStore();
    store->setSupportedOptionNames(required->arrayByAddingObject(KAFFlurryAnalyticsProviderCrashReportingEnabledOption));
    store->setRequiredOptionNames(required);
    // Each of the eight supported names maps to the class its value must have, given as a class
    // name.
    store->setOptionClasses(nsdict({{KAFFlurryAnalyticsProviderAPIKeyOption, "NSString"},
                                    {KAFFlurryAnalyticsProviderLogLevelOption, "NSNumber"},
                                    {KAFFlurryAnalyticsProviderSessionContinueSecondsOption, "NSNumber"},
                                    {KAFFlurryAnalyticsProviderSessionReportsOnCloseEnabledOption, "NSNumber"},
                                    {KAFFlurryAnalyticsProviderSessionReportsOnPauseEnabledOption, "NSNumber"},
                                    {KAFFlurryAnalyticsProviderEventLoggingEnabledOption, "NSNumber"},
                                    {KAFFlurryAnalyticsProviderLoggingEnabledOption, "NSNumber"},
                                    {KAFFlurryAnalyticsProviderCrashReportingEnabledOption, "NSNumber"}}));
}

void KAFFlurryAnalyticsProvider::beginSession() {
    const Ref<KOptionsStore>& store = optionsStore();
    // The reads below tolerate wrong types either way: as<NSString> gives nil, boolOf gives false
    // and intOf gives 0.
    store->validate();
    auto apiKey = as<NSString>(store->valueForOption(KAFFlurryAnalyticsProviderAPIKeyOption));
    int logLevel = intOf(store->valueForOption(KAFFlurryAnalyticsProviderLogLevelOption));
    int continueSeconds = intOf(store->valueForOption(KAFFlurryAnalyticsProviderSessionContinueSecondsOption));
    bool reportsOnClose = boolOf(store->valueForOption(KAFFlurryAnalyticsProviderSessionReportsOnCloseEnabledOption));
    bool reportsOnPause = boolOf(store->valueForOption(KAFFlurryAnalyticsProviderSessionReportsOnPauseEnabledOption));
    bool eventLogging = boolOf(store->valueForOption(KAFFlurryAnalyticsProviderEventLoggingEnabledOption));
    bool logging = boolOf(store->valueForOption(KAFFlurryAnalyticsProviderLoggingEnabledOption));
    bool crashReporting = boolOf(store->valueForOption(KAFFlurryAnalyticsProviderCrashReportingEnabledOption));

    // The builder carries log level, crash reporting and continue seconds into the session start,
    // and it is kept so that flurrySessionBuilder() returns it afterwards.
    flurrySessionBuilder_ = FlurrySessionBuilder::builder()
                                ->withLogLevel(logLevel)
                                ->withCrashReporting(crashReporting)
                                ->withSessionContinueSeconds(continueSeconds);
    // Any missing link among manager, context and lifecycle leaves launchOptions nil, and the
    // session then starts without them.
    Ref<NSDictionary> launchOptions;
    if (Ref<KAFAnalyticsManager> owner = manager()) {
        if (Ref<KAFContext> context = owner->context()) {
            if (Ref<KAFAppLifecycle> lifecycle = context->appLifecycle()) launchOptions = lifecycle->launchOptions();
        }
    }
    Flurry::startSessionWithOptionsWithSessionBuilder(apiKey, launchOptions, flurrySessionBuilder_);
    // Error logging is only switched on here; with the option off no call is made, so the client's
    // own setting stays.
    if (logging) Flurry::setShowErrorInLogEnabled(true);
    // The continue seconds reach the client a second time after the start, in addition to the
    // builder.
    Flurry::setSessionContinueSeconds(continueSeconds);
    Flurry::setSessionReportsOnCloseEnabled(reportsOnClose);
    Flurry::setSessionReportsOnPauseEnabled(reportsOnPause);
    Flurry::setEventLoggingEnabled(eventLogging);
}

void KAFFlurryAnalyticsProvider::logLocation(const Ref<CLLocation>& location) {
    // A nil location is ignored; the accuracies, doubles on CLLocation, are narrowed to float for
    // the client.
    if (!location) return;
    Flurry::setLatitudeLongitudeHorizontalAccuracyVerticalAccuracy(
        location->coordinate().latitude, location->coordinate().longitude,
        static_cast<float>(location->horizontalAccuracy()), static_cast<float>(location->verticalAccuracy()));
}

void KAFFlurryAnalyticsProvider::logNotification(const Ref<NSNotification>& notification) {
    if (!notification) return;
    // Only the name and the plain values of userInfo leave the device: descriptions of objects could
    // carry anything, and texts are masked as log lines are.
    auto parameters = NSMutableDictionary::dictionary();
    // A nil name is sent as the empty text, so "name" is always present, and user keys are
    // prefixed "userInfo." so they cannot overwrite it.
    parameters->setObjectForKey(notification->name() ? notification->name() : ns(""), ns("name"));
    if (const Ref<NSDictionary>& userInfo = notification->userInfo()) {
        // Example: userInfo {"count": 3, "url": a text, "when": a date, 7: "x"} gives
        // "userInfo.count" = 3 and a masked "userInfo.url"; the date and the non-text key 7 are
        // dropped.
        for (const auto& [key, value] : *userInfo) {
            auto name = as<NSString>(key);
            if (!name) continue;
            Ref<NSString> parameter = NSString::stringWithFormat("userInfo.%@", name);
            if (auto text = as<NSString>(value)) {
                parameters->setObjectForKey(ns(KAFLog::maskSecrets(text->utf8())), parameter);
            } else if (auto number = as<NSNumber>(value)) {
                parameters->setObjectForKey(number, parameter);
            }
        }
    }
    Flurry::logEventWithParameters(ns("application.notification"), parameters);
}

void KAFFlurryAnalyticsProvider::logUncaughtException(const NSException& exception) {
    Flurry::logErrorMessageException(ns("application.uncaughtException"), ns("crash"), exception);
}
