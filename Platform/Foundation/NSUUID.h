#pragma once
// Universally unique identifiers (random, version 4) through libuuid. The text form is the platform's:
// 36 characters, upper-case hexadecimal in groups of 8-4-4-4-12.

#include <array>

#include "Platform/Foundation/NSString.h"

class NSUUID : public NSObject {
    K_CLASS(NSUUID, NSObject)

    // A new random identifier.
    static Ref<NSUUID> UUID();
    // nil when the text is not a UUID (either case is accepted).
    static Ref<NSUUID> UUIDWithUUIDString(const Ref<NSString>& text);

    Ref<NSString> UUIDString() const;
    const std::array<unsigned char, 16>& bytes() const { return bytes_; }

    Ref<NSString> description() const override;
    NSUInteger hash() const override;
    Id copy() const override { return self(); }

protected:
    NSUUID() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    std::array<unsigned char, 16> bytes_{};
};
