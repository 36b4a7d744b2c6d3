/*
 * Runs the children one at a time, driven by the child stop events inherited from the group base.
 * begin() starts the first child. Each finished child's did-stop starts the next one, and the weak
 * startedAnimation_ tracks the running one for end().
 */
#include "Kestrel/Animation/Multiple/KSequentialMultipleAnimation.h"

#include <algorithm>

#include "Kestrel/Animation/KAnimation.h"

K_DEFINE_ANIMATION_CLASS(KSequentialMultipleAnimation)

void KSequentialMultipleAnimation::recalculateAnimationDuration() {
    double total = 0;
    // e.g. durations 1 and 2 with delays 0.5 and 0 give 3.5; no children give 0.
    for (const Ref<KAnimation>& child : animationList()) total += child->duration() + child->delay();
    setDuration(total);
}

void KSequentialMultipleAnimation::begin() {
    KMultipleAnimation::begin();
    // front() relies on the base begin() having asserted at least one child.
    Ref<KAnimation> first = animationList().front();
    startedAnimation_ = first;
    first->start();
}

void KSequentialMultipleAnimation::end() {
    Ref<KAnimation> running = startedAnimation();
    if (running && running->isStarted()) running->stop();
    KMultipleAnimation::end();
}

void KSequentialMultipleAnimation::animationDidStop(const Ref<KAnimation>& animation, bool finished) {
    // Held because the group's did-stop observers may release the last reference to the group.
    Ref<KSequentialMultipleAnimation> keepAlive = self<KSequentialMultipleAnimation>();
    // The group's own did-stop, when due, comes before the next child starts.
    KMultipleAnimation::animationDidStop(animation, finished);
    startedAnimation_.reset();
    // An unfinished stop, or a group stopped meanwhile, ends the sequence with no further child
    // started.
    if (!finished || !isStarted()) return;
    std::vector<Ref<KAnimation>> children = animationList();
    auto position = std::find(children.begin(), children.end(), animation);
    // A child not in the list, or the last one, starts nothing more.
    if (position == children.end() || position + 1 == children.end()) return;
    Ref<KAnimation> next = *(position + 1);
    startedAnimation_ = next;
    next->start();
}
