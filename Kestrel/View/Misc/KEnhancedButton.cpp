/*
 * Holds only the class definition; the button's members are inline in its header.
 */
#include "Kestrel/View/Misc/KEnhancedButton.h"

#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(KEnhancedButton)
