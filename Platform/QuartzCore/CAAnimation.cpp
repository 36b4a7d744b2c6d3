#include "Platform/QuartzCore/CAAnimation.h"

#include <cmath>
#include <limits>

#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"
#include "Platform/QuartzCore/CAValueInterpolation.h"
#include "Platform/System/PlatformClock.h"

const Ref<NSString> kCAFillModeRemoved = ns("removed");
const Ref<NSString> kCAFillModeForwards = ns("forwards");
const Ref<NSString> kCAFillModeBackwards = ns("backwards");
const Ref<NSString> kCAFillModeBoth = ns("both");
const Ref<NSString> kCAAnimationLinear = ns("linear");
const Ref<NSString> kCAAnimationDiscrete = ns("discrete");
const Ref<NSString> kCAAnimationPaced = ns("paced");
const Ref<NSString> kCAAnimationCubic = ns("cubic");
const Ref<NSString> kCAAnimationCubicPaced = ns("cubicPaced");

K_DEFINE_CLASS(CAAnimation)
K_DEFINE_CLASS(CAPropertyAnimation)
K_DEFINE_CLASS(CABasicAnimation)
K_DEFINE_CLASS(CAKeyframeAnimation)
K_DEFINE_CLASS(CAAnimationGroup)

namespace {
constexpr NSTimeInterval kDefaultDuration = 0.25;

bool fillsForwards(const Ref<NSString>& mode) {
    return mode->isEqualToString(kCAFillModeForwards) || mode->isEqualToString(kCAFillModeBoth);
}
bool fillsBackwards(const Ref<NSString>& mode) {
    return mode->isEqualToString(kCAFillModeBackwards) || mode->isEqualToString(kCAFillModeBoth);
}
}  // namespace

void CAAnimationDelegate::animationDidStart(const Ref<CAAnimation>&) {}
void CAAnimationDelegate::animationDidStop(const Ref<CAAnimation>&, bool) {}

NSTimeInterval CACurrentMediaTime() { return PlatformClock::monotonicNow(); }

Ref<CAAnimation> CAAnimation::animation() { return make<CAAnimation>(); }

Ref<CAAnimation> CAAnimation::makeEmptyCopy() const { return make<CAAnimation>(); }

void CAAnimation::copySettingsTo(CAAnimation& other) const {
    other.duration_ = duration_;
    other.beginTime_ = beginTime_;
    other.timeOffset_ = timeOffset_;
    other.repeatCount_ = repeatCount_;
    other.autoreverses_ = autoreverses_;
    other.speed_ = speed_;
    other.fillMode_ = fillMode_;
    other.removedOnCompletion_ = removedOnCompletion_;
    other.timingFunction_ = timingFunction_;
    other.delegate_ = delegate_;
}

Id CAAnimation::copy() const {
    auto copy = makeEmptyCopy();
    copySettingsTo(*copy);
    return copy;
}

NSTimeInterval CAAnimation::activeDuration() const {
    NSTimeInterval one = duration_ > 0 ? duration_ : kDefaultDuration;
    double repeats = repeatCount_ > 0 ? repeatCount_ : 1;
    if (std::isinf(repeats)) return std::numeric_limits<double>::infinity();
    double total = one * repeats * (autoreverses_ ? 2 : 1);
    return speed_ > 0 ? total / speed_ : std::numeric_limits<double>::infinity();
}

bool CAAnimation::progressAt(NSTimeInterval elapsed, double* progress) const {
    NSTimeInterval one = duration_ > 0 ? duration_ : kDefaultDuration;
    NSTimeInterval active = activeDuration();
    NSTimeInterval local = elapsed * speed_ + timeOffset_;
    double fraction;
    if (elapsed < 0) {
        if (!fillsBackwards(fillMode_)) return false;
        fraction = 0;
    } else if (elapsed >= active) {
        if (!fillsForwards(fillMode_)) return false;
        // The end state: the last repetition's end, reversed when it autoreverses.
        fraction = autoreverses_ ? 0 : 1;
    } else {
        double cycle = std::fmod(local, one);
        double iteration = std::floor(local / one);
        fraction = cycle / one;
        if (autoreverses_ && std::fmod(iteration, 2.0) == 1.0) fraction = 1 - fraction;
    }
    *progress = timingFunction_ ? timingFunction_->evaluate(fraction) : fraction;
    return true;
}

void CAAnimation::applyTo(CALayerState&, const CALayerState&, NSTimeInterval) const {}
void CAAnimation::resolveWith(const CALayerState&) {}

Ref<CAPropertyAnimation> CAPropertyAnimation::animationWithKeyPath(const Ref<NSString>& keyPath) {
    auto animation = make<CAPropertyAnimation>();
    animation->keyPath_ = keyPath;
    return animation;
}

Ref<CAAnimation> CAPropertyAnimation::makeEmptyCopy() const { return make<CAPropertyAnimation>(); }

void CAPropertyAnimation::copySettingsTo(CAAnimation& other) const {
    CAAnimation::copySettingsTo(other);
    auto& property = static_cast<CAPropertyAnimation&>(other);
    property.keyPath_ = keyPath_;
    property.additive_ = additive_;
    property.cumulative_ = cumulative_;
}

void CAPropertyAnimation::write(CALayerState& state, const CALayerState& model, const Id& value) const {
    if (!keyPath_) return;
    Id result = value;
    if (additive_) {
        Id added = CAAddValues(CALayerStateValueForKeyPath(model, keyPath_->utf8()), value);
        if (added) result = added;
    }
    CALayerStateSetValueForKeyPath(state, keyPath_->utf8(), result);
}

Ref<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const Ref<NSString>& keyPath) {
    auto animation = make<CABasicAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

Ref<CAAnimation> CABasicAnimation::makeEmptyCopy() const { return make<CABasicAnimation>(); }

void CABasicAnimation::copySettingsTo(CAAnimation& other) const {
    CAPropertyAnimation::copySettingsTo(other);
    auto& basic = static_cast<CABasicAnimation&>(other);
    basic.fromValue_ = fromValue_;
    basic.toValue_ = toValue_;
    basic.byValue_ = byValue_;
    basic.resolvedFrom_ = resolvedFrom_;
    basic.resolvedTo_ = resolvedTo_;
}

void CABasicAnimation::resolveWith(const CALayerState& current) {
    if (!keyPath()) return;
    Id now = CALayerStateValueForKeyPath(current, keyPath()->utf8());
    if (isAdditive()) {
        // Additive values are offsets: missing ends are no offset.
        now = CASubtractValues(now, now);
    }
    if (fromValue_ && toValue_) {
        resolvedFrom_ = fromValue_, resolvedTo_ = toValue_;
    } else if (fromValue_ && byValue_) {
        resolvedFrom_ = fromValue_, resolvedTo_ = CAAddValues(fromValue_, byValue_);
    } else if (byValue_ && toValue_) {
        resolvedFrom_ = CASubtractValues(toValue_, byValue_), resolvedTo_ = toValue_;
    } else if (fromValue_) {
        resolvedFrom_ = fromValue_, resolvedTo_ = now;
    } else if (toValue_) {
        resolvedFrom_ = now, resolvedTo_ = toValue_;
    } else if (byValue_) {
        resolvedFrom_ = now, resolvedTo_ = CAAddValues(now, byValue_);
    } else {
        resolvedFrom_ = resolvedTo_ = now;
    }
}

void CABasicAnimation::applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const {
    double progress;
    if (!progressAt(elapsed, &progress)) return;
    write(state, model, CAInterpolateValues(resolvedFrom_, resolvedTo_, progress));
}

Ref<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(const Ref<NSString>& keyPath) {
    auto animation = make<CAKeyframeAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

Ref<CAAnimation> CAKeyframeAnimation::makeEmptyCopy() const { return make<CAKeyframeAnimation>(); }

void CAKeyframeAnimation::copySettingsTo(CAAnimation& other) const {
    CAPropertyAnimation::copySettingsTo(other);
    auto& keyframe = static_cast<CAKeyframeAnimation&>(other);
    keyframe.values_ = values_;
    keyframe.path_ = path_;
    keyframe.keyTimes_ = keyTimes_;
    keyframe.timingFunctions_ = timingFunctions_;
    keyframe.calculationMode_ = calculationMode_;
}

Id CAKeyframeAnimation::valueAtProgress(double progress) const {
    if (path_) {
        // Even speed along the flattened path.
        auto polylines = path_->flattened();
        double total = 0;
        for (const auto& line : polylines) {
            for (size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        }
        if (polylines.empty()) return NSValue::valueWithCGPoint(path_->currentPoint());
        double wanted = total * std::clamp(progress, 0.0, 1.0);
        for (const auto& line : polylines) {
            for (size_t i = 1; i < line.size(); ++i) {
                double length = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
                if (wanted <= length && length > 0) {
                    double t = wanted / length;
                    return NSValue::valueWithCGPoint({CGFloat(line[i - 1].x + (line[i].x - line[i - 1].x) * t),
                                                      CGFloat(line[i - 1].y + (line[i].y - line[i - 1].y) * t)});
                }
                wanted -= length;
            }
        }
        return NSValue::valueWithCGPoint(polylines.back().back());
    }
    if (!values_ || values_->count() == 0) return nullptr;
    size_t n = values_->count();
    if (n == 1) return values_->objectAtIndex(0);
    progress = std::clamp(progress, 0.0, 1.0);
    bool discrete = calculationMode_->isEqualToString(kCAAnimationDiscrete);
    if (discrete) {
        size_t index = std::min(n - 1, static_cast<size_t>(progress * double(n)));
        if (keyTimes_ && keyTimes_->count() >= n) {
            index = 0;
            for (size_t i = 0; i < n; ++i) {
                auto time = as<NSNumber>(keyTimes_->objectAtIndex(i));
                if (time && progress >= time->doubleValue()) index = i;
            }
        }
        return values_->objectAtIndex(index);
    }
    // The segment holding the progress and the progress within it.
    std::vector<double> times(n);
    bool useKeyTimes = keyTimes_ && keyTimes_->count() == n;
    if (calculationMode_->isEqualToString(kCAAnimationPaced) || calculationMode_->isEqualToString(kCAAnimationCubicPaced)) {
        double total = 0;
        times[0] = 0;
        for (size_t i = 1; i < n; ++i) {
            total += CADistanceBetweenValues(values_->objectAtIndex(i - 1), values_->objectAtIndex(i));
            times[i] = total;
        }
        for (size_t i = 0; i < n; ++i) times[i] = total > 0 ? times[i] / total : double(i) / double(n - 1);
    } else {
        for (size_t i = 0; i < n; ++i) {
            auto time = useKeyTimes ? as<NSNumber>(keyTimes_->objectAtIndex(i)) : nullptr;
            times[i] = time ? time->doubleValue() : double(i) / double(n - 1);
        }
    }
    size_t segment = 0;
    while (segment + 2 < n && progress > times[segment + 1]) ++segment;
    double span = times[segment + 1] - times[segment];
    double local = span > 0 ? std::clamp((progress - times[segment]) / span, 0.0, 1.0) : 1.0;
    if (timingFunctions_ && segment < timingFunctions_->count()) {
        if (auto function = as<CAMediaTimingFunction>(timingFunctions_->objectAtIndex(segment))) {
            local = function->evaluate(local);
        }
    }
    return CAInterpolateValues(values_->objectAtIndex(segment), values_->objectAtIndex(segment + 1), local);
}

void CAKeyframeAnimation::applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const {
    double progress;
    if (!progressAt(elapsed, &progress)) return;
    Id value = valueAtProgress(progress);
    if (value) write(state, model, value);
}

Ref<CAAnimationGroup> CAAnimationGroup::animationGroup() { return make<CAAnimationGroup>(); }

Ref<CAAnimation> CAAnimationGroup::makeEmptyCopy() const { return make<CAAnimationGroup>(); }

void CAAnimationGroup::copySettingsTo(CAAnimation& other) const {
    CAAnimation::copySettingsTo(other);
    auto& group = static_cast<CAAnimationGroup&>(other);
    auto copies = NSMutableArray::array();
    if (animations_) {
        for (const Id& child : *animations_) {
            if (auto animation = as<CAAnimation>(child)) copies->addObject(animation->copy());
        }
    }
    group.animations_ = copies;
}

void CAAnimationGroup::resolveWith(const CALayerState& current) {
    if (!animations_) return;
    for (const Id& child : *animations_) {
        if (auto animation = as<CAAnimation>(child)) animation->resolveWith(current);
    }
}

void CAAnimationGroup::applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const {
    double progress;
    if (!animations_ || !progressAt(elapsed, &progress)) return;
    // The group's own time, clipped to its duration, runs its children.
    NSTimeInterval one = duration() > 0 ? duration() : 0.25;
    NSTimeInterval local = std::clamp(elapsed * speed() + timeOffset(), 0.0, one);
    if (elapsed >= activeDuration()) local = one;
    for (const Id& child : *animations_) {
        auto animation = as<CAAnimation>(child);
        if (!animation) continue;
        animation->applyTo(state, model, local - animation->beginTime());
    }
}
