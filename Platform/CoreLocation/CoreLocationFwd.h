#pragma once
// The names of the Core Location stand-in without its definitions, for headers that only hold or pass
// its objects.

#include "Platform/Foundation/FoundationFwd.h"

class CLRegion;
class CLCircularRegion;
class CLLocation;
class CLHeading;
class CLLocationManager;
