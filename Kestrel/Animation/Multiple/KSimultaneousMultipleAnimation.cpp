/*
 * Starts and stops all children together, each batch inside one KAnimationTransaction scope. The
 * duration is computed from the children's delays and ends.
 */
#include "Kestrel/Animation/Multiple/KSimultaneousMultipleAnimation.h"

#include <algorithm>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/Multiple/KAnimationTransaction.h"

K_DEFINE_ANIMATION_CLASS(KSimultaneousMultipleAnimation)

void KSimultaneousMultipleAnimation::recalculateAnimationDuration() {
    std::vector<Ref<KAnimation>> children = animationList();
    double latestEnd = 0, earliestStart = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        double delay = children[i]->delay();
        double end = children[i]->duration() + delay;
        // e.g. delay 1 and duration 2 (end 3) with delay 0.5 and duration 4 (end 4.5) give 4.5
        // less 0.5, so 4.0; no children give 0.
        latestEnd = i == 0 ? end : std::max(latestEnd, end);
        earliestStart = i == 0 ? delay : std::min(earliestStart, delay);
    }
    setDuration(latestEnd - earliestStart);
}

void KSimultaneousMultipleAnimation::begin() {
    KMultipleAnimation::begin();
    KAnimationTransaction transaction;
    // The transaction lives to the end of begin(), so every child starts within it.
    for (const Ref<KAnimation>& child : animationList()) child->start();
}

void KSimultaneousMultipleAnimation::end() {
    {
        // The inner scope closes the transaction before the base end() checks which children are
        // still started.
        KAnimationTransaction transaction;
        for (const Ref<KAnimation>& child : animationList()) {
            if (child->isStarted()) child->stop();
        }
    }
    KMultipleAnimation::end();
}
