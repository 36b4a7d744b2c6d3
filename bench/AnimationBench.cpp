// Advancing 100 running layer animations by one frame (1/60 s on the virtual clock, through the main run
// loop as the program runs it): through the library's single-layer animations (position, opacity,
// bounds and a scale on 25 layers each) against the same Core Animation objects added to the layers
// directly. Prints the cost per frame against the goal of 0.5% of a 16.7 ms frame. The library adds no work
// per frame (its objects act only at the starts and stops), so the ratio stays near 1; its goal leaves room
// for the noise of a shared machine and the different memory layout.

#include <string>
#include <vector>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerBoundsAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerOpacityAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformScale2DSquareAnimation.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/System/GeometryTypes.h"
#include "support/RatioReporter.h"

namespace {

constexpr int kAnimations = 100;
constexpr NSTimeInterval kFrame = 1.0 / 60.0;
// Long enough never to end while the benchmark runs.
constexpr double kDuration = 1e7;

Ref<CALayer> makeLayer(int i) {
    auto layer = CALayer::layer();
    layer->setBounds(CGRectMake(0, 0, 40, 40));
    layer->setPosition(CGPointMake(CGFloat(i), CGFloat(i)));
    return layer;
}

// The animation of kind i % 4 through the library.
Ref<KSingleLayerAnimation> libraryAnimation(int i) {
    Ref<KSingleLayerAnimation> animation;
    switch (i % 4) {
        case 0:
            animation = KSingleLayerPositionAnimation::animation();
            animation->setValueForOption(NSValue::valueWithCGPoint(CGPointMake(300, 500)),
                                         KSingleLayerPositionAnimationPositionToOption);
            break;
        case 1:
            animation = KSingleLayerOpacityAnimation::animation();
            animation->setValueForOption(ns(0.0), KSingleLayerOpacityAnimationOpacityToOption);
            break;
        case 2:
            animation = KSingleLayerBoundsAnimation::animation();
            animation->setValueForOption(NSValue::valueWithCGRect(CGRectMake(0, 0, 80, 20)),
                                         KSingleLayerBoundsAnimationBoundsToOption);
            break;
        default:
            animation = KSingleLayerTransformScale2DSquareAnimation::animation();
            animation->setValueForOption(ns(2.0), KSingleLayerTransformScale2DSquareAnimationScaleToOption);
            break;
    }
    animation->setDuration(kDuration);
    animation->setValueForOption(ns(false), KAnimationShouldIgnoreInteractionEventsOption);
    return animation;
}

// The same Core Animation object, made by hand.
Ref<CABasicAnimation> coreAnimation(int i) {
    static const char* keyPaths[] = {"position", "opacity", "bounds", "transform"};
    auto animation = CABasicAnimation::animationWithKeyPath(ns(keyPaths[i % 4]));
    switch (i % 4) {
        case 0:
            animation->setToValue(NSValue::valueWithCGPoint(CGPointMake(300, 500)));
            break;
        case 1:
            animation->setToValue(ns(0.0));
            break;
        case 2:
            animation->setToValue(NSValue::valueWithCGRect(CGRectMake(0, 0, 80, 20)));
            break;
        default:
            animation->setToValue(valueWithCATransform3D(CATransform3DMakeScale(2, 2, 1)));
            break;
    }
    animation->setDuration(kDuration);
    animation->setFillMode(kCAFillModeForwards);
    animation->setRemovedOnCompletion(false);
    return animation;
}

void startClock() {
    PlatformClock::useVirtualClock(1'400'000'000.0);
    NSRunLoop::mainRunLoop()->reset();
    CAAnimationEngine::shared().reset();
}

void stopClock() {
    CAAnimationEngine::shared().reset();
    NSRunLoop::mainRunLoop()->reset();
    PlatformClock::useRealClock();
}

void advanceFrames(benchmark::State& state) {
    NSRunLoop::mainRunLoop()->advanceBy(0);  // every animation has started
    uint64_t before = CAAnimationEngine::shared().frameCount();
    for (auto _ : state) NSRunLoop::mainRunLoop()->advanceBy(kFrame);
    state.counters["animations"] = static_cast<double>(CAAnimationEngine::shared().runningAnimationCount());
    state.counters["frames/iteration"] =
        static_cast<double>(CAAnimationEngine::shared().frameCount() - before) /
        static_cast<double>(state.iterations());
}

void BM_FrameOfLayerAnimations(benchmark::State& state) {
    startClock();
    std::vector<Ref<CALayer>> layers;
    std::vector<Ref<KSingleLayerAnimation>> animations;
    for (int i = 0; i < kAnimations; ++i) {
        layers.push_back(makeLayer(i));
        animations.push_back(libraryAnimation(i));
        animations.back()->setLayer(layers.back());
        animations.back()->start();
    }
    advanceFrames(state);
    for (const auto& animation : animations) animation->stop();
    stopClock();
}
BENCHMARK(BM_FrameOfLayerAnimations);

void BM_FrameOfCoreAnimations(benchmark::State& state) {
    startClock();
    std::vector<Ref<CALayer>> layers;
    for (int i = 0; i < kAnimations; ++i) {
        layers.push_back(makeLayer(i));
        layers.back()->addAnimation(coreAnimation(i), ns("animation"));
    }
    advanceFrames(state);
    stopClock();
}
BENCHMARK(BM_FrameOfCoreAnimations);

}  // namespace

int main(int argc, char** argv) {
    initializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios({RatioGoal{"BM_FrameOfLayerAnimations", "BM_FrameOfCoreAnimations", 1.5}});
    reporter.printFrameShares({FrameGoal{"BM_FrameOfLayerAnimations",
                                         "Advancing " + std::to_string(kAnimations) + " running layer animations by one frame",
                                         0.5}});
    benchmark::Shutdown();
    return 0;
}
