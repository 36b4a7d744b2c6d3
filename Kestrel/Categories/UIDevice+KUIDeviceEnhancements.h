#pragma once
// The device's identifier for this installation as text.

#include "Platform/UIKit/UIDevice.h"

// The UUID text (36 characters, upper case) of the device's identifierForVendor.
Ref<NSString> KUIDeviceEnhancements_UUIDString(const Ref<UIDevice>& device);
