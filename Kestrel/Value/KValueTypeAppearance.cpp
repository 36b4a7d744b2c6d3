// The object value types of what is drawn: colours, fonts, images, layers and animations.
#include "Kestrel/Value/KValueTypePrivate.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIColor, UIColor)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIFont, UIFont)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIImage, UIImage)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeCALayer, CALayer)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKAnimation, KAnimation)
