/*
 * Samples an audio player's or recorder's metered power on a repeating timer, stores each reading
 * as a level and redraws the line graph. Attaching a source or changing the refresh interval
 * starts the timer. Each tick calls updateMeters and addLevel for the attached source and asks for
 * a redraw, and drawRect hands each stored array to KDrawAudioLevels with the colour, offsets and
 * scale read from the options store. The delegate hears every start, stop and sample.
 * resumeInWindow_ links the stop on leaving the window to a start on return, and each explicit
 * start or stop clears it.
 */
#include "Kestrel/View/Misc/KAudioLevelsGraphView.h"

#include <cmath>

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIWindow.h"

const Ref<NSString> KAudioLevelsGraphViewLineColorOption = ns("KAudioLevelsGraphViewLineColorOption");
const Ref<NSString> KAudioLevelsGraphViewXOffsetOption = ns("KAudioLevelsGraphViewXOffsetOption");
const Ref<NSString> KAudioLevelsGraphViewYOffsetOption = ns("KAudioLevelsGraphViewYOffsetOption");
const Ref<NSString> KAudioLevelsGraphViewYScaleFactorOption = ns("KAudioLevelsGraphViewYScaleFactorOption");
const Ref<NSString> KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption =
    ns("KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption");

K_DEFINE_CLASS(KAudioLevelsGraphView)

namespace {
// Horizontal distance in points between neighbouring samples.
constexpr CGFloat kSampleSpacing = 5;
}  // namespace

void KDrawAudioLevels(const CGContextRef& context, CGRect bounds, const Ref<NSArray>& levels, CGFloat xOffset,
                      CGFloat yOffset, CGFloat yScaleFactor) {
    const CGFloat w = bounds.size.width, h = bounds.size.height;
    const NSUInteger count = levels ? levels->count() : 0;
    // A 100 point wide view fits 100 / 5 = 20 samples; with 50 stored, n is 20.
    auto fitting = static_cast<long>(w / kSampleSpacing);
    long n = std::min<long>(fitting, static_cast<long>(count));
    CGContextBeginPath(context);
    if (n >= 1) {
        // Continuing the example, first is 30, so samples 30 to 49, the newest, are drawn.
        NSUInteger first = count - static_cast<NSUInteger>(n);
        for (long i = 0; i < n; ++i) {
            auto sample = as<NSNumber>(levels->objectAtIndex(first + static_cast<NSUInteger>(i)));
            // An entry that is not an NSNumber plots as 0.
            CGFloat s = sample ? sample->floatValue() : 0;
            CGFloat x = static_cast<CGFloat>(i) * kSampleSpacing + xOffset;
            // With h = 100, sample 0.1, scale 4 and y offset 1: y = 100 - (40 + 1) = 59.
            CGFloat y = h - (h * s * yScaleFactor + yOffset);
            // Samples past the width less the x offset are dropped, so the offset shortens the
            // line at the right.
            if (x > w - xOffset) break;
            if (i == 0) {
                CGContextMoveToPoint(context, x, y);
            } else {
                CGContextAddLineToPoint(context, x, y);
            }
        }
    }
    // The path is stroked even when empty, when there were no samples.
    CGContextStrokePath(context);
}

Ref<KAudioLevelsGraphView> KAudioLevelsGraphView::viewWithFrame(CGRect frame) {
    auto view = make<KAudioLevelsGraphView>();
    view->initWithFrame(frame);
    return view;
}

void KAudioLevelsGraphView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setupKAudioLevelsGraphView();
}

void KAudioLevelsGraphView::setupKAudioLevelsGraphView() {
    setBackgroundColor(UIColor::clearColor());
    // The store keeps the view weakly as its delegate, so option changes reach the two callbacks
    // below.
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setDelegate(weakSelf<KAudioLevelsGraphView>());
    optionsStore_->setSupportedOptionNames(
        nsarray({KAudioLevelsGraphViewLineColorOption, KAudioLevelsGraphViewXOffsetOption,
                 KAudioLevelsGraphViewYOffsetOption, KAudioLevelsGraphViewYScaleFactorOption,
                 KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption}));
    optionsStore_->setOptionClasses(nsdict({{KAudioLevelsGraphViewLineColorOption, UIColor::classObject()},
                                            {KAudioLevelsGraphViewXOffsetOption, NSNumber::classObject()},
                                            {KAudioLevelsGraphViewYOffsetOption, NSNumber::classObject()},
                                            {KAudioLevelsGraphViewYScaleFactorOption, NSNumber::classObject()},
                                            {KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption,
                                             NSNumber::classObject()}}));
    // Values used for any option not set explicitly; the colour is opaque black.
    optionsStore_->setDefaultOptions(nsdict({{KAudioLevelsGraphViewLineColorOption, colorWithRGBAHex(0x000000FF)},
                                             {KAudioLevelsGraphViewXOffsetOption, ns(1.0f)},
                                             {KAudioLevelsGraphViewYOffsetOption, ns(1.0f)},
                                             {KAudioLevelsGraphViewYScaleFactorOption, ns(4.0f)},
                                             {KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption, ns(0.05)}}));
    // One mutable array per source, keyed by C strings that drawRect, addLevel and clearLevels
    // look up with the same spelling.
    levels_ = nsdict({{"audioPlayer", NSMutableArray::array()}, {"audioRecorder", NSMutableArray::array()}});
}

KAudioLevelsGraphView::~KAudioLevelsGraphView() {
    // The view is going: the timer stops without a word to the delegate, which cannot be handed the view.
    if (levelsTimer_) levelsTimer_->invalidate();
}

CGFloat KAudioLevelsGraphView::numberOption(const Ref<NSString>& option) {
    auto number = as<NSNumber>(optionsStore_->valueForOption(option));
    // A missing or non-number value reads as 0.
    return number ? number->doubleValue() : 0;
}

void KAudioLevelsGraphView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGContextSetLineJoin(context, kCGLineJoinRound);
    CGContextSetLineWidth(context, 2.0);
    auto color = as<UIColor>(optionsStore_->valueForOption(KAudioLevelsGraphViewLineColorOption));
    // A line colour that is not a UIColor gives a nil stroke colour.
    CGContextSetStrokeColorWithColor(context, color ? color->CGColor() : nullptr);
    CGFloat x = numberOption(KAudioLevelsGraphViewXOffsetOption);
    CGFloat y = numberOption(KAudioLevelsGraphViewYOffsetOption);
    CGFloat scale = numberOption(KAudioLevelsGraphViewYScaleFactorOption);
    // Both lines share the one colour, offset and scale.
    for (const char* source : {"audioPlayer", "audioRecorder"}) {
        KDrawAudioLevels(context, bounds(), as<NSArray>(levels_->objectForKey(source)), x, y, scale);
    }
}

template <class Source>
void KAudioLevelsGraphView::attach(Ref<Source>& field, const Ref<Source>& source) {
    // Any explicit attach cancels a pending resume. Stopping tells the delegate; a nil source
    // leaves the timer stopped.
    resumeInWindow_ = false;
    if (isLevelsTimerRunning()) stopLevelsTimer();
    field = source;
    if (source) {
        // Metering is enabled before the first tick reads the meters.
        source->setMeteringEnabled(true);
        startLevelsTimer();
    }
}

void KAudioLevelsGraphView::setAudioRecorder(const Ref<AVAudioRecorder>& recorder) {
    if (recorder == audioRecorder_) return;
    // Player and recorder exclude each other; the other one must be set to nil first.
    if (audioPlayer_) {
        KLogicException::exceptionWithReason(
            ns("Cannot set audioRecorder, while audioPlayer is set. Please set audioPlayer to nil first"), nullptr)
            .raise();
    }
    attach(audioRecorder_, recorder);
}

void KAudioLevelsGraphView::setAudioPlayer(const Ref<AVAudioPlayer>& player) {
    if (player == audioPlayer_) return;
    if (audioRecorder_) {
        KLogicException::exceptionWithReason(
            ns("Cannot set audioPlayer, while audioRecorder is set. Please set audioRecorder to nil first"), nullptr)
            .raise();
    }
    attach(audioPlayer_, player);
}

void KAudioLevelsGraphView::startLevelsTimer() {
    resumeInWindow_ = false;
    // Invalidating the old timer keeps at most one timer scheduled.
    if (levelsTimer_) levelsTimer_->invalidate();
    // The timer holds the view without owning it: a view that goes away stops its timer.
    Weak<KAudioLevelsGraphView> weak = weakSelf<KAudioLevelsGraphView>();
    levelsTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        numberOption(KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption), true, [weak](const Ref<NSTimer>& timer) {
            if (auto view = weak.lock()) {
                view->levelsTimerTick();
            } else {
                timer->invalidate();
            }
        });
    // The delegate is told on each start, restarts included.
    if (auto d = delegate()) d->audioLevelsGraphViewDidStartGraphing(self<KAudioLevelsGraphView>());
}

void KAudioLevelsGraphView::stopLevelsTimer() {
    resumeInWindow_ = false;
    if (levelsTimer_) levelsTimer_->invalidate();
    levelsTimer_ = nullptr;
    // The delegate is told even when no timer was running.
    if (auto d = delegate()) d->audioLevelsGraphViewDidStopGraphing(self<KAudioLevelsGraphView>());
}

void KAudioLevelsGraphView::levelsTimerTick() {
    if (audioPlayer_) {
        // updateMeters refreshes the readings before addLevel reads average power.
        audioPlayer_->updateMeters();
        addLevel(audioPlayer_);
    }
    if (audioRecorder_) {
        audioRecorder_->updateMeters();
        addLevel(audioRecorder_);
    }
    setNeedsDisplay();
}

void KAudioLevelsGraphView::addLevel(const Id& source) {
    // A source that is neither a player nor a recorder records the minimum power.
    float power = kAudioMinimumPower;
    if (auto player = as<AVAudioPlayer>(source)) power = player->averagePowerForChannel(0);
    if (auto recorder = as<AVAudioRecorder>(source)) power = recorder->averagePowerForChannel(0);
    // A reading of exactly 0 dB is drawn as silence.
    float level = power == 0 ? std::pow(10.0f, -12.0f) : std::pow(10.0f, power / 10);
    // Only the attached player goes to the "audioPlayer" array; anything else, nil included, goes
    // to "audioRecorder".
    bool fromPlayer = source && source == Id(audioPlayer_);
    as<NSMutableArray>(levels_->objectForKey(fromPlayer ? "audioPlayer" : "audioRecorder"))->addObject(ns(level));
    if (auto d = delegate()) d->audioLevelsGraphViewDidGraphLevel(self<KAudioLevelsGraphView>(), level);
}

void KAudioLevelsGraphView::clearLevels() {
    for (const char* source : {"audioPlayer", "audioRecorder"}) {
        // Empties both arrays without asking for a redraw.
        as<NSMutableArray>(levels_->objectForKey(source))->removeAllObjects();
    }
}

Id KAudioLevelsGraphView::optionsStoreWillChangeOptionFromValueToValue(const Ref<KOptionsStore>&,
                                                                       const Ref<NSString>& option, const Id&,
                                                                       const Id& toValue) {
    // A running timer is stopped before the interval changes; returning toValue accepts the new
    // value as given.
    if (option->isEqual(KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption) && isLevelsTimerRunning()) {
        stopLevelsTimer();
    }
    return toValue;
}

void KAudioLevelsGraphView::optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>&,
                                                                        const Ref<NSString>& option, const Id&,
                                                                        const Id&) {
    // Starts a timer with the new interval whether or not one was running or a source is attached.
    if (option->isEqual(KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption)) startLevelsTimer();
}

void KAudioLevelsGraphView::didMoveToWindow() {
    UIView::didMoveToWindow();
    if (!window()) {
        // Off screen the view samples nothing, but its source stays for when it comes back.
        if (!isLevelsTimerRunning()) return;
        stopLevelsTimer();
        // Set after stopLevelsTimer, which clears the flag; in the other order the return to a
        // window would not restart the timer.
        resumeInWindow_ = true;
    } else if (resumeInWindow_) {
        startLevelsTimer();
    }
}
