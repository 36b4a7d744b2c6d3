/*
 * A function-local static's initialiser runs the foundation, animation and view registrations
 * once, in that order, even with concurrent callers.
 */
#include "Kestrel/View/Kit/KUIKit.h"

#include "Kestrel/Animation/AnimationClasses.h"
#include "Kestrel/Misc/Kit/KFoundationKit.h"
#include "Kestrel/View/KestrelView.h"

void registerKestrelUIKit() {
    static const bool registered = [] {
        registerKestrelFoundationKit();
        registerAnimationClasses();
        registerKestrelViewClasses();
        return true;
    }();
    (void)registered;
}
