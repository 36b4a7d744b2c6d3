#pragma once
// What the value types' source files share: the definitions of a value-type class's record, its shared
// instance and its encoding or object class.

#include "Kestrel/Value/KValueType.h"

#define K_DEFINE_VALUE_TYPE(Name)                                                                    \
    K_DEFINE_CLASS(Name)                                                                             \
    Ref<Name> Name::valueType() {                                                                    \
        static const Ref<Name> shared = std::static_pointer_cast<Name>(valueTypeOfClass(classObject())); \
        return shared;                                                                               \
    }
#define K_DEFINE_SCALAR_VALUE_TYPE(Name, Encoding) \
    K_DEFINE_VALUE_TYPE(Name)                      \
    const char* Name::cTypeCString() const { return Encoding; }
#define K_DEFINE_OBJECT_VALUE_TYPE(Name, ObjectClass) \
    K_DEFINE_VALUE_TYPE(Name)                         \
    Class Name::objectClass() const { return ObjectClass::classObject(); }
