// The structure value types: points, sizes, rectangles, transforms, edge insets and offsets, with their
// encodings.
#include "Kestrel/Value/KValueTypePrivate.h"

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSTypeEncoding.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/UIKit/UIGeometry.h"

// Structures use the scalar macro; their values travel as NSValue. Their objectClass stays nil and
// they are not under KValueTypeNSObject, so KValueConverter_valueTypeForClass never infers them.
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGPoint, NSTypeEncoding<CGPoint>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGSize, NSTypeEncoding<CGSize>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGRect, NSTypeEncoding<CGRect>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGAffineTransform, NSTypeEncoding<CGAffineTransform>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCATransform3D, NSTypeEncoding<CATransform3D>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeUIEdgeInsets, NSTypeEncoding<UIEdgeInsets>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeUIOffset, NSTypeEncoding<UIOffset>)
