#pragma once
// What the check-in's source files share: the class and the reading of nested answers.

#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"

namespace kaf_device_login {

// The dictionary under the key; nil when there is none or the value is no dictionary.
Ref<NSDictionary> dictionaryAt(const Ref<NSDictionary>& dictionary, const char* key);

}  // namespace kaf_device_login
