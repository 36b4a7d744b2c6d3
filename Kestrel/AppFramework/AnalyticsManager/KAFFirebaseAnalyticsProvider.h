#pragma once
// The provider of the Firebase analytics service: it has no options, and its session begins by asking the
// client to configure itself with its default settings; nothing else is sent to it.

#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsProvider.h"

class KAFFirebaseAnalyticsProvider : public KAFAnalyticsProvider {
    K_CLASS(KAFFirebaseAnalyticsProvider, KAFAnalyticsProvider)

    void setupOptionsStore() override {}
    // Whether the client's application class is registered.
    bool available() override;
    void beginSession() override;
    void saveSession() override {}
    void resumeSession() override {}
    void logLocation(const Ref<CLLocation>&) override {}
    void logNotification(const Ref<NSNotification>&) override {}
    void logUncaughtException(const NSException&) override {}

protected:
    KAFFirebaseAnalyticsProvider() = default;
};
