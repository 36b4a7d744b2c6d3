#pragma once
// Random bytes of the cryptography service, from the kernel's random source.

#include "Platform/CommonCrypto/CommonCryptor.h"

using CCRNGStatus = CCCryptorStatus;

// Fills count bytes with random bytes: kCCSuccess, or kCCRNGFailure when the kernel gives none.
CCRNGStatus CCRandomGenerateBytes(void* bytes, size_t count);
