// Committing an animation block: one layer animation per layer and key path that the block changed, and
// a tracker that reports the block's start and its end once.

#include "Platform/UIKit/UIView.h"

#include <algorithm>

#include "Platform/Foundation/NSInvocation.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"
#include "Platform/UIKit/UIViewAnimationsPrivate.h"

using uiview_animations::AnimationBlock;
using uiview_animations::blocks;

namespace {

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

