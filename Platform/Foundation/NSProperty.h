#pragma once
// Declared properties: each class that takes part in copying or setting values by key lists the
// properties it declares itself (not those it inherits), in a fixed order, each with a getter and a
// setter over object-model values. Scalars travel as NSNumber, structures as NSValue, objects as they
// are. A class attaches its table to its record with NSClass::setDeclaredProperties; the table is
// written beside the class, in a file of its own.

#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSValue.h"

struct NSDeclaredProperty {
    const char* name;
    Id (*getter)(const NSObject& receiver);
    void (*setter)(NSObject& receiver, const Id& value);  // null for a read-only property
};

// The properties a class declares itself, in their order (empty for a class without a table).
struct NSPropertyList {
    const NSDeclaredProperty* first;
    std::size_t count;
    const NSDeclaredProperty* begin() const { return first; }
    const NSDeclaredProperty* end() const { return first + count; }
};

NSPropertyList NSClassDeclaredProperties(const NSClass* cls);
// The property of that name that the class declares itself; null when it declares none of that name.
const NSDeclaredProperty* NSClassDeclaredProperty(const NSClass* cls, std::string_view name);
// The property of that name on the class or its nearest superclass that declares one.
const NSDeclaredProperty* NSClassFindProperty(const NSClass* cls, std::string_view name);
// Sets a property by name through its setter (inherited properties too); false when the object's class
// has no such settable property.
bool NSObjectSetValueForProperty(NSObject& object, std::string_view name, const Id& value);
// Reads a property by name through its getter; nil when the object's class has no such property.
Id NSObjectValueForProperty(const NSObject& object, std::string_view name);

namespace kestrel_detail {
template <class>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Element = T;
};

// A property value as an object: numbers for scalars, NSValue for structures.
template <class T>
Id boxProperty(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return NSNumber::numberWithBool(value);
    } else if constexpr (std::is_enum_v<T>) {
        return NSNumber::numberWithLongLong(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return NSNumber::numberWithUnsignedLongLong(value);
    } else if constexpr (std::is_integral_v<T>) {
        return NSNumber::numberWithLongLong(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return NSNumber::numberWithDouble(value);
    } else if constexpr (IsRef<T>::value) {
        return std::static_pointer_cast<NSObject>(value);
    } else {
        return NSValue::valueWith(value);
    }
}

// The object as a property value: a zero value (nil) when it is of another kind.
template <class T>
T unboxProperty(const Id& value) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        auto number = as<NSNumber>(value);
        if (!number) return T{};
        if constexpr (std::is_same_v<T, bool>) {
            return number->boolValue();
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(number->doubleValue());
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(number->longLongValue());
        } else if constexpr (std::is_unsigned_v<T>) {
            // Saturated at the property's limits, as the number's own accessors are at theirs.
            unsigned long long wide = number->unsignedLongLongValue();
            return std::in_range<T>(wide) ? static_cast<T>(wide) : std::numeric_limits<T>::max();
        } else {
            long long wide = number->longLongValue();
            if (std::in_range<T>(wide)) return static_cast<T>(wide);
            return wide < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        }
    } else if constexpr (IsRef<T>::value) {
        return as<typename IsRef<T>::Element>(value);
    } else {
        auto boxed = as<NSValue>(value);
        return boxed ? boxed->get<T>() : T{};
    }
}

template <class>
struct GetterTraits;
template <class C, class R>
struct GetterTraits<R (C::*)() const> {
    using Value = std::decay_t<R>;
};
template <class C, class R>
struct GetterTraits<R (C::*)()> {
    using Value = std::decay_t<R>;
};
template <class>
struct SetterTraits;
template <class C, class P>
struct SetterTraits<void (C::*)(P)> {
    using Value = std::decay_t<P>;
};
}  // namespace kestrel_detail

// One entry of a table for class T, from its getter and setter members (the setter may be nullptr).
template <class T, auto Getter, auto Setter>
constexpr NSDeclaredProperty NSPropertyMake(const char* name) {
    using Value = typename kestrel_detail::GetterTraits<decltype(Getter)>::Value;
    NSDeclaredProperty description{name, nullptr, nullptr};
    description.getter = [](const NSObject& receiver) -> Id {
        auto& object = const_cast<T&>(static_cast<const T&>(receiver));
        return kestrel_detail::boxProperty<Value>((object.*Getter)());
    };
    if constexpr (!std::is_same_v<decltype(Setter), std::nullptr_t>) {
        using Argument = typename kestrel_detail::SetterTraits<decltype(Setter)>::Value;
        description.setter = [](NSObject& receiver, const Id& value) {
            (static_cast<T&>(receiver).*Setter)(kestrel_detail::unboxProperty<Argument>(value));
        };
    }
    return description;
}

// Table entries: K_PROPERTY(UILabel, "text", text, setText), K_READONLY_PROPERTY(UIView, "layer", layer).
#define K_PROPERTY(Class, name, getter, setter) NSPropertyMake<Class, &Class::getter, &Class::setter>(name)
#define K_READONLY_PROPERTY(Class, name, getter) NSPropertyMake<Class, &Class::getter, nullptr>(name)

// Attaches a table (an array of static storage) to the class's record.
template <std::size_t N>
void NSClassSetDeclaredProperties(const Class& cls, const NSDeclaredProperty (&table)[N]) {
    cls->setDeclaredProperties(table, N);
}
