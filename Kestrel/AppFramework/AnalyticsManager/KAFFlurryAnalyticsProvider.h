#pragma once
// The provider of the Flurry analytics service. Its seven options below are required (validated when the
// session begins); the crash-reporting option is its own and optional (off when absent). Notifications go
// to the service as the event "application.notification" with the notification's name and those entries
// of its userInfo whose values are texts or numbers (credentials in URLs masked); nothing else of the
// notification, its object or other values is sent. An uncaught exception goes as the error
// "application.uncaughtException" with the message "crash".

#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsProvider.h"
#include "Platform/Analytics/AnalyticsFwd.h"
#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> KAFFlurryAnalyticsProviderAPIKeyOption;
extern const Ref<NSString> KAFFlurryAnalyticsProviderLogLevelOption;
extern const Ref<NSString> KAFFlurryAnalyticsProviderSessionContinueSecondsOption;
extern const Ref<NSString> KAFFlurryAnalyticsProviderSessionReportsOnCloseEnabledOption;
extern const Ref<NSString> KAFFlurryAnalyticsProviderSessionReportsOnPauseEnabledOption;
extern const Ref<NSString> KAFFlurryAnalyticsProviderEventLoggingEnabledOption;
extern const Ref<NSString> KAFFlurryAnalyticsProviderLoggingEnabledOption;
extern const Ref<NSString> KAFFlurryAnalyticsProviderCrashReportingEnabledOption;

class KAFFlurryAnalyticsProvider : public KAFAnalyticsProvider {
    K_CLASS(KAFFlurryAnalyticsProvider, KAFAnalyticsProvider)

    // The client's class, looked up by name on first request; nil when the client is absent.
    Class FlurryAnalyticsClass();
    bool available() override;
    void setupOptionsStore() override;
    void beginSession() override;
    void saveSession() override {}
    void resumeSession() override {}
    void logLocation(const Ref<CLLocation>& location) override;
    void logNotification(const Ref<NSNotification>& notification) override;
    void logUncaughtException(const NSException& exception) override;

    const Ref<FlurrySessionBuilder>& flurrySessionBuilder() const { return flurrySessionBuilder_; }

protected:
    KAFFlurryAnalyticsProvider() = default;

private:
    Ref<FlurrySessionBuilder> flurrySessionBuilder_;
    Class flurryAnalyticsClass_;
    bool lookedUp_ = false;
};
