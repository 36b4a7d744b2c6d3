#include "Kestrel/View/Misc/KEnhancedButton.h"

K_DEFINE_CLASS(KEnhancedButton)
