#pragma once
// Value types of the typed value system: one class per kind of value, each with one shared instance.
// Scalars and structures carry the platform's type encoding; object types name their object class and
// form a tree that mirrors the classes' own, so that the value type of any object can be inferred from
// its class (KValueConverter_valueTypeForClass). Values of scalar and structure types travel as objects:
// numbers as NSNumber, classes as class objects, selectors boxed with valueWithSelector, structures as
// NSValue.
//
// The types are entered, each after its superclass, by registerValueTypes() (KValue.h); from then on the
// registry of subtypes is only read.

#include <string>

#include "Platform/Foundation/NSObject.h"

class KValueType : public NSObject {
    K_CLASS(KValueType, NSObject)

    // The shared instance of the value-type class: made with the plain initialiser on first use.
    static Ref<KValueType> valueTypeOfClass(const Class& cls);
    // The class and every value-type class derived from it.
    static Ref<NSSet> subValueTypeClassesOfClass(const Class& cls);
    // Enters a value-type class into the registry of subtypes; its superclass must have been entered.
    static void load(const Class& cls);

    // The platform's type encoding; the base class raises KAbstractMethodException.
    virtual const char* cTypeCString() const;
    Ref<NSString> cType() const;
    // Whether this type's class is the other's class or derives from it.
    bool isSubtypeOfType(const Ref<KValueType>& other) const;
    // The class of the values of an object type; nil for scalars and structures.
    virtual Class objectClass() const { return nullptr; }

protected:
    KValueType() = default;
};

// The members every value-type class declares: its record, its shared instance and its subtypes.
#define K_VALUE_TYPE_CLASS(Name, Super)                                                     \
    K_CLASS(Name, Super)                                                                    \
    static Ref<Name> valueType();                                                           \
    static Ref<NSSet> subValueTypeClasses() { return subValueTypeClassesOfClass(classObject()); }

// A scalar or structure type, with its encoding.
#define K_SCALAR_VALUE_TYPE(Name)                       \
    class Name : public KValueType {                    \
        K_VALUE_TYPE_CLASS(Name, KValueType)            \
        const char* cTypeCString() const override;      \
                                                        \
    protected:                                          \
        Name() = default;                               \
    };

// An object type, under the type of its object class's nearest listed superclass.
#define K_OBJECT_VALUE_TYPE(Name, Super)       \
    class Name : public Super {                \
        K_VALUE_TYPE_CLASS(Name, Super)        \
        Class objectClass() const override;    \
                                               \
    protected:                                 \
        Name() = default;                      \
    };

K_SCALAR_VALUE_TYPE(KValueTypeInt)
K_SCALAR_VALUE_TYPE(KValueTypeEnum)
K_SCALAR_VALUE_TYPE(KValueTypeNSUInteger)
K_SCALAR_VALUE_TYPE(KValueTypeUIViewAutoresizing)
K_SCALAR_VALUE_TYPE(KValueTypeClass)
K_SCALAR_VALUE_TYPE(KValueTypeSEL)
K_SCALAR_VALUE_TYPE(KValueTypeCGPoint)
K_SCALAR_VALUE_TYPE(KValueTypeCGSize)
K_SCALAR_VALUE_TYPE(KValueTypeCGRect)
K_SCALAR_VALUE_TYPE(KValueTypeCGAffineTransform)
K_SCALAR_VALUE_TYPE(KValueTypeCATransform3D)
K_SCALAR_VALUE_TYPE(KValueTypeUIEdgeInsets)
K_SCALAR_VALUE_TYPE(KValueTypeUIOffset)

// The root of the object types: its encoding is that of its object class's instances ("{NSObject=#}").
class KValueTypeNSObject : public KValueType {
    K_VALUE_TYPE_CLASS(KValueTypeNSObject, KValueType)
    const char* cTypeCString() const override;
    Class objectClass() const override;

protected:
    KValueTypeNSObject() = default;

private:
    mutable std::string encoding_;  // made on first use
};

K_OBJECT_VALUE_TYPE(KValueTypeNSArray, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeNSData, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeNSDate, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeNSDictionary, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeNSString, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeNSURL, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeNSValue, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeNSNumber, KValueTypeNSValue)
K_OBJECT_VALUE_TYPE(KValueTypeUIColor, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeUIFont, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeUIImage, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeCALayer, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeKAnimation, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeUIResponder, KValueTypeNSObject)
K_OBJECT_VALUE_TYPE(KValueTypeUIView, KValueTypeUIResponder)
K_OBJECT_VALUE_TYPE(KValueTypeUIControl, KValueTypeUIView)
K_OBJECT_VALUE_TYPE(KValueTypeUIButton, KValueTypeUIControl)
K_OBJECT_VALUE_TYPE(KValueTypeUITextField, KValueTypeUIControl)
K_OBJECT_VALUE_TYPE(KValueTypeKEnhancedUITextField, KValueTypeUITextField)
K_OBJECT_VALUE_TYPE(KValueTypeUIImageView, KValueTypeUIView)
K_OBJECT_VALUE_TYPE(KValueTypeUILabel, KValueTypeUIView)
K_OBJECT_VALUE_TYPE(KValueTypeUIActivityIndicatorView, KValueTypeUIView)
K_OBJECT_VALUE_TYPE(KValueTypeKEnhancedUIActivityIndicatorView, KValueTypeUIActivityIndicatorView)
K_OBJECT_VALUE_TYPE(KValueTypeKBorderedView, KValueTypeUIView)
K_OBJECT_VALUE_TYPE(KValueTypeKInformationModalView, KValueTypeUIView)
K_OBJECT_VALUE_TYPE(KValueTypeKTypingAnimatedTextView, KValueTypeUIView)

// Enters every value type into the registry, each after its superclass. Called once by
// registerValueClasses() (KValue.h).
void registerValueTypes();
