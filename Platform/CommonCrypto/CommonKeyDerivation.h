#pragma once
// Constants of the cryptography service's password-based key derivation. The derivation function,
// CCKeyDerivationPBKDF, is the library's own (Kestrel/Encryption/KeyDerivation/PBKDF2).

#include <cstdint>

using CCPBKDFAlgorithm = uint32_t;
enum : CCPBKDFAlgorithm { kCCPBKDF2 = 2 };

// The pseudo-random functions of PBKDF2.
using CCPseudoRandomAlgorithm = uint32_t;
enum : CCPseudoRandomAlgorithm {
    kCCPRFHmacAlgSHA1 = 1,
    kCCPRFHmacAlgSHA224 = 2,
    kCCPRFHmacAlgSHA256 = 3,
    kCCPRFHmacAlgSHA384 = 4,
    kCCPRFHmacAlgSHA512 = 5,
};
