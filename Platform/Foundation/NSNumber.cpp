/*
 * Builds boxed numbers that remember how they were made (boolean, signed, unsigned, float or
 * double) in a kind tag, beside a union whose live member that tag selects. Every reader switches
 * on the tag: the accessors, compare, hash and description. The factories normalise unsigned input
 * so that an unsigned value within the signed range is stored as a signed one, and compare relies
 * on that. Equality follows compare, so it is by exact value across kinds, and hash is built to
 * agree with it. The single NSNull instance is defined here as well.
 */
#include "Platform/Foundation/NSNumber.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSNumber)
K_DEFINE_CLASS(NSNull)

Ref<NSNumber> NSNumber::numberWithBool(bool value) {
    // Both booleans are function-local statics made once on first call, so numberWithBool(true)
    // answers the same object every time.
    static const Ref<NSNumber> yes = [] {
        auto n = make<NSNumber>();
        n->kind_ = Kind::Bool;
        // A boolean keeps 0 or 1 in i_, so the integer readers, compare and hash treat YES as 1;
        // YES therefore equals numberWithInt(1).
        n->i_ = 1;
        return n;
    }();
    static const Ref<NSNumber> no = [] {
        auto n = make<NSNumber>();
        n->kind_ = Kind::Bool;
        n->i_ = 0;
        return n;
    }();
    return value ? yes : no;
}

Ref<NSNumber> NSNumber::numberWithLongLong(long long value) {
    auto n = make<NSNumber>();
    n->kind_ = Kind::Int;
    n->i_ = value;
    return n;
}

Ref<NSNumber> NSNumber::numberWithUnsignedLongLong(unsigned long long value) {
    // Only values from 2^63 up become UInt: 5u is stored as Int 5, and 2^63 as UInt. This is what
    // lets compare put every UInt above every Int.
    if (value <= static_cast<unsigned long long>(LLONG_MAX)) return numberWithLongLong(static_cast<long long>(value));
    auto n = make<NSNumber>();
    n->kind_ = Kind::UInt;
    n->u_ = value;
    return n;
}

Ref<NSNumber> NSNumber::numberWithFloat(float value) {
    auto n = make<NSNumber>();
    n->kind_ = Kind::Float;
    // The float is widened into d_. Float and Double differ only in objCType and in the precision
    // description prints.
    n->d_ = value;
    return n;
}

Ref<NSNumber> NSNumber::numberWithDouble(double value) {
    auto n = make<NSNumber>();
    n->kind_ = Kind::Double;
    n->d_ = value;
    return n;
}

const char* NSNumber::objCType() const {
    switch (kind_) {
        case Kind::Bool: return "c";
        case Kind::Int: return "q";
        case Kind::UInt: return "Q";
        case Kind::Float: return "f";
        case Kind::Double: return "d";
    }
    // Reached only when kind_ holds no listed enumerator; it falls back to the integer encoding.
    return "q";
}

bool NSNumber::boolValue() const {
    switch (kind_) {
        case Kind::Float:
        // -0.0 reads as NO, and NaN, which is unequal to everything, reads as YES.
        case Kind::Double: return d_ != 0;
        case Kind::UInt: return u_ != 0;
        default: return i_ != 0;
    }
}

// Integers compare with the limits exactly as they are; a floating value compares as a long double, which
// holds every 64-bit limit exactly (see compare below), and within the limits converts by truncation
// toward zero.
template <class T>
T NSNumber::saturatedValue() const {
    using Limits = std::numeric_limits<T>;
    switch (kind_) {
        case Kind::Float:
        case Kind::Double: {
            // NaN fails every comparison below, and converting it to an integer is undefined, so
            // it is caught first.
            if (std::isnan(d_)) return 0;
            long double value = d_;
            // Infinities and values past the limits stop here; for long long, 9.3e18 gives
            // LLONG_MAX. Within range the cast truncates, so 3.9 gives 3 and -3.9 gives -3.
            if (value >= static_cast<long double>(Limits::max())) return Limits::max();
            if (value <= static_cast<long double>(Limits::min())) return Limits::min();
            return static_cast<T>(value);
        }
        // A UInt is never negative, so only the upper limit can be passed; intValue of 2^64 - 1
        // gives INT_MAX.
        case Kind::UInt: return std::in_range<T>(u_) ? static_cast<T>(u_) : Limits::max();
        default:
            // For unsigned int, -1 gives 0; for int, 2^40 gives INT_MAX.
            if (std::in_range<T>(i_)) return static_cast<T>(i_);
            return i_ < 0 ? Limits::min() : Limits::max();
    }
}

// These instantiations match the extern declarations in the header, whose inline accessors call
// them without seeing the template body.
template int NSNumber::saturatedValue<int>() const;
template unsigned NSNumber::saturatedValue<unsigned>() const;
template long NSNumber::saturatedValue<long>() const;
template unsigned long NSNumber::saturatedValue<unsigned long>() const;
template long long NSNumber::saturatedValue<long long>() const;
template unsigned long long NSNumber::saturatedValue<unsigned long long>() const;

double NSNumber::doubleValue() const {
    switch (kind_) {
        case Kind::Float:
        case Kind::Double: return d_;
        // Above 2^53 the conversion rounds, so 2^64 - 1 reads back as 2^64.
        case Kind::UInt: return static_cast<double>(u_);
        default: return static_cast<double>(i_);
    }
}

// A floating value against an integer compares exactly as long doubles, whose significand of 64 bits (or
// more) holds every 64-bit integer and every double: as doubles, 2^64 - 1 and 2^63 - 1 would round up to
// 2^64 and 2^63 and equal them.
static_assert(std::numeric_limits<long double>::digits >= 64);

NSComparisonResult NSNumber::compare(const Ref<NSNumber>& other) const {
    // A nil argument sorts below every number.
    if (!other) return NSOrderedDescending;
    auto order = [](auto a, auto b) {
        return a < b ? NSOrderedAscending : b < a ? NSOrderedDescending : NSOrderedSame;
    };
    auto exact = [](const NSNumber& n) -> long double {
        switch (n.kind_) {
            case Kind::Float:
            case Kind::Double: return n.d_;
            case Kind::UInt: return n.u_;
            default: return n.i_;
        }
    };
    // YES against 1.0 gives 1.0L on both sides, so they are the same. UInt 2^64 - 1 against the
    // double 2^64 stays exact and comes out ascending.
    if (isFloatingPoint() || other->isFloatingPoint()) return order(exact(*this), exact(*other));
    // An unsigned number is above the signed range (numberWithUnsignedLongLong makes it so).
    bool selfUnsigned = kind_ == Kind::UInt, otherUnsigned = other->kind_ == Kind::UInt;
    if (selfUnsigned && otherUnsigned) return order(u_, other->u_);
    // Here the other side is an Int or a Bool, so it is at most LLONG_MAX and below any UInt.
    if (selfUnsigned) return NSOrderedDescending;
    if (otherUnsigned) return NSOrderedAscending;
    return order(i_, other->i_);
}

bool NSNumber::isEqualToObject(const NSObject& other) const {
    auto* number = dynamic_cast<const NSNumber*>(&other);
    // isEqual calls this only for a non-nil object other than this one. Kinds may differ, so
    // numberWithInt(2) equals numberWithDouble(2.0).
    return number && compare(number->self<NSNumber>()) == NSOrderedSame;
}

// Equal numbers hash alike: a whole floating value hashes as the integer it equals.
NSUInteger NSNumber::hash() const {
    // 3.0 hashes as the long long 3, like numberWithInt(3). A whole value in [2^63, 2^64) hashes
    // as unsigned, matching UInt, the only kind that holds such values. The range checks keep each
    // cast defined. Fractions, infinities and NaN use the double hash.
    if (isFloatingPoint()) {
        double d = d_;
        if (std::isfinite(d) && d == std::trunc(d)) {
            if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
                return std::hash<long long>{}(static_cast<long long>(d));
            }
            if (d >= 0 && d < 18446744073709551616.0) {
                return std::hash<unsigned long long>{}(static_cast<unsigned long long>(d));
            }
        }
        return std::hash<double>{}(d);
    }
    if (kind_ == Kind::UInt) return std::hash<unsigned long long>{}(u_);
    return std::hash<long long>{}(i_);
}

Ref<NSString> NSNumber::description() const {
    char buffer[64];
    switch (kind_) {
        case Kind::Bool:
        // A boolean prints as 1 or 0.
        case Kind::Int: std::snprintf(buffer, sizeof buffer, "%lld", i_); break;
        case Kind::UInt: std::snprintf(buffer, sizeof buffer, "%llu", u_); break;
        case Kind::Float: std::snprintf(buffer, sizeof buffer, "%0.7g", d_); break;
        case Kind::Double: std::snprintf(buffer, sizeof buffer, "%0.16g", d_); break;
    }
    return NSString::fromUTF8(buffer);
}

const Ref<NSNull>& NSNull::null() {
    // A function-local static, made once, so null() always answers the same object.
    static const Ref<NSNull> instance = make<NSNull>();
    return instance;
}

Ref<NSString> NSNull::description() const { return NSString::fromUTF8("<null>"); }
