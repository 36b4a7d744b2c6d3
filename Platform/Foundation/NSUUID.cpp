/*
 * Makes, parses, prints, hashes and compares 16-byte identifiers through libuuid, with the bytes
 * as the only state. Equality and hashing both read those bytes, so equal identifiers hash alike.
 */
#include "Platform/Foundation/NSUUID.h"

#include <uuid/uuid.h>

#include <string_view>

K_DEFINE_CLASS(NSUUID)

Ref<NSUUID> NSUUID::UUID() {
    auto uuid = make<NSUUID>();
    uuid_generate_random(uuid->bytes_.data());
    return uuid;
}

Ref<NSUUID> NSUUID::UUIDWithUUIDString(const Ref<NSString>& text) {
    // Text of any length other than 36 is rejected before uuid_parse sees it.
    if (!text || text->utf8().size() != 36) return nullptr;
    auto uuid = make<NSUUID>();
    if (uuid_parse(text->UTF8String(), uuid->bytes_.data()) != 0) return nullptr;
    return uuid;
}

Ref<NSString> NSUUID::UUIDString() const {
    // Room for the 36 characters and the terminating NUL that uuid_unparse_upper writes.
    char text[37];
    uuid_unparse_upper(bytes_.data(), text);
    return ns(text);
}

Ref<NSString> NSUUID::description() const {
    return NSString::stringWithFormat("<NSUUID %p> %@", static_cast<const void*>(this), UUIDString());
}

NSUInteger NSUUID::hash() const {
    // Hashes the raw bytes viewed as characters, which keeps the hash consistent with the byte
    // comparison in isEqualToObject.
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()));
}

bool NSUUID::isEqualToObject(const NSObject& other) const {
    auto* uuid = dynamic_cast<const NSUUID*>(&other);
    return uuid && uuid->bytes_ == bytes_;
}
