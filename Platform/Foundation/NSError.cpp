/*
 * Defines the error domains and userInfo keys, and builds errors from a domain, a code and a copy
 * of a userInfo dictionary. The description is written into the caller's NSDescription::Text
 * through NSFormatAppend, so a large userInfo stays within that text's bounds. Equality compares
 * code, domain and userInfo.
 */
#include "Platform/Foundation/NSError.h"

#include <cstring>

#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSStringFormat.h"

const Ref<NSString> NSCocoaErrorDomain = ns("NSCocoaErrorDomain");
const Ref<NSString> NSPOSIXErrorDomain = ns("NSPOSIXErrorDomain");
const Ref<NSString> NSOSStatusErrorDomain = ns("NSOSStatusErrorDomain");
const Ref<NSString> NSLocalizedDescriptionKey = ns("NSLocalizedDescription");
const Ref<NSString> NSLocalizedFailureReasonErrorKey = ns("NSLocalizedFailureReason");
const Ref<NSString> NSUnderlyingErrorKey = ns("NSUnderlyingError");
const Ref<NSString> NSFilePathErrorKey = ns("NSFilePath");
const Ref<NSString> NSDebugDescriptionErrorKey = ns("NSDebugDescription");

K_DEFINE_CLASS(NSError)

Ref<NSError> NSError::errorWithDomain(const Ref<NSString>& domain, NSInteger code, const Ref<NSDictionary>& userInfo) {
    auto e = make<NSError>();
    e->domain_ = domain;
    e->code_ = code;
    // Copied so that later changes to a caller's mutable dictionary do not reach the error.
    e->userInfo_ = userInfo ? as<NSDictionary>(userInfo->copy()) : nullptr;
    return e;
}

Ref<NSDictionary> NSError::userInfoWithDescription(const Ref<NSString>& description) {
    // No description means no userInfo at all, rather than an empty dictionary.
    if (!description) return nullptr;
    return NSDictionary::dictionaryWithObjectForKey(description, NSLocalizedDescriptionKey);
}

Ref<NSError> NSError::errorWithPOSIXCode(int code, const Ref<NSString>& path) {
    auto info = NSMutableDictionary::dictionary();
    // strerror's text for the code becomes the localized description.
    info->setObjectForKey(NSString::fromUTF8(std::strerror(code)), NSLocalizedDescriptionKey);
    if (path) info->setObjectForKey(path, NSFilePathErrorKey);
    return errorWithDomain(NSPOSIXErrorDomain, code, info);
}

Ref<NSString> NSError::localizedDescription() const {
    if (userInfo_) {
        // Only a string under the key is used; any other value falls through to the generic text.
        if (auto text = as<NSString>(userInfo_->objectForKey(NSLocalizedDescriptionKey))) return text;
    }
    return NSString::stringWithFormat("The operation couldn’t be completed. (%@ error %ld.)", domain_, code_);
}

Ref<NSString> NSError::localizedFailureReason() const {
    return userInfo_ ? as<NSString>(userInfo_->objectForKey(NSLocalizedFailureReasonErrorKey)) : nullptr;
}

Ref<NSString> NSError::description() const { return NSDescription::describe(*this); }

void NSError::appendDescription(NSDescription::Text& out, int) const {
    // The user info may hold anything from outside: it is written into the same text, within its bounds.
    if (userInfo_ && userInfo_->count()) {
        // The userInfo part is included only when it has entries.
        return NSFormatAppend(out, "Error Domain=%@ Code=%ld \"%@\" UserInfo=%@", domain_, code_, localizedDescription(),
                              userInfo_);
    }
    NSFormatAppend(out, "Error Domain=%@ Code=%ld \"%@\"", domain_, code_, localizedDescription());
}

// Domain hash mixed with the code; a nil domain contributes 0.
NSUInteger NSError::hash() const { return (domain_ ? domain_->hash() : 0) ^ static_cast<NSUInteger>(code_); }

bool NSError::isEqualToObject(const NSObject& other) const {
    auto* error = dynamic_cast<const NSError*>(&other);
    if (!error || error->code_ != code_) return false;
    if (!(domain_ ? domain_->isEqual(error->domain_) : !error->domain_)) return false;
    // If either userInfo is nil, the errors are equal only when both are nil.
    if (!userInfo_ || !error->userInfo_) return !userInfo_ == !error->userInfo_;
    return userInfo_->isEqual(error->userInfo_);
}
