/*
 * Registers the analytics clients and event queue by name; keeping their events' folder is a
 * separate call.
 */
#include "Platform/Analytics/AnalyticsClasses.h"

#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Analytics/FIRApp.h"
#include "Platform/Analytics/Flurry.h"

void registerAnalyticsClasses() {
    registerClasses<AnalyticsEventQueue, Flurry, FlurrySessionBuilder, FIRApp>();
    // Adds the queue's HTTP request end handlers.
    AnalyticsEventQueue::registerMethods();
}

void registerAnalyticsPlaces() { kAnalyticsFolder.keep(); }
