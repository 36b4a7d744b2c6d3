#pragma once
// Exceptions as the platform raises them: a name, a reason and an optional userInfo dictionary.
// They are C++ exceptions, thrown by value and caught by reference.

#include <exception>
#include <string>

#include "Platform/Foundation/NSString.h"

class NSException : public std::exception {
public:
    NSException(std::string name, std::string reason, Ref<NSDictionary> userInfo = nullptr);
    NSException(const Ref<NSString>& name, const Ref<NSString>& reason, Ref<NSDictionary> userInfo = nullptr);
    NSException(const Ref<NSString>& name, std::string reason, Ref<NSDictionary> userInfo = nullptr);

    static NSException exceptionWithName(const Ref<NSString>& name, const Ref<NSString>& reason,
                                         const Ref<NSDictionary>& userInfo) {
        return NSException(name, reason, userInfo);
    }

    Ref<NSString> name() const;
    Ref<NSString> reason() const;
    const Ref<NSDictionary>& userInfo() const { return userInfo_; }
    const std::string& nameText() const { return name_; }
    const std::string& reasonText() const { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

    // Throws this exception as its own most-derived type; every subclass overrides it.
    [[noreturn]] virtual void raise() const { throw *this; }

private:
    std::string name_;
    std::string reason_;
    Ref<NSDictionary> userInfo_;
};

extern const Ref<NSString> NSGenericException;
extern const Ref<NSString> NSInvalidArgumentException;
extern const Ref<NSString> NSRangeException;
extern const Ref<NSString> NSInternalInconsistencyException;

// Consistency check that stays active in every build type: raises NSInternalInconsistencyException
// whose reason is exactly the message (the condition's text when the message is empty) and whose
// userInfo holds the place: "NSAssertFile" (the file) and "NSAssertLine" (the line, a number).
[[noreturn]] void KAssertionFailed(const char* condition, const std::string& message, const char* file, int line);

// The text under which a caught exception is logged: its reason (what()), followed by " (file:line)"
// when it is an assertion's exception that carries its place.
std::string KExceptionLogText(const std::exception& exception);

#define K_ASSERT(condition, message)                                          \
    do {                                                                      \
        if (!(condition)) KAssertionFailed(#condition, (message), __FILE__, __LINE__); \
    } while (0)
