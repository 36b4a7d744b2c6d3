// The scalar and structure value types, with their encodings.
#include "Kestrel/Value/KValueTypePrivate.h"

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSTypeEncoding.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/UIKit/UIGeometry.h"

K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeInt, NSTypeEncoding<int>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeEnum, NSTypeEncoding<int>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeNSUInteger, NSTypeEncoding<unsigned>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeUIViewAutoresizing, NSTypeEncoding<unsigned>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeClass, NSTypeEncoding<Class>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeSEL, NSTypeEncoding<SEL>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGPoint, NSTypeEncoding<CGPoint>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGSize, NSTypeEncoding<CGSize>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGRect, NSTypeEncoding<CGRect>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGAffineTransform, NSTypeEncoding<CGAffineTransform>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCATransform3D, NSTypeEncoding<CATransform3D>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeUIEdgeInsets, NSTypeEncoding<UIEdgeInsets>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeUIOffset, NSTypeEncoding<UIOffset>)
