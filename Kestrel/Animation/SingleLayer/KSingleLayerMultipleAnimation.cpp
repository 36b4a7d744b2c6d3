/*
 * Defines the three single-layer group classes and the two helpers they share to read and set one
 * layer across a group's children. A group's layer is read from its first child only, through a
 * dynamic cast to the single-layer protocol. Setting it walks every child and skips those that do
 * not conform.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerMultipleAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerChoreographedMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSequentialMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSimultaneousMultipleAnimation.h"
#include "Kestrel/Categories/NSArray+KNSArrayEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"

K_DEFINE_ANIMATION_CLASS(KSingleLayerChoreographedMultipleAnimation)
K_DEFINE_ANIMATION_CLASS(KSingleLayerSequentialMultipleAnimation)
K_DEFINE_ANIMATION_CLASS(KSingleLayerSimultaneousMultipleAnimation)

Ref<CALayer> KSingleLayerMultipleAnimation::layerOfGroup(const KMultipleAnimation& group) {
    const Ref<NSArray>& children = group.animations();
    // A nil or empty child array, or a first child that is not a single-layer animation, gives nil
    // even when later children have a layer.
    if (!children || children->count() == 0) return nullptr;
    auto first = std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(children->firstObject());
    return first ? first->layer() : nullptr;
}

void KSingleLayerMultipleAnimation::setLayerOfGroup(KMultipleAnimation& group, const Ref<CALayer>& layer) {
    // Compared with the first child's layer only, so setting that same layer on a started group
    // returns before the running check and raises nothing.
    if (layer == layerOfGroup(group)) return;
    if (group.isStarted()) {
        KLogicException::exceptionWithReason(ns("Cannot change layer while animation is running"), nullptr)
            .raise();
    }
    if (!group.animations()) return;
    for (const Id& child : *group.animations()) {
        if (auto singleLayer = std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(child)) {
            singleLayer->setLayer(layer);
        }
    }
}
