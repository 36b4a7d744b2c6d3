/*
 * Describes each boxed type, builds the named factory boxes and derives hashing and equality from
 * the box. The hash is taken from the description text, so values that the box compares equal also
 * hash alike.
 */
#include "Platform/Foundation/NSValue.h"

#include <cstdio>

#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSValue)

std::string NSValueType<CGPoint>::describe(const CGPoint& v) { return "NSPoint: " + NSStringFromCGPointText(v); }
std::string NSValueType<CGSize>::describe(const CGSize& v) { return "NSSize: " + NSStringFromCGSizeText(v); }
std::string NSValueType<CGRect>::describe(const CGRect& v) { return "NSRect: " + NSStringFromCGRectText(v); }
std::string NSValueType<NSRange>::describe(const NSRange& v) {
    return "NSRange: {" + std::to_string(v.location) + ", " + std::to_string(v.length) + "}";
}

std::string NSValueType<const void*>::describe(const void* const& v) {
    char buffer[32];
    // Prints in printf's %p form inside angle brackets; 32 bytes hold the text of any 64-bit
    // pointer.
    std::snprintf(buffer, sizeof buffer, "<%p>", v);
    return buffer;
}

Ref<NSValue> NSValue::valueWithCGPoint(CGPoint v) { return valueWith(v); }
Ref<NSValue> NSValue::valueWithCGSize(CGSize v) { return valueWith(v); }
Ref<NSValue> NSValue::valueWithCGRect(CGRect v) { return valueWith(v); }
Ref<NSValue> NSValue::valueWithRange(NSRange v) { return valueWith(v); }
Ref<NSValue> NSValue::valueWithPointer(const void* v) { return valueWith(v); }
Ref<NSValue> NSValue::valueWithSelector(const SEL& v) { return valueWith(v); }

// Equal values describe alike, so they hash alike; an empty box hashes to 0.
NSUInteger NSValue::hash() const { return box_ ? std::hash<std::string>{}(box_->describe()) : 0; }

Ref<NSString> NSValue::description() const { return NSString::fromUTF8(box_ ? box_->describe() : "<>"); }

bool NSValue::isEqualToObject(const NSObject& other) const {
    auto* value = dynamic_cast<const NSValue*>(&other);
    if (!value) return false;
    // Two empty boxes are equal, and an empty box equals no filled one.
    if (!box_ || !value->box_) return !box_ && !value->box_;
    // Box types must match as well as values, so a CGPoint never equals a CGSize with the same
    // numbers.
    return box_->equals(*value->box_);
}
