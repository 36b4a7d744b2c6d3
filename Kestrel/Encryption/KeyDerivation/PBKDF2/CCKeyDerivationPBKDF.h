#pragma once
// PBKDF2 (RFC 2898, section 5.2) under the cryptography service's name and argument order, so that every
// caller in the program derives keys with this one definition.

#include <cstddef>
#include <cstdint>

#include "Platform/CommonCrypto/CommonKeyDerivation.h"

// Derives derivedKeyLen bytes from the password bytes (which may hold zero bytes) and the salt with
// rounds iterations of the pseudo-random function (kCCPRFHmacAlgSHA1 ... kCCPRFHmacAlgSHA512). Answers
// 0, or -1 when the algorithm is not kCCPBKDF2, the pseudo-random function is unknown, the salt is empty
// or longer than 132 bytes, the rounds or the key length are 0, or a pointer is missing. Allocates
// nothing and wipes its working buffers.
extern "C" int CCKeyDerivationPBKDF(CCPBKDFAlgorithm algorithm, const char* password, size_t passwordLen,
                                    const uint8_t* salt, size_t saltLen, CCPseudoRandomAlgorithm prf,
                                    unsigned rounds, uint8_t* derivedKey, size_t derivedKeyLen);
