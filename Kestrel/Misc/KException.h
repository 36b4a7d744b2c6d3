#pragma once
// The library's exceptions. Each carries a programming error or misuse with a fixed reason text; the
// name of each is its class name. The class methods build exceptions; those whose names begin with
// "throw" raise one only when the result they are given is NO.

#include <string_view>

#include "Platform/Foundation/NSException.h"

// Declares what every library exception class has: the platform's constructors, a raise() that throws
// the class's own type, and exceptionWithReason() named after the class.
#define K_EXCEPTION_CLASS(Name, Base)                                                           \
public:                                                                                         \
    using Base::Base;                                                                           \
    static constexpr const char* className = #Name;                                             \
    static Name exceptionWithReason(const Ref<NSString>& reason, const Ref<NSDictionary>& userInfo) { \
        return Name(ns(#Name), reason, userInfo);                                               \
    }                                                                                           \
    [[noreturn]] void raise() const override { throw *this; }

class KException : public NSException {
    K_EXCEPTION_CLASS(KException, NSException)
};

// A call made in the wrong state ("Cannot stop if animation is not running").
class KLogicException : public KException {
    K_EXCEPTION_CLASS(KLogicException, KException)
};

class KInvalidArgumentException : public KException {
    K_EXCEPTION_CLASS(KInvalidArgumentException, KException)

    // "The argument %@, to [%@-%@] is invalid (%@ given)": the argument's name (or a property path of it),
    // the target's class (the class itself for a class target), the selector and the value.
    static KInvalidArgumentException exceptionWithArgumentName(std::string_view argumentName, const Id& value,
                                                               const NSObject* target, const SEL& method,
                                                               const Ref<NSDictionary>& userInfo);
    // "The argument %@, to %@() is invalid (%@ given)", for free functions.
    static KInvalidArgumentException exceptionWithArgumentName(std::string_view argumentName, const Id& value,
                                                               const char* function,
                                                               const Ref<NSDictionary>& userInfo);
    // Raise the exception above when failingResult is NO (callers pass the test that must hold).
    static void throwExceptionWithArgumentName(std::string_view argumentName, const Id& value, const NSObject* target,
                                               const SEL& method, const Ref<NSDictionary>& userInfo,
                                               bool failingResult);
    static void throwExceptionWithArgumentName(std::string_view argumentName, const Id& value, const char* function,
                                               const Ref<NSDictionary>& userInfo, bool failingResult);
};

class KErrorException : public KException {
    K_EXCEPTION_CLASS(KErrorException, KException)

    // "{%ld},<%@>, \"%@\"" with the error's code, domain and localized description.
    static KErrorException exceptionWithError(const Ref<NSError>& error, const Ref<NSDictionary>& userInfo);
    static void throwExceptionWithError(const Ref<NSError>& error, const Ref<NSDictionary>& userInfo,
                                        bool failingResult);
};

class KAbstractMethodException : public KException {
    K_EXCEPTION_CLASS(KAbstractMethodException, KException)

    // "Please override [%@-%@] in %@" with the abstract class, the selector and the receiver's class.
    static KAbstractMethodException exceptionWithMethod(const SEL& method, const Class& abstractClass,
                                                        const NSObject* receiver, const Ref<NSDictionary>& userInfo);
};

class KUnsupportedMethodException : public KException {
    K_EXCEPTION_CLASS(KUnsupportedMethodException, KException)

    // "%@ is unsupported on %@" with the selector and the target's own description.
    static KUnsupportedMethodException exceptionWithTarget(const NSObject* target, const SEL& method,
                                                           const Ref<NSDictionary>& userInfo);
};
