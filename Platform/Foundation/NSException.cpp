/*
 * Defines the platform's standard exception names and builds NSException objects from them,
 * keeping name and reason as UTF-8 text. KAssertionFailed turns a failed K_ASSERT into a thrown
 * NSInternalInconsistencyException that carries its source file and line in userInfo.
 * KExceptionLogText reads those two entries back, so the log line for an assertion ends with its
 * place.
 */
#include "Platform/Foundation/NSException.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

const Ref<NSString> NSGenericException = ns("NSGenericException");
const Ref<NSString> NSInvalidArgumentException = ns("NSInvalidArgumentException");
const Ref<NSString> NSRangeException = ns("NSRangeException");
const Ref<NSString> NSInternalInconsistencyException = ns("NSInternalInconsistencyException");

NSException::NSException(std::string name, std::string reason, Ref<NSDictionary> userInfo)
    : name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo)) {}

// A nil name or reason is kept as empty text, so name() and reason() then answer an empty string
// rather than nil.
NSException::NSException(const Ref<NSString>& name, const Ref<NSString>& reason, Ref<NSDictionary> userInfo)
    : name_(name ? name->utf8() : ""), reason_(reason ? reason->utf8() : ""), userInfo_(std::move(userInfo)) {}

NSException::NSException(const Ref<NSString>& name, std::string reason, Ref<NSDictionary> userInfo)
    : name_(name ? name->utf8() : ""), reason_(std::move(reason)), userInfo_(std::move(userInfo)) {}

// Builds a new NSString from the stored text on every call.
Ref<NSString> NSException::name() const { return NSString::stringWithUTF8String(name_); }

Ref<NSString> NSException::reason() const { return NSString::stringWithUTF8String(reason_); }

void KAssertionFailed(const char* condition, const std::string& message, const char* file, int line) {
    // With an empty message and condition "count > 0", the reason is "Assertion failed: count >
    // 0".
    std::string reason = message.empty() ? std::string("Assertion failed: ") + condition : message;
    throw NSException(NSInternalInconsistencyException, reason,
                      NSDictionary::dictionaryWithEntries({{ns("NSAssertFile"), ns(file)},
                                                           {ns("NSAssertLine"), NSNumber::numberWithInt(line)}}));
}

std::string KExceptionLogText(const std::exception& exception) {
    std::string text = exception.what();
    // Any other std::exception has no userInfo, so only its what() text is logged.
    const auto* raised = dynamic_cast<const NSException*>(&exception);
    Ref<NSDictionary> userInfo = raised ? raised->userInfo() : nullptr;
    auto file = userInfo ? as<NSString>(userInfo->objectForKey("NSAssertFile")) : nullptr;
    auto line = userInfo ? as<NSNumber>(userInfo->objectForKey("NSAssertLine")) : nullptr;
    if (file && line) text += " (" + file->utf8() + ":" + std::to_string(line->intValue()) + ")";
    return text;
}
