/*
 * Translates attribute types to their names in model files and back through one shared table, and
 * decides whether a value suits an attribute's type. For the integer types it also checks that the
 * number is whole and within the type's range, however the number is stored.
 */
#include "Platform/CoreData/NSAttributeDescription.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSAttributeDescription)

namespace {

// Each type appears once, paired with its name. Both nameOfType and typeNamed scan this table in
// order, so a type missing from it reads as "undefined".
constexpr std::pair<NSAttributeType, const char*> kTypeNames[] = {
    {NSInteger16AttributeType, "integer16"}, {NSInteger32AttributeType, "integer32"},
    {NSInteger64AttributeType, "integer64"}, {NSDecimalAttributeType, "decimal"},
    {NSDoubleAttributeType, "double"},       {NSFloatAttributeType, "float"},
    {NSStringAttributeType, "string"},       {NSBooleanAttributeType, "boolean"},
    {NSDateAttributeType, "date"},           {NSBinaryDataAttributeType, "binary"},
};

// A whole number within [low, high], whether stored as an integer or as a floating value.
bool wholeNumberWithin(const Ref<NSNumber>& number, long long low, long long high) {
    // NaN and infinities fail isfinite, and fractions fail the trunc test. The upper test against
    // 2^63 is exclusive and comes before the cast, so only doubles a long long can hold are
    // converted. For integer16, 32767.0 passes, while 32768.0 and 2.5 fail.
    if (number->isFloatingPoint()) {
        double value = number->doubleValue();
        // 2^63 as a double; every double below it converts to a long long.
        return std::isfinite(value) && value == std::trunc(value) && value >= static_cast<double>(low) &&
               value < 9223372036854775808.0 && static_cast<long long>(value) <= high;
    }
    // An unsigned value above INT64_MAX has no equal long long, so it is refused before the
    // conversion below. For example, 2^63 stored as UInt fails even for integer64.
    if (number->kind() == NSNumber::Kind::UInt && number->unsignedLongLongValue() > uint64_t(INT64_MAX)) {
        return false;
    }
    long long value = number->longLongValue();
    return value >= low && value <= high;
}

}  // namespace

Ref<NSAttributeDescription> NSAttributeDescription::attributeWithNameType(const Ref<NSString>& name, NSAttributeType type) {
    auto attribute = make<NSAttributeDescription>();
    attribute->setName(name);
    attribute->setAttributeType(type);
    return attribute;
}

bool NSAttributeDescription::acceptsValue(const Id& value) const {
    switch (type_) {
        case NSStringAttributeType: return as<NSString>(value) != nullptr;
        case NSDateAttributeType: return as<NSDate>(value) != nullptr;
        case NSBinaryDataAttributeType: return as<NSData>(value) != nullptr;
        case NSDecimalAttributeType:
        case NSDoubleAttributeType:
        case NSFloatAttributeType:
        case NSBooleanAttributeType: return as<NSNumber>(value) != nullptr;
        case NSInteger16AttributeType:
        case NSInteger32AttributeType:
        case NSInteger64AttributeType: {
            auto number = as<NSNumber>(value);
            // A boolean number is refused for the integer types, although the number types above
            // accept any NSNumber, booleans included.
            if (!number || number->isBoolean()) return false;
            if (type_ == NSInteger16AttributeType) return wholeNumberWithin(number, INT16_MIN, INT16_MAX);
            if (type_ == NSInteger32AttributeType) return wholeNumberWithin(number, INT32_MIN, INT32_MAX);
            return wholeNumberWithin(number, INT64_MIN, INT64_MAX);
        }
        // NSUndefinedAttributeType and any value outside the enumeration accept nothing.
        default: return false;
    }
}

const char* NSAttributeDescription::nameOfType(NSAttributeType type) {
    for (const auto& [known, name] : kTypeNames) {
        if (known == type) return name;
    }
    return "undefined";
}

NSAttributeType NSAttributeDescription::typeNamed(const Ref<NSString>& name) {
    for (const auto& [type, known] : kTypeNames) {
        // A nil name matches nothing and gives NSUndefinedAttributeType. isEqualToString compares
        // the text exactly.
        if (name && name->isEqualToString(known)) return type;
    }
    return NSUndefinedAttributeType;
}
