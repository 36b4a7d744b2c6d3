// What the animation blocks' source files share: the blocks open (begun and not yet committed), the
// innermost last.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIView.h"

namespace uiview_animations {

struct AnimationBlock {
    Ref<NSString> animationID;
    Id context;
    NSTimeInterval duration = 0.2;
    NSTimeInterval delay = 0;
    UIViewAnimationCurve curve = UIViewAnimationCurveEaseInOut;
    float repeatCount = 0;
    bool autoreverses = false;
    Weak<UIViewAnimationDelegate> delegate;
    SEL willStartSelector;
    SEL didStopSelector;
    std::function<void(bool)> completion;
    bool withoutAnimation = false;
    struct Change {
        Weak<CALayer> layer;
        std::string keyPath;
        Id from;
    };
    std::vector<Change> changes;
};

// The open blocks.
std::vector<AnimationBlock>& blocks();

}  // namespace uiview_animations
