#pragma once
// The places that the keychain keeps in the home (ApplicationHome::KeptPlace), each declared beside the
// code that names its file, and their registration, which the platform's registration calls.

#include "Platform/System/ApplicationHome.h"

// Keeps the places below; keeping them again does nothing.
void registerSecurityPlaces();

extern const ApplicationHome::KeptPlace kKeychainFile;     // the keychain's items (SecItem.cpp)
extern const ApplicationHome::KeptPlace kKeychainKeyFile;  // the key that seals them (SecItem.cpp)
