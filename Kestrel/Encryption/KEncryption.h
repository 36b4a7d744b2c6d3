#pragma once
// The encryption module: digests and HMAC (Digest/), cryptors (Cryptor/), key derivation
// (KeyDerivation/, PBKDF2/) and the reader of passphrase-protected files (EncryptedFile/).

// Makes the records of the module's classes so that NSClassFromString finds them.
void registerEncryptionClasses();
