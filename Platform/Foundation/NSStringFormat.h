#pragma once
// The format engine behind stringWithFormat, appendFormat, NSLog and the descriptions that classes write
// from a format. Each "%@" writes its object's description within NSLogDescriptionMaximumLength and
// NSLogDescriptionMaximumDepth (Platform/Foundation/NSDescription.h) while it is built, whatever the
// object, so that no formatted text holds more of a value from outside than that.

#include <cstddef>
#include <cstdint>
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
// length modifiers h hh l ll q z t) convert whatever argument they are given. A description, and any text
// given to %@, is cut at NSLogDescriptionMaximumLength bytes and ended with "..."; collections are written
// NSLogDescriptionMaximumDepth levels deep. The whole text is cut so at maximumLength bytes.
std::string NSFormatToString(std::string_view format, std::span<const NSFormatArgument> arguments,
                             size_t maximumLength = SIZE_MAX);
// Formats into a description's text, within its bounds: a class's appendDescription writes its format so.
void NSFormatAppendList(NSDescription::Text& out, std::string_view format, std::span<const NSFormatArgument> arguments);
template <class... A>
void NSFormatAppend(NSDescription::Text& out, std::string_view format, const A&... arguments) {
    const NSFormatArgument list[] = {NSFormatArgument(arguments)..., NSFormatArgument(nullptr)};
    NSFormatAppendList(out, format, std::span(list, sizeof...(A)));
}
