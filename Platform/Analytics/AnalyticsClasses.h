#pragma once
// Makes the records of the analytics services' clients (and the event queue's method table), so that
// NSClassFromString finds them: a provider answers that its service is available when its client's class
// is registered. The program calls it once at start; calling it again does nothing.

#include "Platform/System/ApplicationHome.h"

void registerAnalyticsClasses();

// Keeps the folder of the events kept for the next launch in the home (ApplicationHome::KeptPlace), in
// every program that links the clients, whether it registers them or not: the platform's registration
// calls it. Keeping it again does nothing.
void registerAnalyticsPlaces();

// The events' journals, one per service (AnalyticsEventQueue.cpp).
extern const ApplicationHome::KeptPlace kAnalyticsFolder;
