#pragma once
// The keychain store of generic passwords addressed by service and account: a text per pair, kept as a
// generic-password item of the keychain (SecItem.h) with its UTF-8 bytes as the secret.

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Security/SecItem.h"

// Sets password to the stored text (nil with errSecItemNotFound when there is none). A missing service
// or account is errSecParam.
OSStatus SecGenericPasswordCopy(const Ref<NSString>& service, const Ref<NSString>& account, Ref<NSString>* password);
// Stores the text under the pair, replacing the one stored there in place (it stays when this fails).
OSStatus SecGenericPasswordSet(const Ref<NSString>& password, const Ref<NSString>& service,
                               const Ref<NSString>& account);
