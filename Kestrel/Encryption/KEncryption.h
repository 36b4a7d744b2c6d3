#pragma once
// The encryption module: digests and HMAC (Digest/), cryptors (Cryptor/), key derivation
// (KeyDerivation/, PBKDF2/) and the reader of passphrase-protected files (EncryptedFile/), with what
// they share.

#include <string_view>
#include <vector>

#include "Platform/Foundation/Foundation.h"

// Recoverable failures of a library class are errors whose domain is this prefix followed by the class
// name ("com.kestrel.KEncryptionCryptor").
inline constexpr std::string_view KErrorDomainPrefix = "com.kestrel.";
Ref<NSString> KErrorDomainForClassName(std::string_view className);

// "<inherited description> (<options>)" with the value of every secret option replaced by "<masked>", so
// that keys, vectors and passphrases never reach a log line.
Ref<NSString> KEncryptionDescriptionMaskingOptions(const Ref<NSString>& inheritedDescription,
                                                   const Ref<NSDictionary>& options,
                                                   const std::vector<Ref<NSString>>& secretOptions);

// Makes the records of the module's classes so that NSClassFromString finds them.
void registerEncryptionClasses();
