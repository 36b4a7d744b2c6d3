#pragma once
// The Firebase client's application: configure() starts the client with its default settings, once per
// process; it queues the event "app.configure" for the service "firebase" (AnalyticsEventQueue.h) and
// sends it with whatever earlier sessions kept.

#include "Platform/Analytics/AnalyticsFwd.h"
#include "Platform/Foundation/NSObject.h"

class FIRApp : public NSObject {
    K_CLASS(FIRApp, NSObject)

    static void configure();
    // The client's queue; nil before configure.
    static Ref<AnalyticsEventQueue> eventQueue();
    // Forgets the configuration, as a new process would start (tests).
    static void resetConfiguration();

protected:
    FIRApp() = default;
};
