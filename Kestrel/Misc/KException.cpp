/*
 * Builds the reason texts of the library's exceptions and raises them on request. A helper turns a
 * target or receiver into a class name, and a class target gives its own name. Each throw...
 * method forwards to its builder and raises only when the result it is handed is false, so callers
 * pass the condition that must hold.
 */
#include "Kestrel/Misc/KException.h"

#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

namespace {
// The class of a target; a class target names itself.
Ref<NSString> targetClassName(const NSObject* target) {
    if (!target) return nullptr;
    // A class object answers with its own name, so a call on a class reports that class rather
    // than the class of the class object. Any other object answers with its className, and a nil
    // target gives a nil name.
    if (auto* cls = dynamic_cast<const NSClass*>(target)) return NSString::fromUTF8(cls->name());
    return target->className();
}
}  // namespace

KInvalidArgumentException KInvalidArgumentException::exceptionWithArgumentName(std::string_view argumentName,
                                                                               const Id& value, const NSObject* target,
                                                                               const SEL& method,
                                                                               const Ref<NSDictionary>& userInfo) {
    // Example: requireArgument with nil for supportedOptionNames on a KOptionsStore gives "The
    // argument supportedOptionNames, to [KOptionsStore-setSupportedOptionNames:] is invalid (<log
    // description of nil> given)".
    return exceptionWithReason(NSString::stringWithFormat("The argument %@, to [%@-%@] is invalid (%@ given)",
                                                          argumentName, targetClassName(target), method.name(), NSLogDescription(value)),
                               userInfo);
}

KInvalidArgumentException KInvalidArgumentException::exceptionWithArgumentName(std::string_view argumentName,
                                                                               const Id& value, const char* function,
                                                                               const Ref<NSDictionary>& userInfo) {
    // The function name is printed as passed, followed by ().
    return exceptionWithReason(NSString::stringWithFormat("The argument %@, to %@() is invalid (%@ given)",
                                                          argumentName, function, NSLogDescription(value)),
                               userInfo);
}

void KInvalidArgumentException::throwExceptionWithArgumentName(std::string_view argumentName, const Id& value,
                                                               const NSObject* target, const SEL& method,
                                                               const Ref<NSDictionary>& userInfo, bool failingResult) {
    // Raises only when failingResult is false, and raise throws the built exception by value as
    // its own class.
    if (!failingResult) exceptionWithArgumentName(argumentName, value, target, method, userInfo).raise();
}

void KInvalidArgumentException::throwExceptionWithArgumentName(std::string_view argumentName, const Id& value,
                                                               const char* function, const Ref<NSDictionary>& userInfo,
                                                               bool failingResult) {
    if (!failingResult) exceptionWithArgumentName(argumentName, value, function, userInfo).raise();
}

KErrorException KErrorException::exceptionWithError(const Ref<NSError>& error, const Ref<NSDictionary>& userInfo) {
    // A nil error still gives an exception, with code 0 and a nil domain and description. Example:
    // code 3 in domain com.kestrel.KEncryptionCryptor reads {3},<com.kestrel.KEncryptionCryptor>,
    // followed by the quoted description.
    return exceptionWithReason(
        NSString::stringWithFormat("{%ld},<%@>, \"%@\"", error ? error->code() : 0L, error ? error->domain() : nullptr,
                                   error ? error->localizedDescription() : nullptr),
        userInfo);
}

void KErrorException::throwExceptionWithError(const Ref<NSError>& error, const Ref<NSDictionary>& userInfo,
                                              bool failingResult) {
    if (!failingResult) exceptionWithError(error, userInfo).raise();
}

KAbstractMethodException KAbstractMethodException::exceptionWithMethod(const SEL& method, const Class& abstractClass,
                                                                       const NSObject* receiver,
                                                                       const Ref<NSDictionary>& userInfo) {
    // The abstract class is formatted with %@, while the receiver goes through the class-name
    // helper, so a class receiver is named as itself.
    return exceptionWithReason(NSString::stringWithFormat("Please override [%@-%@] in %@", abstractClass,
                                                          method.name(), targetClassName(receiver)),
                               userInfo);
}

KUnsupportedMethodException KUnsupportedMethodException::exceptionWithTarget(const NSObject* target, const SEL& method,
                                                                             const Ref<NSDictionary>& userInfo) {
    // Unlike the builders above, this one formats the target directly, so the reason shows its
    // description rather than its class name.
    return exceptionWithReason(NSString::stringWithFormat("%@ is unsupported on %@", method.name(), target), userInfo);
}
