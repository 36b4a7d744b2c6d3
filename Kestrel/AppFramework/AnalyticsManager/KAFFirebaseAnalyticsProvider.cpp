/*
 * Finds the FIRApp class by name to report availability, and configures that client when a session
 * begins.
 */
#include "Kestrel/AppFramework/AnalyticsManager/KAFFirebaseAnalyticsProvider.h"

#include "Platform/Analytics/FIRApp.h"

K_DEFINE_CLASS(KAFFirebaseAnalyticsProvider)

bool KAFFirebaseAnalyticsProvider::available() { return NSClassFromString("FIRApp") != nullptr; }

void KAFFirebaseAnalyticsProvider::beginSession() { FIRApp::configure(); }
