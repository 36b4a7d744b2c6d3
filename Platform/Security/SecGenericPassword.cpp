/*
 * Stores and reads one password text per service and account by building a generic-password query
 * and passing it to SecItemCopyMatching or SecItemUpdateOrAdd. The text is converted to UTF-8 data
 * on the way in and back to a string on the way out.
 */
#include "Platform/Security/SecGenericPassword.h"

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

namespace {

// Both calls address an item by the same three keys, so a password set for a pair is found by a
// copy with that pair.
Ref<NSMutableDictionary> queryFor(const Ref<NSString>& service, const Ref<NSString>& account) {
    auto query = NSMutableDictionary::dictionary();
    query->setObjectForKey(kSecClassGenericPassword, kSecClass);
    query->setObjectForKey(service, kSecAttrService);
    query->setObjectForKey(account, kSecAttrAccount);
    return query;
}

}  // namespace

OSStatus SecGenericPasswordCopy(const Ref<NSString>& service, const Ref<NSString>& account, Ref<NSString>* password) {
    // The output is cleared first so that it is nil on every failure.
    if (password) *password = nullptr;
    if (!service || !account) return errSecParam;
    Ref<NSMutableDictionary> query = queryFor(service, account);
    query->setObjectForKey(NSNumber::numberWithBool(true), kSecReturnData);
    Id result;
    OSStatus status = SecItemCopyMatching(query, &result);
    if (status != errSecSuccess) return status;
    auto data = as<NSData>(result);
    // Data that does not convert to a string is reported as errSecDecode instead of an empty
    // password.
    Ref<NSString> text = data ? NSString::stringWithData(data, NSUTF8StringEncoding) : nullptr;
    if (!text) return errSecDecode;
    if (password) *password = text;
    return errSecSuccess;
}

OSStatus SecGenericPasswordSet(const Ref<NSString>& password, const Ref<NSString>& service,
                               const Ref<NSString>& account) {
    if (!password || !service || !account) return errSecParam;
    // Updating first keeps the old secret if sealing or writing fails, and an add happens only
    // when nothing matches.
    return SecItemUpdateOrAdd(queryFor(service, account), password->dataUsingEncoding(NSUTF8StringEncoding));
}
