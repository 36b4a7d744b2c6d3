#pragma once
// The format engine behind stringWithFormat, appendFormat and NSLog.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "Platform/Foundation/NSObject.h"

// One argument of a format: integers, floating values, C and C++ text, objects (for %@) and pointers.
struct NSFormatArgument {
    enum class Kind { Signed, Unsigned, Floating, Text, Object, Pointer };
    Kind kind;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    std::string_view text;
    bool nullText = false;
    const NSObject* object = nullptr;
    const void* pointer = nullptr;

    NSFormatArgument(bool v) : kind(Kind::Signed), i(v) {}
    template <class T>
        requires std::is_integral_v<T> && std::is_signed_v<T>
    NSFormatArgument(T v) : kind(Kind::Signed), i(v) {}
    template <class T>
        requires std::is_integral_v<T> && std::is_unsigned_v<T>
    NSFormatArgument(T v) : kind(Kind::Unsigned), u(v) {}
    template <class T>
        requires std::is_enum_v<T>
    NSFormatArgument(T v) : NSFormatArgument(static_cast<std::underlying_type_t<T>>(v)) {}
    NSFormatArgument(double v) : kind(Kind::Floating), d(v) {}
    NSFormatArgument(const char* v) : kind(Kind::Text), text(v ? v : ""), nullText(v == nullptr) {}
    NSFormatArgument(const std::string& v) : kind(Kind::Text), text(v) {}
    NSFormatArgument(std::string_view v) : kind(Kind::Text), text(v) {}
    NSFormatArgument(const SEL& v) : kind(Kind::Text), text(v.name()) {}
    NSFormatArgument(std::nullptr_t) : kind(Kind::Object) {}
    template <class T>
        requires std::is_base_of_v<NSObject, T>
    NSFormatArgument(const Ref<T>& v) : kind(Kind::Object), object(v.get()) {}
    template <class T>
        requires std::is_base_of_v<NSObject, T>
    NSFormatArgument(const T* v) : kind(Kind::Object), object(v) {}
    NSFormatArgument(const void* v) : kind(Kind::Pointer), pointer(v) {}
};

// Formats as the platform's string formats do: %@ writes an object's description ("(null)" for nil),
// and the printf conversions (d i u x X o f e g s c C p %, with flags, width, precision and the
// length modifiers h hh l ll q z t) convert whatever argument they are given.
std::string NSFormatToString(std::string_view format, std::span<const NSFormatArgument> arguments);
