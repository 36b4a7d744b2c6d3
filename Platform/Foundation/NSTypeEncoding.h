#pragma once
// The platform's type encodings of the scalar and structure types that values carry ("i", "{CGPoint=ff}"),
// with CGFloat a 32-bit float. A module whose structure type has an encoding specialises NSTypeEncoding
// beside the type. Classes are encoded as their instance structure, given here as "{Name=#}".

#include <string>

#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

// NSTypeEncoding<T> (declared in FoundationFwd.h): null for a type without an encoding.
template <>
inline constexpr const char* NSTypeEncoding<int> = "i";
template <>
inline constexpr const char* NSTypeEncoding<unsigned> = "I";
template <>
inline constexpr const char* NSTypeEncoding<Class> = "#";
template <>
inline constexpr const char* NSTypeEncoding<SEL> = ":";
template <>
inline constexpr const char* NSTypeEncoding<CGPoint> = "{CGPoint=ff}";
template <>
inline constexpr const char* NSTypeEncoding<CGSize> = "{CGSize=ff}";
template <>
inline constexpr const char* NSTypeEncoding<CGRect> = "{CGRect={CGPoint=ff}{CGSize=ff}}";

// "{Name=#}" for the class's instances.
std::string NSTypeEncodingOfClass(const NSClass& cls);
