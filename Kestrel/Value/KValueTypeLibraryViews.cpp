// The object value types of the library's own views.
#include "Kestrel/Value/KValueTypePrivate.h"

#include "Kestrel/View/Misc/KBorderedView.h"
#include "Kestrel/View/Misc/KEnhancedUIActivityIndicatorView.h"
#include "Kestrel/View/Misc/KEnhancedUITextField.h"
#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"

// Each type is entered after the type it derives from, so inference for a KEnhancedUITextField
// picks its own type over the text field's, and the activity indicator's type likewise.
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKEnhancedUITextField, KEnhancedUITextField)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKEnhancedUIActivityIndicatorView, KEnhancedUIActivityIndicatorView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKBorderedView, KBorderedView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKInformationModalView, KInformationModalView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKTypingAnimatedTextView, KTypingAnimatedTextView)
