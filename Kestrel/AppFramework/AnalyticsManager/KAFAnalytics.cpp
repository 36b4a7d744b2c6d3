/*
 * Registers the analytics manager and its three provider classes in one call, so that class names
 * given in the configuration resolve through NSClassFromString.
 */
#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalytics.h"

#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsManager.h"
#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsProvider.h"
#include "Kestrel/AppFramework/AnalyticsManager/KAFFirebaseAnalyticsProvider.h"
#include "Kestrel/AppFramework/AnalyticsManager/KAFFlurryAnalyticsProvider.h"

void registerAnalyticsManagerClasses() {
    registerClasses<KAFAnalyticsManager, KAFAnalyticsProvider, KAFFlurryAnalyticsProvider, KAFFirebaseAnalyticsProvider>();
}
