#pragma once
// Numbers and booleans. A number remembers whether it was made as a boolean, an integer or a floating
// value, and an unsigned integer above the signed 64-bit range stays unsigned (its description,
// unsignedLongLongValue). Equality and order are by exact value across kinds (1 == 1.0 == YES; 2^64 - 1 is
// neither -1 nor the double 2^64), as the platform's numbers compare. As on the platform, a number is a
// kind of NSValue that boxes no structure: a reader of a boxed structure finds none in it (the zero
// value), and a check for an NSValue accepts it.
//
// The integer accessors read the exact value into their type: a value past the type's limits reads as the
// nearest limit (1e308 and 2^64 - 1 as INT_MAX for intValue, -1 as 0 for the unsigned ones), NaN as 0,
// and a floating value within the range is truncated toward zero. Numbers from outside (a merged setting,
// a document) thus never wrap around into another value.

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSValue.h"

class NSNumber : public NSValue {
    K_CLASS(NSNumber, NSValue)
    enum class Kind : uint8_t { Bool, Int, UInt, Float, Double };

    static Ref<NSNumber> numberWithBool(bool value);
    static Ref<NSNumber> numberWithInt(int value) { return numberWithLongLong(value); }
    static Ref<NSNumber> numberWithUnsignedInt(unsigned value) { return numberWithLongLong(value); }
    static Ref<NSNumber> numberWithInteger(NSInteger value) { return numberWithLongLong(value); }
    static Ref<NSNumber> numberWithUnsignedInteger(NSUInteger value) { return numberWithUnsignedLongLong(value); }
    static Ref<NSNumber> numberWithLongLong(long long value);
    static Ref<NSNumber> numberWithUnsignedLongLong(unsigned long long value);
    static Ref<NSNumber> numberWithFloat(float value);
    static Ref<NSNumber> numberWithDouble(double value);

    Kind kind() const { return kind_; }
    bool isBoolean() const { return kind_ == Kind::Bool; }
    bool isFloatingPoint() const { return kind_ == Kind::Float || kind_ == Kind::Double; }
    // The platform's type encoding: "c" boolean, "q" integer, "Q" unsigned, "f" float, "d" double.
    const char* objCType() const override;

    bool boolValue() const;
    int intValue() const { return saturatedValue<int>(); }
    unsigned unsignedIntValue() const { return saturatedValue<unsigned>(); }
    NSInteger integerValue() const { return saturatedValue<NSInteger>(); }
    NSUInteger unsignedIntegerValue() const { return saturatedValue<NSUInteger>(); }
    long long longLongValue() const { return saturatedValue<long long>(); }
    unsigned long long unsignedLongLongValue() const { return saturatedValue<unsigned long long>(); }
    float floatValue() const { return static_cast<float>(doubleValue()); }
    double doubleValue() const;
    Ref<NSString> stringValue() const { return description(); }

    NSComparisonResult compare(const Ref<NSNumber>& other) const;
    bool isEqualToNumber(const Ref<NSNumber>& other) const { return other && compare(other) == NSOrderedSame; }

    Ref<NSString> description() const override;
    NSUInteger hash() const override;
    Id copy() const override { return self(); }

protected:
    NSNumber() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    // The value as the integer type T, saturated at its limits (defined for the accessors' types).
    template <class T>
    T saturatedValue() const;

    Kind kind_ = Kind::Int;
    union {
        long long i_ = 0;
        unsigned long long u_;
        double d_;
    };
};

extern template int NSNumber::saturatedValue<int>() const;
extern template unsigned NSNumber::saturatedValue<unsigned>() const;
extern template long NSNumber::saturatedValue<long>() const;
extern template unsigned long NSNumber::saturatedValue<unsigned long>() const;
extern template long long NSNumber::saturatedValue<long long>() const;
extern template unsigned long long NSNumber::saturatedValue<unsigned long long>() const;

// The single null object, for places where nil cannot stand (collections).
class NSNull : public NSObject {
    K_CLASS(NSNull, NSObject)
    static const Ref<NSNull>& null();
    Ref<NSString> description() const override;
    Id copy() const override { return self(); }

protected:
    NSNull() = default;
};
