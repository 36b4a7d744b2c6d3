/*
 * Builds a sequential effect from three scale children (0.9, 1.1, 0.01). updateSubanimationOptions
 * gives them a third, a sixth and a half of the duration, and it runs again after each option
 * change.
 */
#include "Kestrel/Animation/KShrinkWithDoubleBounceAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSequentialMultipleAnimation.h"
#include "Platform/Foundation/NSLiterals.h"

K_DEFINE_ANIMATION_CLASS(KShrinkWithDoubleBounceAnimation)

namespace {
// The children's shares of the duration, single-precision as the effect has always had them.
constexpr float kShrinkFirstShare = 1.0f / 3.0f, kShrinkSecondShare = 1.0f / 6.0f, kShrinkThirdShare = 0.5f;
}  // namespace

void KShrinkWithDoubleBounceAnimation::init() {
    KSingleLayerSequentialMultipleAnimation::init();
    firstAnimation_ = scaleAnimation(0.9f, 0.9f, 1.0f);
    secondAnimation_ = scaleAnimation(1.1f, 1.1f, 1.0f);
    thirdAnimation_ = scaleAnimation(0.01f, 0.01f, 1.0f);
    setEffectAnimations(nsarray({firstAnimation_, secondAnimation_, thirdAnimation_}));
}

void KShrinkWithDoubleBounceAnimation::updateSubanimationOptions() {
    if (!firstAnimation_ || !secondAnimation_ || !thirdAnimation_) return;
    // With the default 0.6 s the children get about 0.2, 0.1 and 0.3 s. The float shares are not
    // exact (1/3 is stored as 0.33333334), so the products are slightly off in their last digits.
    double duration = this->duration();
    firstAnimation_->setDuration(duration * kShrinkFirstShare);
    secondAnimation_->setDuration(duration * kShrinkSecondShare);
    thirdAnimation_->setDuration(duration * kShrinkThirdShare);
}
