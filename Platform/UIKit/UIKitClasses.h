#pragma once
// Makes the records of the UIKit classes so that NSClassFromString finds them, and keeps UIKit's places in
// the home (ApplicationHome::KeptPlace); keeping them again does nothing.

#include "Platform/System/ApplicationHome.h"

void registerUIKitClasses();

// UIKit's places, each declared beside the code that names its files.
extern const ApplicationHome::KeptPlace kIdentifierForVendorFile;  // UIDevice.cpp
extern const ApplicationHome::KeptPlace kDeviceTokenFile;          // UIApplicationNotifications.cpp
extern const ApplicationHome::KeptPlace kLocalNotificationsFile;   // UIApplicationKeptLocalNotifications.cpp
extern const ApplicationHome::KeptPlace kPhotoLibraryFolder;       // UISavedPhotosAlbum.cpp
