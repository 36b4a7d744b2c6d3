#pragma once
#include "Platform/Foundation/NSObject.h"

// The HMAC of a message under a text key, computed on first request and kept. Every byte of the message
// and of the key's UTF-8 text takes part, zero bytes included.
//
//   auto hmac = make<KEncryptionHMAC>();
//   hmac->initWithKeyData(ns("key"), message);
//   hmac->setAlgorithm(KEncryptionHMACAlgorithmSHA256);
//   Ref<NSData> mac = hmac->HMAC();


extern const Ref<NSString> KEncryptionHMACAlgorithmSHA1;
extern const Ref<NSString> KEncryptionHMACAlgorithmSHA224;
extern const Ref<NSString> KEncryptionHMACAlgorithmSHA256;
extern const Ref<NSString> KEncryptionHMACAlgorithmSHA384;
extern const Ref<NSString> KEncryptionHMACAlgorithmSHA512;
extern const Ref<NSString> KEncryptionHMACAlgorithmMD5;

class KEncryptionHMAC : public NSObject {
    K_CLASS(KEncryptionHMAC, NSObject)

    // init, then keeps the key and the message.
    void initWithKeyData(const Ref<NSString>& key, const Ref<NSData>& data);
    // The algorithm KEncryptionHMACAlgorithmSHA1.
    void init();

    // The MAC, computed on the first call; later calls, and later changes of the algorithm, give the
    // same object. A nil key or message counts as empty.
    Ref<NSData> HMAC();

    // The service's HMAC algorithm and MAC length of the algorithm; an algorithm outside the six
    // constants fails the assertion "Unknown algorithm".
    int algorithmConstant() const;
    int algorithmDigestLength() const;

    const Ref<NSString>& algorithm() const { return algorithm_; }
    void setAlgorithm(const Ref<NSString>& algorithm) { algorithm_ = algorithm; }

protected:
    KEncryptionHMAC() = default;

private:
    Ref<NSString> key_;
    Ref<NSData> data_;
    Ref<NSString> algorithm_ = KEncryptionHMACAlgorithmSHA1;
    Ref<NSData> HMAC_;
};
