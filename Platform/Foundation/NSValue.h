/*
 * An NSValue keeps its value in a shared, immutable, type-erased box. valueWith<T> wraps a copy in
 * a Box<T>, and the getters check the box's type_info before casting back. Naming, describing and
 * equality all go through the box's virtual methods, which call NSValueType<T> and T's ==. Because
 * the box never changes, copy hands back the same object.
 */
#pragma once
// A boxed plain value (geometry, ranges, pointers, selectors). Each boxable type has an NSValueType
// specialisation naming it and describing it; modules add their own types the same way.

#include <string>
#include <typeinfo>

#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

// NSValueType<T> (declared in FoundationFwd.h): static const char* name; static std::string describe(const T&);

template <>
struct NSValueType<CGPoint> {
    // The text that objCType returns for a boxed CGPoint; it is not a type encoding.
    static constexpr const char* name = "CGPoint";
    static std::string describe(const CGPoint& v);
};
template <>
struct NSValueType<CGSize> {
    static constexpr const char* name = "CGSize";
    static std::string describe(const CGSize& v);
};
template <>
struct NSValueType<CGRect> {
    static constexpr const char* name = "CGRect";
    static std::string describe(const CGRect& v);
};
template <>
struct NSValueType<NSRange> {
    static constexpr const char* name = "NSRange";
    static std::string describe(const NSRange& v);
};
template <>
struct NSValueType<SEL> {
    static constexpr const char* name = "SEL";
    // A selector describes as its name alone.
    static std::string describe(const SEL& v) { return v.name(); }
};
template <>
struct NSValueType<const void*> {
    static constexpr const char* name = "pointer";
    static std::string describe(const void* const& v);
};

class NSValue : public NSObject {
    K_CLASS(NSValue, NSObject)

    template <class T>
    static Ref<NSValue> valueWith(const T& value) {
        auto v = make<NSValue>();
        // A boxable T needs an NSValueType specialisation for its name and description, and an ==
        // for Box<T>::equals.
        v->box_ = std::make_shared<Box<T>>(value);
        return v;
    }
    static Ref<NSValue> valueWithCGPoint(CGPoint v);
    static Ref<NSValue> valueWithCGSize(CGSize v);
    static Ref<NSValue> valueWithCGRect(CGRect v);
    static Ref<NSValue> valueWithRange(NSRange v);
    static Ref<NSValue> valueWithPointer(const void* v);
    static Ref<NSValue> valueWithSelector(const SEL& v);

    template <class T>
    bool holds() const {
        // The type must match exactly: valueWithPointer boxes const void*, so holds<void*>() is
        // false on it.
        return box_ && box_->type() == typeid(T);
    }
    // The boxed value; a zero value when the box holds another type.
    template <class T>
    T get() const {
        // Guards the static_cast below; for example, CGRectValue on a boxed CGPoint gives a zero
        // rectangle.
        if (!holds<T>()) return T{};
        return static_cast<const Box<T>&>(*box_).value;
    }
    CGPoint CGPointValue() const { return get<CGPoint>(); }
    CGSize CGSizeValue() const { return get<CGSize>(); }
    CGRect CGRectValue() const { return get<CGRect>(); }
    NSRange rangeValue() const { return get<NSRange>(); }
    const void* pointerValue() const { return get<const void*>(); }
    SEL selectorValue() const { return get<SEL>(); }
    // The boxed type's name ("CGRect"), empty for an empty box; a number's own encoding.
    virtual const char* objCType() const { return box_ ? box_->name() : ""; }

    Ref<NSString> description() const override;
    NSUInteger hash() const override;
    Id copy() const override { return self(); }

protected:
    NSValue() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    struct BoxBase {
        virtual ~BoxBase() = default;
        virtual const std::type_info& type() const = 0;
        virtual const char* name() const = 0;
        virtual std::string describe() const = 0;
        virtual bool equals(const BoxBase& other) const = 0;
    };
    template <class T>
    struct Box : BoxBase {
        // Keeps its own copy of the value.
        explicit Box(const T& v) : value(v) {}
        T value;
        const std::type_info& type() const override { return typeid(T); }
        const char* name() const override { return NSValueType<T>::name; }
        std::string describe() const override { return NSValueType<T>::describe(value); }
        bool equals(const BoxBase& other) const override {
            // The type test comes first, so the static_cast only ever sees a Box<T>.
            return other.type() == typeid(T) && static_cast<const Box<T>&>(other).value == value;
        }
    };
    // Null until valueWith sets it; every method above treats null as an empty box.
    std::shared_ptr<const BoxBase> box_;
};
