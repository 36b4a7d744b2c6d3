// The object value types of the platform's responders: views and controls.
#include "Kestrel/Value/KValueTypePrivate.h"

#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIResponder.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UIView.h"

// The types mirror UIKit's own tree below UIResponder. A UISwitch, which has no type of its own,
// is therefore inferred as KValueTypeUIControl, its nearest listed ancestor.
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIResponder, UIResponder)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIView, UIView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIControl, UIControl)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIButton, UIButton)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUITextField, UITextField)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIImageView, UIImageView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUILabel, UILabel)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIActivityIndicatorView, UIActivityIndicatorView)
