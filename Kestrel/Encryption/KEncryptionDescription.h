#pragma once
// What the encryption classes share in their descriptions.

#include <vector>

#include "Platform/Foundation/FoundationFwd.h"

// "<inherited description> (<options>)" with the value of every secret option replaced by "<masked>", so
// that keys, vectors and passphrases never reach a log line.
Ref<NSString> KEncryptionDescriptionMaskingOptions(const Ref<NSString>& inheritedDescription,
                                                   const Ref<NSDictionary>& options,
                                                   const std::vector<Ref<NSString>>& secretOptions);
