#pragma once
// The drawing operations of one drawRect of a view, through a recording context.

#include <vector>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIView.h"

inline std::vector<CGContextOperation> recordDrawRect(const Ref<UIView>& view) {
    auto context = CGContext::recordingContext(view->bounds().size);
    UIGraphicsPushContext(context);
    view->drawRect(view->bounds());
    UIGraphicsPopContext();
    return context->operations();
}
