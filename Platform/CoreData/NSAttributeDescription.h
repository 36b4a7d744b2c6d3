#pragma once
// An attribute of an entity: a name and the type of its values.

#include "Platform/CoreData/NSPropertyDescription.h"

enum NSAttributeType : NSUInteger {
    NSUndefinedAttributeType = 0,
    NSInteger16AttributeType = 100,
    NSInteger32AttributeType = 200,
    NSInteger64AttributeType = 300,
    NSDecimalAttributeType = 400,
    NSDoubleAttributeType = 500,
    NSFloatAttributeType = 600,
    NSStringAttributeType = 700,
    NSBooleanAttributeType = 800,
    NSDateAttributeType = 900,
    NSBinaryDataAttributeType = 1000,
};

class NSAttributeDescription : public NSPropertyDescription {
    K_CLASS(NSAttributeDescription, NSPropertyDescription)

    static Ref<NSAttributeDescription> attributeWithNameType(const Ref<NSString>& name, NSAttributeType type);

    NSAttributeType attributeType() const { return type_; }
    void setAttributeType(NSAttributeType type) { type_ = type; }
    // Whether a value (not nil) is of the attribute's type: a text for strings, a date, data, a number
    // for the number types, a whole number that fits for the integer types.
    bool acceptsValue(const Id& value) const;

    // The type's name in model files ("integer16", "integer32", "integer64", "decimal", "double", "float",
    // "string", "boolean", "date", "binary"), and back (NSUndefinedAttributeType for any other name).
    static const char* nameOfType(NSAttributeType type);
    static NSAttributeType typeNamed(const Ref<NSString>& name);

protected:
    NSAttributeDescription() = default;

private:
    NSAttributeType type_ = NSUndefinedAttributeType;
};
