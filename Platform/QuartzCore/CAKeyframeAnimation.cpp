// Keyframe animations (values along key times or a path, with their timing functions) and animation groups.
#include "Platform/QuartzCore/CAAnimation.h"

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"
#include "Platform/QuartzCore/CAValueInterpolation.h"

K_DEFINE_CLASS(CAKeyframeAnimation)
K_DEFINE_CLASS(CAAnimationGroup)

Ref<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(const Ref<NSString>& keyPath) {
    // The key path is what write() uses to choose which property of the layer state receives the
    // value.
    auto animation = make<CAKeyframeAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

Ref<CAAnimation> CAKeyframeAnimation::makeEmptyCopy() const { return make<CAKeyframeAnimation>(); }

// Only valid on an object made by makeEmptyCopy, which is what makes the static_cast to
// CAKeyframeAnimation hold.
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
    // A path takes precedence over values, key times and the calculation mode.
    if (path_) {
        // Even speed along the flattened path.
        auto polylines = path_->flattened();
        // The total length is the sum of all segments of all polylines, so progress maps to
        // distance travelled rather than to segment count.
        double total = 0;
        for (const auto& line : polylines) {
            for (size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        }
        // A path that flattens to nothing yields its current point.
        if (polylines.empty()) return NSValue::valueWithCGPoint(path_->currentPoint());
        double wanted = total * std::clamp(progress, 0.0, 1.0);
        for (const auto& line : polylines) {
            for (size_t i = 1; i < line.size(); ++i) {
                double length = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
                // Zero-length segments are skipped by length > 0. Example: segments of length 3
                // and 4, progress 0.5, wanted 3.5: the first fails (3.5 > 3), wanted drops to 0.5,
                // and the second gives t = 0.125.
                if (wanted <= length && length > 0) {
                    double t = wanted / length;
                    return NSValue::valueWithCGPoint({CGFloat(line[i - 1].x + (line[i].x - line[i - 1].x) * t),
                                                      CGFloat(line[i - 1].y + (line[i].y - line[i - 1].y) * t)});
                }
                wanted -= length;
            }
        }
        // Reached when rounding leaves wanted just past the last segment; the path's final point
        // is used.
        return NSValue::valueWithCGPoint(polylines.back().back());
    }
    if (!values_ || values_->count() == 0) return nullptr;
    size_t n = values_->count();
    // A single value holds for the whole animation.
    if (n == 1) return values_->objectAtIndex(0);
    progress = std::clamp(progress, 0.0, 1.0);
    bool discrete = calculationMode_->isEqualToString(kCAAnimationDiscrete);
    if (discrete) {
        // Without key times the values share equal slices. Example: n = 4, progress 0.6 gives
        // index 2; progress 1.0 gives 4, clamped to 3.
        size_t index = std::min(n - 1, static_cast<size_t>(progress * double(n)));
        // With enough key times, the last key time not above the progress picks the value; a
        // progress below every key time stays at index 0.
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
    // Key times count only when there is exactly one per value; otherwise the values are evenly
    // spaced.
    bool useKeyTimes = keyTimes_ && keyTimes_->count() == n;
    if (calculationMode_->isEqualToString(kCAAnimationPaced) || calculationMode_->isEqualToString(kCAAnimationCubicPaced)) {
        double total = 0;
        times[0] = 0;
        for (size_t i = 1; i < n; ++i) {
            total += CADistanceBetweenValues(values_->objectAtIndex(i - 1), values_->objectAtIndex(i));
            times[i] = total;
        }
        // Cumulative distances are normalised to 0...1; when every value is equal (total 0) the
        // spacing falls back to even.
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
    // Two equal key times make a zero span, and the segment then jumps straight to its end value.
    double local = span > 0 ? std::clamp((progress - times[segment]) / span, 0.0, 1.0) : 1.0;
    // Each segment uses the timing function at its own index; missing functions or non-function
    // entries leave the progress linear.
    if (timingFunctions_ && segment < timingFunctions_->count()) {
        if (auto function = as<CAMediaTimingFunction>(timingFunctions_->objectAtIndex(segment))) {
            local = function->evaluate(local);
        }
    }
    return CAInterpolateValues(values_->objectAtIndex(segment), values_->objectAtIndex(segment + 1), local);
}

void CAKeyframeAnimation::applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const {
    double progress;
    // When progressAt reports no progress, the state is left exactly as the earlier animations
    // left it.
    if (!progressAt(elapsed, &progress)) return;
    Id value = valueAtProgress(progress);
    if (value) write(state, model, value);
}

Ref<CAAnimationGroup> CAAnimationGroup::animationGroup() { return make<CAAnimationGroup>(); }

Ref<CAAnimation> CAAnimationGroup::makeEmptyCopy() const { return make<CAAnimationGroup>(); }

void CAAnimationGroup::copySettingsTo(CAAnimation& other) const {
    CAAnimation::copySettingsTo(other);
    auto& group = static_cast<CAAnimationGroup&>(other);
    // Each child animation is copied in its own right, so copied groups do not share children;
    // entries that are not animations are dropped.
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
        // Every child resolves against the same current state, not against its siblings' results.
        if (auto animation = as<CAAnimation>(child)) animation->resolveWith(current);
    }
}

void CAAnimationGroup::applyTo(CALayerState& state, const CALayerState& model, NSTimeInterval elapsed) const {
    double progress;
    if (!animations_ || !progressAt(elapsed, &progress)) return;
    // The group's own time, clipped to its duration, runs its children.
    NSTimeInterval one = duration() > 0 ? duration() : 0.25;
    // Example: elapsed 0.5, speed 2, offset 0 gives 1.0, clamped to a duration of 0.8.
    NSTimeInterval local = std::clamp(elapsed * speed() + timeOffset(), 0.0, one);
    // Once the group's active time is over, its children are shown at the group's end.
    if (elapsed >= activeDuration()) local = one;
    for (const Id& child : *animations_) {
        auto animation = as<CAAnimation>(child);
        if (!animation) continue;
        // Each child's elapsed time is measured from its own beginTime within the group's time.
        animation->applyTo(state, model, local - animation->beginTime());
    }
}
