/*
 * Computes a keyed MAC with the service's one-shot CCHmac. The algorithm name is mapped through a
 * table to the service's constant and its MAC length. The key is the UTF-8 text of a string, and
 * the message is raw data. The result is computed on the first request and kept on the object.
 */
#include "Kestrel/Encryption/Digest/KEncryptionHMAC.h"

#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/CommonCrypto/CommonHMAC.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

// Each constant's value is its own name; lookup matches with isEqual, so an equal string made
// elsewhere selects the same entry.
const Ref<NSString> KEncryptionHMACAlgorithmSHA1 = ns("KEncryptionHMACAlgorithmSHA1");
const Ref<NSString> KEncryptionHMACAlgorithmSHA224 = ns("KEncryptionHMACAlgorithmSHA224");
const Ref<NSString> KEncryptionHMACAlgorithmSHA256 = ns("KEncryptionHMACAlgorithmSHA256");
const Ref<NSString> KEncryptionHMACAlgorithmSHA384 = ns("KEncryptionHMACAlgorithmSHA384");
const Ref<NSString> KEncryptionHMACAlgorithmSHA512 = ns("KEncryptionHMACAlgorithmSHA512");
const Ref<NSString> KEncryptionHMACAlgorithmMD5 = ns("KEncryptionHMACAlgorithmMD5");

K_DEFINE_CLASS(KEncryptionHMAC)

namespace {

struct Algorithm {
    // A reference to the global constant, so the table reads each name when lookup runs instead of
    // copying it during static initialisation.
    const Ref<NSString>& name;
    CCHmacAlgorithm constant;
    int length;
};

const Algorithm kAlgorithms[] = {
    {KEncryptionHMACAlgorithmSHA1, kCCHmacAlgSHA1, CC_SHA1_DIGEST_LENGTH},
    {KEncryptionHMACAlgorithmSHA224, kCCHmacAlgSHA224, CC_SHA224_DIGEST_LENGTH},
    {KEncryptionHMACAlgorithmSHA256, kCCHmacAlgSHA256, CC_SHA256_DIGEST_LENGTH},
    {KEncryptionHMACAlgorithmSHA384, kCCHmacAlgSHA384, CC_SHA384_DIGEST_LENGTH},
    {KEncryptionHMACAlgorithmSHA512, kCCHmacAlgSHA512, CC_SHA512_DIGEST_LENGTH},
    {KEncryptionHMACAlgorithmMD5, kCCHmacAlgMD5, CC_MD5_DIGEST_LENGTH},
};

// Searches linearly and returns the first entry whose name is equal; no match ends in the
// assertion and never returns.
const Algorithm& lookup(const Ref<NSString>& name) {
    for (const Algorithm& a : kAlgorithms) {
        if (a.name->isEqual(name)) return a;
    }
    KAssertionFailed("known algorithm", "Unknown algorithm", __FILE__, __LINE__);
}

}  // namespace

void KEncryptionHMAC::initWithKeyData(const Ref<NSString>& key, const Ref<NSData>& data) {
    // init runs first and resets the algorithm to SHA-1, so setAlgorithm has to come after this
    // call.
    init();
    key_ = key;
    data_ = data;
}

void KEncryptionHMAC::init() {
    algorithm_ = KEncryptionHMACAlgorithmSHA1;
}

Ref<NSData> KEncryptionHMAC::HMAC() {
    // The cached MAC wins whenever it is set, whatever the algorithm, key or message are now.
    if (HMAC_) return HMAC_;
    const Algorithm& algorithm = lookup(algorithm_);
    // The buffer length comes from the table, for example 32 bytes for SHA-256 or 16 for MD5.
    std::vector<uint8_t> mac(static_cast<size_t>(algorithm.length));
    // A nil key gives an empty view: a null pointer with size 0.
    std::string_view key = key_ ? std::string_view(key_->utf8()) : std::string_view();
    CCHmac(algorithm.constant, key.data(), key.size(), data_ ? data_->bytes() : nullptr,
           data_ ? data_->length() : 0, mac.data());
    HMAC_ = NSData::dataWithVector(std::move(mac));
    return HMAC_;
}

int KEncryptionHMAC::algorithmConstant() const {
    // Both accessors go through lookup, so an unknown algorithm fails the same assertion as
    // HMAC().
    return static_cast<int>(lookup(algorithm_).constant);
}

int KEncryptionHMAC::algorithmDigestLength() const {
    return lookup(algorithm_).length;
}
