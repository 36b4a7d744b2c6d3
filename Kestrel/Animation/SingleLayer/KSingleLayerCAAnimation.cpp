#include "Kestrel/Animation/SingleLayer/KSingleLayerCAAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CAAnimation.h"

K_DEFINE_ANIMATION_CLASS(KSingleLayerCAAnimation)

void KSingleLayerCAAnimation::begin() {
    K_ASSERT(coreAnimationAnimation_, ".coreAnimationAnimation must not be nil");
    coreAnimationAnimation_->setDuration(duration());
    // The layer runs a copy anyway; only the copy reports to this animation, so that the caller's object,
    // which this animation keeps, does not keep this animation in turn.
    runCoreAnimation(as<CAAnimation>(coreAnimationAnimation_->copy()), true);
}
