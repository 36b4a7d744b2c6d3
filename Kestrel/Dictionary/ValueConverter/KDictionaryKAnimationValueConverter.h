#pragma once
// Animations: an animation itself; a dictionary describes one. Its "class" (a name, or the class) must be
// a registered class of the KAnimation family, else KInvalidArgumentException is raised for "value.class"
// before anything is made. The animation is made with its plain initialiser; each entry of "options"
// is set with setValueForOption as it is; a single-layer animation takes "layer"; a group takes the
// children of "animations" (any form of array, each element an animation or a description of one, so
// groups nest; an element that is neither raises KInvalidArgumentException for "value.animations"),
// in order; then "name" and "userInfo". The animation is not started.
//
// A description makes at most kMaximumAnimations animations, counting itself and the children of its
// groups at every level: one that asks for more (a group with too many children, groups nested too deep)
// raises KInvalidArgumentException before those animations are made.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryKAnimationValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryKAnimationValueConverter, KDictionaryValueConverter)

    static constexpr NSUInteger kMaximumAnimations = 256;

protected:
    KDictionaryKAnimationValueConverter() = default;
    void convertValue() override;
};
