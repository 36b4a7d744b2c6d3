#pragma once
// Space items for toolbars.

#include "Platform/UIKit/UIBarButtonItem.h"

// A flexible-space system item, and a fixed-space system item of the width; neither has a target or an
// action.
Ref<UIBarButtonItem> flexibleSpaceBarButtonItem();
Ref<UIBarButtonItem> fixedSpaceBarButtonItemWithWidth(CGFloat width);
