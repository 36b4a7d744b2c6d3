#pragma once
// Makes the records of the analytics services' clients (and the event queue's method table), so that
// NSClassFromString finds them: a provider answers that its service is available when its client's class
// is registered. The program calls it once at start; calling it again does nothing.
void registerAnalyticsClasses();
