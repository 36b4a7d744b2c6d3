/*
 * Registers the encryption module's fifteen classes through one call to registerClasses. The
 * includes above bring each registered type into scope for the template argument list, and the
 * header states that registration lets NSClassFromString find these classes by name.
 */
#include "Kestrel/Encryption/KEncryption.h"

#include "Kestrel/Encryption/Cryptor/KEncryptionCryptor.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"
#include "Kestrel/Encryption/Digest/KEncryptionDigest.h"
#include "Kestrel/Encryption/Digest/KEncryptionHMAC.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD2Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD4Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD5Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA1Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA224Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA256Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA384Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA512Digest.h"
#include "Kestrel/Encryption/EncryptedFile/KEncryptionEncryptedFileReader.h"
#include "Kestrel/Encryption/KeyDerivation/KEncryptionKeyDerivation.h"
#include "Kestrel/Encryption/KeyDerivation/PBKDF2/KEncryptionPBKDF2KeyDerivation.h"
#include "Platform/Foundation/NSObject.h"

void registerEncryptionClasses() {
    // The list covers digests, HMAC, cryptors, key derivers and the file reader. A new class in
    // the module that must be found by name has to be added to this list, and its header included
    // above.
    registerClasses<KEncryptionDigest, KEncryptionMD2Digest, KEncryptionMD4Digest, KEncryptionMD5Digest,
                    KEncryptionSHA1Digest, KEncryptionSHA224Digest, KEncryptionSHA256Digest,
                    KEncryptionSHA384Digest, KEncryptionSHA512Digest, KEncryptionHMAC, KEncryptionCryptor,
                    KEncryptionSymmetricCryptor, KEncryptionKeyDerivation, KEncryptionPBKDF2KeyDerivation,
                    KEncryptionEncryptedFileReader>();
}
