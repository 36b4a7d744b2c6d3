#pragma once
// Recoverable failures: a domain, a code and a userInfo dictionary.

#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> NSCocoaErrorDomain;
extern const Ref<NSString> NSPOSIXErrorDomain;
extern const Ref<NSString> NSOSStatusErrorDomain;

extern const Ref<NSString> NSLocalizedDescriptionKey;
extern const Ref<NSString> NSLocalizedFailureReasonErrorKey;
extern const Ref<NSString> NSUnderlyingErrorKey;
extern const Ref<NSString> NSFilePathErrorKey;
extern const Ref<NSString> NSDebugDescriptionErrorKey;

enum : NSInteger {
    NSFileNoSuchFileError = 4,
    NSFileReadUnknownError = 256,
    NSFileReadNoPermissionError = 257,
    NSFileReadNoSuchFileError = 260,
    NSFileReadInapplicableStringEncodingError = 261,
    NSFileReadTooLargeError = 263,
    NSFileWriteUnknownError = 512,
    NSFileWriteNoPermissionError = 513,
    NSFileWriteInapplicableStringEncodingError = 517,
    NSFileWriteOutOfSpaceError = 640,
    NSPropertyListReadCorruptError = 3840,
    NSPropertyListWriteInvalidError = 3852,
};

class NSError : public NSObject {
    K_CLASS(NSError, NSObject)

    static Ref<NSError> errorWithDomain(const Ref<NSString>& domain, NSInteger code,
                                        const Ref<NSDictionary>& userInfo);
    // A userInfo dictionary holding only a localized description.
    static Ref<NSDictionary> userInfoWithDescription(const Ref<NSString>& description);
    // The error of a failed POSIX call: NSPOSIXErrorDomain, errno and strerror's text, with the path.
    static Ref<NSError> errorWithPOSIXCode(int code, const Ref<NSString>& path = nullptr);

    const Ref<NSString>& domain() const { return domain_; }
    NSInteger code() const { return code_; }
    const Ref<NSDictionary>& userInfo() const { return userInfo_; }
    // The userInfo's description, else "The operation couldn’t be completed. (<domain> error <code>.)"
    Ref<NSString> localizedDescription() const;
    Ref<NSString> localizedFailureReason() const;

    // "Error Domain=<domain> Code=<code> "<description>" UserInfo=<userInfo>"
    Ref<NSString> description() const override;
    void appendDescription(NSDescription::Text& out, int level) const override;
    NSUInteger hash() const override;
    Id copy() const override { return self(); }

protected:
    NSError() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    Ref<NSString> domain_;
    NSInteger code_ = 0;
    Ref<NSDictionary> userInfo_;
};
