// Animation blocks: the changes of views made inside one become layer animations from the values on
// screen, and the block reports its start and its end.

#include "Platform/UIKit/UIView.h"

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/NSInvocation.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"

void UIViewAnimationDelegate::animationWillStart(const Ref<NSString>&, const Id&) {}
void UIViewAnimationDelegate::animationDidStop(const Ref<NSString>&, const Ref<NSNumber>&, const Id&) {}

// ---------------------------------------------------------------------------------------------------
// Animation blocks

namespace {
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

std::vector<AnimationBlock>& blocks() {
    static std::vector<AnimationBlock>* open = new std::vector<AnimationBlock>();
    return *open;
}

bool& animationsEnabled() {
    static bool enabled = true;
    return enabled;
}

AnimationBlock* currentBlock() { return blocks().empty() ? nullptr : &blocks().back(); }

Ref<CAMediaTimingFunction> timingFunctionFor(UIViewAnimationCurve curve) {
    switch (curve) {
        case UIViewAnimationCurveEaseIn: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
        case UIViewAnimationCurveEaseOut: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
        case UIViewAnimationCurveLinear: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
        default: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    }
}
}  // namespace

// Follows the layer animations of one committed block and reports its start and its end once.
class UIViewAnimationTracker : public NSObject, public CAAnimationDelegate {
    K_CLASS(UIViewAnimationTracker, NSObject)

    static Ref<UIViewAnimationTracker> trackerFor(AnimationBlock&& block) {
        auto tracker = make<UIViewAnimationTracker>();
        tracker->block_ = std::move(block);
        return tracker;
    }
    void animationDidStart(const Ref<CAAnimation>&) override {
        if (started_) return;
        started_ = true;
        auto delegate = block_.delegate.lock();
        if (!delegate || !block_.willStartSelector) return;
        if (!sendSelector(delegate, block_.willStartSelector, {block_.animationID, block_.context})) {
            delegate->animationWillStart(block_.animationID, block_.context);
        }
    }
    void animationDidStop(const Ref<CAAnimation>&, bool finished) override {
        allFinished_ = allFinished_ && finished;
        if (--pending_ == 0) finish();
    }
    void finish() {
        auto delegate = block_.delegate.lock();
        if (delegate && block_.didStopSelector) {
            auto finished = NSNumber::numberWithBool(allFinished_);
            if (!sendSelector(delegate, block_.didStopSelector, {block_.animationID, finished, block_.context})) {
                delegate->animationDidStop(block_.animationID, finished, block_.context);
            }
        }
        auto completion = std::move(block_.completion);
        block_.completion = nullptr;
        if (completion) completion(allFinished_);
    }
    // A delegate whose class has the selector in its method table gets that method, with as many of the
    // arguments as the selector takes; answers false for other delegates, which get the protocol's method.
    static bool sendSelector(const Ref<UIViewAnimationDelegate>& delegate, const SEL& selector,
                             std::initializer_list<Id> arguments) {
        auto target = std::dynamic_pointer_cast<NSObject>(delegate);
        if (!target || !target->respondsToSelector(selector)) return false;
        auto invocation = NSInvocation::invocationWithTargetSelector(target, selector);
        NSInteger index = 2, last = 1 + static_cast<NSInteger>(selector.numberOfArguments());
        for (const Id& argument : arguments) {
            if (index > last) break;
            invocation->setArgumentAtIndex(argument, index++);
        }
        invocation->invoke();
        return true;
    }
    AnimationBlock block_;
    int pending_ = 0;
    bool started_ = false;
    bool allFinished_ = true;

protected:
    UIViewAnimationTracker() = default;
};
K_DEFINE_CLASS(UIViewAnimationTracker)

void UIView::beginAnimations(const Ref<NSString>& animationID, const Id& context) {
    AnimationBlock block;
    block.animationID = animationID;
    block.context = context;
    blocks().push_back(std::move(block));
}

void UIView::commitAnimations() {
    if (blocks().empty()) return;
    AnimationBlock block = std::move(blocks().back());
    blocks().pop_back();
    if (block.withoutAnimation) return;
    // One animation per layer and key path, from the value before the block's first change of it.
    std::vector<AnimationBlock::Change> changes;
    for (auto& change : block.changes) {
        bool seen = std::any_of(changes.begin(), changes.end(), [&](const AnimationBlock::Change& c) {
            return c.layer.lock() == change.layer.lock() && c.keyPath == change.keyPath;
        });
        if (!seen && change.layer.lock()) changes.push_back(change);
    }
    NSTimeInterval duration = block.duration, delay = block.delay;
    UIViewAnimationCurve curve = block.curve;
    float repeatCount = block.repeatCount;
    bool autoreverses = block.autoreverses;
    auto tracker = UIViewAnimationTracker::trackerFor(std::move(block));
    if (changes.empty() || duration <= 0) {
        // Nothing animates: the block still reports its start and its end, on the next pass.
        NSRunLoop::mainRunLoop()->performBlock([tracker] {
            tracker->animationDidStart(nullptr);
            tracker->finish();
        });
        return;
    }
    tracker->pending_ = static_cast<int>(changes.size());
    for (const auto& change : changes) {
        auto layer = change.layer.lock();
        auto animation = CABasicAnimation::animationWithKeyPath(ns(change.keyPath));
        animation->setFromValue(change.from);
        animation->setDuration(duration);
        animation->setTimingFunction(timingFunctionFor(curve));
        animation->setRepeatCount(repeatCount);
        animation->setAutoreverses(autoreverses);
        if (delay > 0) {
            animation->setBeginTime(CACurrentMediaTime() + delay);
            animation->setFillMode(kCAFillModeBackwards);
        }
        animation->setDelegate(tracker);
        layer->addAnimation(animation, ns(change.keyPath));
    }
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
