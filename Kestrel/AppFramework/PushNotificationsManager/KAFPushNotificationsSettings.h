// What the push notifications manager's source files share: its settings' key paths and the reading of an
// optional setting.
#pragma once

#include "Platform/Foundation/NSObject.h"

class KAFConfig;

namespace kaf_push {

// "KAF.context.components.pushNotificationsManager.<key>".
Ref<NSString> setting(const char* key);
// A value of the configuration that may be absent: nil then.
Id optional(const Ref<KAFConfig>& config, const Ref<NSString>& keyPath);

// Whether the received token is cached in the user defaults, and under which key.
extern const Ref<NSString> kCacheTokenEnabled;
extern const Ref<NSString> kCacheTokenKey;

}  // namespace kaf_push
