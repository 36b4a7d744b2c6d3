/*
 * Hands the location classes to registerClasses in one call, so each can be found by name once
 * registerCoreLocationClasses has run.
 */
#include "Platform/CoreLocation/CoreLocationClasses.h"

#include "Platform/CoreLocation/CLCircularRegion.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/Foundation/NSObject.h"

void registerCoreLocationClasses() {
    registerClasses<CLLocation, CLHeading, CLRegion, CLCircularRegion, CLLocationManager>();
}
