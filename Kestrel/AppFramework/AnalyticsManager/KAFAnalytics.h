#pragma once
// The analytics module: registers the analytics component and its providers so that NSClassFromString
// finds them (the context's component table and the providers' configuration name them by string).
// Calling it again does nothing.

void registerAnalyticsManagerClasses();
