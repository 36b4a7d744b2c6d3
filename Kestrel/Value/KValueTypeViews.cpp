// The object value types of the responders: views, controls and the library's own views.
#include "Kestrel/Value/KValueTypePrivate.h"

#include "Kestrel/View/Misc/KBorderedView.h"
#include "Kestrel/View/Misc/KEnhancedUIActivityIndicatorView.h"
#include "Kestrel/View/Misc/KEnhancedUITextField.h"
#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIResponder.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIResponder, UIResponder)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIView, UIView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIControl, UIControl)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIButton, UIButton)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUITextField, UITextField)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKEnhancedUITextField, KEnhancedUITextField)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIImageView, UIImageView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUILabel, UILabel)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIActivityIndicatorView, UIActivityIndicatorView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKEnhancedUIActivityIndicatorView, KEnhancedUIActivityIndicatorView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKBorderedView, KBorderedView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKInformationModalView, KInformationModalView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKTypingAnimatedTextView, KTypingAnimatedTextView)
