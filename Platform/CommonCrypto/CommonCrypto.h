#pragma once
// The cryptography service: digests, HMAC, block ciphers, random bytes and the key-derivation constants.

#include "Platform/CommonCrypto/CommonCryptor.h"
#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/CommonCrypto/CommonHMAC.h"
#include "Platform/CommonCrypto/CommonKeyDerivation.h"
#include "Platform/CommonCrypto/CommonRandom.h"
