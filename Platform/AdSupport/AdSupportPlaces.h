#pragma once
// The place that the advertising identifier is kept in, in the home (ApplicationHome::KeptPlace), declared
// beside the code that names its file, and its registration, which the platform's registration calls.

#include "Platform/System/ApplicationHome.h"

// Keeps the place below; keeping it again does nothing.
void registerAdSupportPlaces();

extern const ApplicationHome::KeptPlace kAdNetworksFolder;  // ASIdentifierManager.cpp
