// The scalar value types: numbers, enumerations, masks, classes and selectors, with their encodings.
#include "Kestrel/Value/KValueTypePrivate.h"

#include "Platform/Foundation/NSTypeEncoding.h"

K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeInt, NSTypeEncoding<int>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeEnum, NSTypeEncoding<int>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeNSUInteger, NSTypeEncoding<unsigned>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeUIViewAutoresizing, NSTypeEncoding<unsigned>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeClass, NSTypeEncoding<Class>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeSEL, NSTypeEncoding<SEL>)
