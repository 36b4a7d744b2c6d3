// Animation blocks: the changes of views made inside one become layer animations from the values on
// screen, and the block reports its start and its end. Here the blocks are opened, set up and given the
// views' changes; UIViewAnimationsCommit.cpp turns a committed block into layer animations.

#include "Platform/UIKit/UIView.h"

#include <cmath>

#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/UIKit/UIViewAnimationsPrivate.h"

using uiview_animations::AnimationBlock;
using uiview_animations::blocks;

void UIViewAnimationDelegate::animationWillStart(const Ref<NSString>&, const Id&) {}
void UIViewAnimationDelegate::animationDidStop(const Ref<NSString>&, const Ref<NSNumber>&, const Id&) {}

// ---------------------------------------------------------------------------------------------------
// Animation blocks

namespace uiview_animations {

std::vector<AnimationBlock>& blocks() {
    static std::vector<AnimationBlock>* open = new std::vector<AnimationBlock>();
    return *open;
}

}  // namespace uiview_animations

namespace {

bool& animationsEnabled() {
    static bool enabled = true;
    return enabled;
}

AnimationBlock* currentBlock() { return blocks().empty() ? nullptr : &blocks().back(); }

}  // namespace

void UIView::beginAnimations(const Ref<NSString>& animationID, const Id& context) {
    AnimationBlock block;
    block.animationID = animationID;
    block.context = context;
    blocks().push_back(std::move(block));
}

void UIView::setAnimationDuration(NSTimeInterval duration) {
    if (auto b = currentBlock()) b->duration = duration;
}
void UIView::setAnimationDelay(NSTimeInterval delay) {
    if (auto b = currentBlock()) b->delay = delay;
}
void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
    if (auto b = currentBlock()) b->curve = curve;
}
void UIView::setAnimationRepeatCount(float count) {
    if (auto b = currentBlock()) b->repeatCount = count;
}
void UIView::setAnimationRepeatAutoreverses(bool autoreverses) {
    if (auto b = currentBlock()) b->autoreverses = autoreverses;
}
// Animations here always start from the values on screen.
void UIView::setAnimationBeginsFromCurrentState(bool) {}
void UIView::setAnimationDelegate(const Weak<UIViewAnimationDelegate>& delegate) {
    if (auto b = currentBlock()) b->delegate = delegate;
}
void UIView::setAnimationWillStartSelector(const SEL& selector) {
    if (auto b = currentBlock()) b->willStartSelector = selector;
}
void UIView::setAnimationDidStopSelector(const SEL& selector) {
    if (auto b = currentBlock()) b->didStopSelector = selector;
}
void UIView::setAnimationsEnabled(bool enabled) { animationsEnabled() = enabled; }
bool UIView::areAnimationsEnabled() { return animationsEnabled(); }
void UIView::resetAnimationBlocks() {
    std::vector<AnimationBlock> open;
    open.swap(blocks());  // released after the stack is empty: a completion's captures may reach it
    animationsEnabled() = true;
}

void UIView::animateWithDuration(NSTimeInterval duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, NSUInteger options,
                                 const std::function<void()>& animations, std::function<void(bool)> completion) {
    beginAnimations(nullptr, nullptr);
    AnimationBlock& block = blocks().back();
    block.duration = duration;
    block.delay = delay;
    block.curve = static_cast<UIViewAnimationCurve>((options >> 16) & 3);
    if (options & UIViewAnimationOptionRepeat) block.repeatCount = INFINITY;
    block.autoreverses = (options & UIViewAnimationOptionAutoreverse) != 0;
    block.completion = std::move(completion);
    if (animations) animations();
    commitAnimations();
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) {
    // With no block open nothing animates anyway (a block opened by the actions animates either way):
    // the actions run without a block of their own, as a scroll view's every move of its offset does.
    if (blocks().empty()) {
        if (actions) actions();
        return;
    }
    beginAnimations(nullptr, nullptr);
    blocks().back().withoutAnimation = true;
    if (actions) actions();
    commitAnimations();
}

void UIView::recordAnimatedChange(const char* keyPath) {
    AnimationBlock* block = currentBlock();
    if (!block || block->withoutAnimation || !animationsEnabled()) return;
    CALayerState shown = layer_->presentationStateAt(CACurrentMediaTime());
    block->changes.push_back({layer_, keyPath, CALayerStateValueForKeyPath(shown, keyPath)});
}
