#include "Kestrel/Animation/SingleLayer/KSingleLayerCAAnimation.h"

void KSingleLayerCAAnimation::begin() {
    K_ASSERT(coreAnimationAnimation_, ".coreAnimationAnimation must not be nil");
    coreAnimationAnimation_->setDuration(duration());
    runCoreAnimation(coreAnimationAnimation_, true);
}
