#include "Kestrel/View/Misc/KTerminalOutputTextView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/System/PlatformRandom.h"

K_DEFINE_CLASS(KTerminalOutputTextView)

namespace {
// Times compared with a duration allow for the rounding of the clock's sums: a tick due exactly at the
// duration counts as at it.
constexpr double kClockTolerance = 1e-9;

double numberForKey(const Ref<NSDictionary>& piece, const char* key) {
    auto number = as<NSNumber>(piece->objectForKey(key));
    return number ? number->doubleValue() : 0;
}

Ref<NSString> stringForKey(const Ref<NSDictionary>& piece, const char* key) {
    auto string = as<NSString>(piece->objectForKey(key));
    return string ? string : ns("");
}

Ref<NSString> stringAt(const Ref<NSArray>& array, NSUInteger index) {
    auto string = as<NSString>(array->objectAtIndex(index));
    return string ? string : ns("");
}

Ref<NSArray> arrayForKey(const Ref<NSDictionary>& piece, const char* key) { return as<NSArray>(piece->objectForKey(key)); }

NSTimeInterval delay(const Ref<NSDictionary>& piece, const char* key) {
    double seconds = numberForKey(piece, key);
    return std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

// A number the piece needs positive (and finite).
bool isPositive(double value) { return std::isfinite(value) && value > 0; }

// Repeating timers tick at most this often: a shorter interval (from a tiny interval, a huge frame
// rate or a long bar over a short time) would tick without end at one moment of the clock.
constexpr NSTimeInterval kShortestInterval = 0.001;
}  // namespace

Ref<KTerminalOutputTextView> KTerminalOutputTextView::viewWithFrame(CGRect frame) {
    auto view = make<KTerminalOutputTextView>();
    view->initWithFrame(frame);
    return view;
}

void KTerminalOutputTextView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    textView_ = UITextView::textViewWithFrame(bounds());
    textView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    textView_->setEditable(false);
    textView_->setUserInteractionEnabled(false);
    textView_->setShowsHorizontalScrollIndicator(false);
    textView_->setShowsVerticalScrollIndicator(false);
    textView_->setBackgroundColor(backgroundColor());
    addSubview(textView_);
}

void KTerminalOutputTextView::setBackgroundColor(const Ref<UIColor>& color) {
    UIView::setBackgroundColor(color);
    if (textView_) textView_->setBackgroundColor(color);
}

void KTerminalOutputTextView::startOutput() {
    currentTextPieceIndex_ = 0;
    if (auto d = delegate()) d->terminalOutputTextViewWillStart(self<KTerminalOutputTextView>());
    displayNextTextPiece();
}

Ref<NSString> KTerminalOutputTextView::refusalOfPiece(const Id& object) {
    auto piece = as<NSDictionary>(object);
    if (!piece) return ns("it is not a dictionary");
    auto type = as<NSString>(piece->objectForKey("type"));
    if (!type) return ns("it has no type");
    const std::string& t = type->utf8();
    if (t == "string" || t == "typed") return nullptr;
    if (t == "spinner") {
        auto states = arrayForKey(piece, "states");
        if (!states || states->count() == 0) return ns("the spinner has no states");
        if (!(numberForKey(piece, "animationInterval") >= kShortestInterval)) {
            return ns("animationInterval must be at least 0.001 seconds");
        }
        return nullptr;
    }
    if (t == "progress") {
        double length = std::floor(numberForKey(piece, "length"));
        if (!(length >= 1 && length <= INT_MAX)) return ns("length must be a positive integer");
        double duration = numberForKey(piece, "duration");
        if (!isPositive(duration)) return ns("duration must be positive");
        if (!(duration / length >= kShortestInterval)) return ns("the bar would grow more than 1000 times a second");
        if (stringForKey(piece, "bodyCharacter")->length() == 0) return ns("bodyCharacter must be of nonzero length");
        return nullptr;
    }
    if (t == "keyframe") {
        auto frames = arrayForKey(piece, "frames");
        if (!frames || frames->count() == 0) return ns("the animation has no frames");
        double framesPerSecond = std::floor(numberForKey(piece, "framesPerSecond"));
        if (!(framesPerSecond >= 1 && 1 / framesPerSecond >= kShortestInterval)) {
            return ns("framesPerSecond must be from 1 to 1000");
        }
        return nullptr;
    }
    return NSString::stringWithFormat("its type \"%@\" is unknown", type);
}

void KTerminalOutputTextView::displayNextTextPiece() {
    while (true) {
        NSUInteger count = text_ ? text_->count() : 0;
        if (currentTextPieceIndex_ < 0 || NSUInteger(currentTextPieceIndex_) >= count) {
            if (auto d = delegate()) d->terminalOutputTextViewDidStop(self<KTerminalOutputTextView>());
            return;
        }
        int index = currentTextPieceIndex_++;
        Id object = text_->objectAtIndex(NSUInteger(index));
        if (auto refusal = refusalOfPiece(object)) {
            NSLog("KTerminalOutputTextView: piece %d is skipped: %@", index, refusal);
            continue;
        }
        auto piece = as<NSDictionary>(object);
        const std::string& type = as<NSString>(piece->objectForKey("type"))->utf8();
        if (type == "string") displayStringTextPiece(piece);
        if (type == "spinner") displaySpinnerTextPiece(piece);
        if (type == "progress") displayProgressTextPiece(piece);
        if (type == "typed") displayTypedTextPiece(piece);
        if (type == "keyframe") displayKeyframeTextPiece(piece);
        return;
    }
}

void KTerminalOutputTextView::scheduleBeforeDelay(const Ref<NSDictionary>& piece,
                                                  void (KTerminalOutputTextView::*tick)(const Ref<NSTimer>&)) {
    NSTimer::scheduledTimerWithTimeInterval(delay(piece, "beforeDelay"), self<KTerminalOutputTextView>(), tick, piece,
                                            false);
}

void KTerminalOutputTextView::scheduleAfterDelay(const Ref<NSDictionary>& piece,
                                                 void (KTerminalOutputTextView::*tick)(const Ref<NSTimer>&)) {
    NSTimer::scheduledTimerWithTimeInterval(delay(piece, "afterDelay"), self<KTerminalOutputTextView>(), tick, piece,
                                            false);
}

void KTerminalOutputTextView::appendString(const Ref<NSString>& string) {
    setTextViewText(textView_->text()->stringByAppendingString(string));
}

void KTerminalOutputTextView::removeFromEnd(NSUInteger length) {
    const Ref<NSString>& shown = textView_->text();
    NSUInteger total = shown->length();
    setTextViewText(shown->substringToIndex(total - std::min(length, total)));
}

void KTerminalOutputTextView::setTextViewText(const Ref<NSString>& text) {
    textView_->setText(text);
    CGFloat hidden = textView_->contentSize().height - textView_->bounds().size.height;
    textView_->setContentOffset(CGPointMake(0, hidden > 0 ? hidden : 0));
}

// String

void KTerminalOutputTextView::displayStringTextPiece(const Ref<NSDictionary>& piece) {
    scheduleBeforeDelay(piece, &KTerminalOutputTextView::displayStringTextPieceBeforeTimerTick);
}

void KTerminalOutputTextView::displayStringTextPieceBeforeTimerTick(const Ref<NSTimer>& timer) {
    displayStringTextPieceDo(as<NSDictionary>(timer->userInfo()));
}

void KTerminalOutputTextView::displayStringTextPieceDo(const Ref<NSDictionary>& piece) {
    appendString(stringForKey(piece, "string"));
    scheduleAfterDelay(piece, &KTerminalOutputTextView::displayStringTextPieceAfterTimerTick);
}

void KTerminalOutputTextView::displayStringTextPieceAfterTimerTick(const Ref<NSTimer>&) { displayNextTextPiece(); }

// Spinner

void KTerminalOutputTextView::displaySpinnerTextPiece(const Ref<NSDictionary>& piece) {
    scheduleBeforeDelay(piece, &KTerminalOutputTextView::displaySpinnerTextPieceBeforeTimerTick);
}

void KTerminalOutputTextView::displaySpinnerTextPieceBeforeTimerTick(const Ref<NSTimer>& timer) {
    displaySpinnerTextPieceDo(as<NSDictionary>(timer->userInfo()));
}

void KTerminalOutputTextView::displaySpinnerTextPieceDo(const Ref<NSDictionary>& piece) {
    currentSpinnerTextPieceStartTime_ = PlatformClock::monotonicNow();
    currentSpinnerTextPieceStateIndex_ = -1;
    NSTimer::scheduledTimerWithTimeInterval(numberForKey(piece, "animationInterval"), self<KTerminalOutputTextView>(),
                                            &KTerminalOutputTextView::displaySpinnerTextPieceDoTimerTick, piece, true);
}

void KTerminalOutputTextView::displaySpinnerTextPieceDoTimerTick(const Ref<NSTimer>& timer) {
    auto piece = as<NSDictionary>(timer->userInfo());
    auto states = arrayForKey(piece, "states");
    int count = int(states->count());
    int state = currentSpinnerTextPieceStateIndex_ == -1 ? 0 : currentSpinnerTextPieceStateIndex_;
    if (currentSpinnerTextPieceStateIndex_ != -1) {
        removeFromEnd(stringAt(states, NSUInteger((state + count - 1) % count))->length());
    }
    Ref<NSString> shown = stringAt(states, NSUInteger(state));
    appendString(shown);
    currentSpinnerTextPieceStateIndex_ = (state + 1) % count;
    NSTimeInterval elapsed = PlatformClock::monotonicNow() - currentSpinnerTextPieceStartTime_;
    if (elapsed + kClockTolerance >= numberForKey(piece, "duration")) {
        timer->invalidate();
        removeFromEnd(shown->length());
        scheduleAfterDelay(piece, &KTerminalOutputTextView::displaySpinnerTextPieceAfterTimerTick);
    }
}

void KTerminalOutputTextView::displaySpinnerTextPieceAfterTimerTick(const Ref<NSTimer>&) { displayNextTextPiece(); }

// Progress

void KTerminalOutputTextView::displayProgressTextPiece(const Ref<NSDictionary>& piece) {
    scheduleBeforeDelay(piece, &KTerminalOutputTextView::displayProgressTextPieceBeforeTimerTick);
}

void KTerminalOutputTextView::displayProgressTextPieceBeforeTimerTick(const Ref<NSTimer>& timer) {
    displayProgressTextPieceDo(as<NSDictionary>(timer->userInfo()));
}

void KTerminalOutputTextView::displayProgressTextPieceDo(const Ref<NSDictionary>& piece) {
    currentProgressTextPieceStartTime_ = PlatformClock::monotonicNow();
    currentProgressTextProgressString_ = nullptr;
    NSTimeInterval interval = numberForKey(piece, "duration") / std::floor(numberForKey(piece, "length"));
    NSTimer::scheduledTimerWithTimeInterval(interval, self<KTerminalOutputTextView>(),
                                            &KTerminalOutputTextView::displayProgressTextPieceDoTimerTick, piece, true);
}

void KTerminalOutputTextView::displayProgressTextPieceDoTimerTick(const Ref<NSTimer>& timer) {
    auto piece = as<NSDictionary>(timer->userInfo());
    double duration = numberForKey(piece, "duration");
    int length = int(numberForKey(piece, "length"));
    NSTimeInterval elapsed = PlatformClock::monotonicNow() - currentProgressTextPieceStartTime_;
    int n = int(std::min(double(length), std::floor(elapsed / duration * length + kClockTolerance)));
    if (currentProgressTextProgressString_ && currentProgressTextProgressString_->length() > 0) {
        removeFromEnd(currentProgressTextProgressString_->length());
    }
    Ref<NSString> tail = stringForKey(piece, "tailCharacter");
    Ref<NSString> body = stringForKey(piece, "bodyCharacter");
    Ref<NSString> head = stringForKey(piece, "headCharacter");
    Ref<NSString> bar = ns("");
    if (NSUInteger(n) >= tail->length()) {
        bar = tail;
        // The room between tail and head holds whole copies of the body.
        long room = long(n) - long(tail->length()) - long(head->length());
        if (room > 0) {
            long copies = room / long(body->length());
            bar = bar->stringByAppendingString(stringByRepeating(body, int(copies * long(body->length()))));
        }
        bar = bar->stringByAppendingString(head);
    }
    appendString(bar);
    currentProgressTextProgressString_ = bar;
    if (n >= length) {
        timer->invalidate();
        scheduleAfterDelay(piece, &KTerminalOutputTextView::displayProgressTextPieceAfterTimerTick);
    }
}

void KTerminalOutputTextView::displayProgressTextPieceAfterTimerTick(const Ref<NSTimer>&) { displayNextTextPiece(); }

// Typed

void KTerminalOutputTextView::displayTypedTextPiece(const Ref<NSDictionary>& piece) {
    scheduleBeforeDelay(piece, &KTerminalOutputTextView::displayTypedTextPieceBeforeTimerTick);
}

void KTerminalOutputTextView::displayTypedTextPieceBeforeTimerTick(const Ref<NSTimer>& timer) {
    displayTypedTextPieceDo(as<NSDictionary>(timer->userInfo()));
}

void KTerminalOutputTextView::displayTypedTextPieceDo(const Ref<NSDictionary>& piece) {
    currentTypedTextPieceIndex_ = 0;
    displayTypedTextPieceDoTimerTickTimer(piece);
}

Ref<NSTimer> KTerminalOutputTextView::displayTypedTextPieceDoTimerTickTimer(const Ref<NSDictionary>& piece) {
    double lower = 0, upper = 0;
    if (auto bounds = arrayForKey(piece, "keystrokeDurationBounds")) {
        auto first = as<NSNumber>(bounds->firstObject());
        auto last = as<NSNumber>(bounds->lastObject());
        lower = first ? first->doubleValue() : 0;
        upper = last ? last->doubleValue() : 0;
    }
    double fraction = double(PlatformRandom::next()) / (double(PlatformRandom::kMaximum) + 1);
    double wait = lower + (upper - lower) * fraction;
    if (!std::isfinite(wait) || wait < 0) wait = 0;
    return NSTimer::scheduledTimerWithTimeInterval(wait, self<KTerminalOutputTextView>(),
                                                   &KTerminalOutputTextView::displayTypedTextPieceDoTimerTick, piece,
                                                   false);
}

void KTerminalOutputTextView::displayTypedTextPieceDoTimerTick(const Ref<NSTimer>& timer) {
    auto piece = as<NSDictionary>(timer->userInfo());
    Ref<NSString> string = stringForKey(piece, "string");
    NSUInteger length = string->length();
    NSUInteger index = NSUInteger(currentTypedTextPieceIndex_);
    if (index >= length) {
        scheduleAfterDelay(piece, &KTerminalOutputTextView::displayTypedTextPieceAfterTimerTick);
        return;
    }
    // One UTF-16 unit at a time, but the two halves of a surrogate pair together.
    NSUInteger units = 1;
    unichar unit = string->characterAtIndex(index);
    if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < length) units = 2;
    appendString(string->substringWithRange(NSMakeRange(index, units)));
    currentTypedTextPieceIndex_ += int(units);
    displayTypedTextPieceDoTimerTickTimer(piece);
}

void KTerminalOutputTextView::displayTypedTextPieceAfterTimerTick(const Ref<NSTimer>&) { displayNextTextPiece(); }

// Keyframe

void KTerminalOutputTextView::displayKeyframeTextPiece(const Ref<NSDictionary>& piece) {
    scheduleBeforeDelay(piece, &KTerminalOutputTextView::displayKeyframeTextPieceBeforeTimerTick);
}

void KTerminalOutputTextView::displayKeyframeTextPieceBeforeTimerTick(const Ref<NSTimer>& timer) {
    displayKeyframeTextPieceDo(as<NSDictionary>(timer->userInfo()));
}

void KTerminalOutputTextView::displayKeyframeTextPieceDo(const Ref<NSDictionary>& piece) {
    currentKeyframeTextPieceStartTime_ = PlatformClock::monotonicNow();
    currentKeyframeTextFrameIndex_ = -1;
    NSTimer::scheduledTimerWithTimeInterval(1.0 / std::floor(numberForKey(piece, "framesPerSecond")),
                                            self<KTerminalOutputTextView>(),
                                            &KTerminalOutputTextView::displayKeyframeTextPieceDoTimerTick, piece, true);
}

void KTerminalOutputTextView::displayKeyframeTextPieceDoTimerTick(const Ref<NSTimer>& timer) {
    auto piece = as<NSDictionary>(timer->userInfo());
    auto frames = arrayForKey(piece, "frames");
    int count = int(frames->count());
    if (currentKeyframeTextFrameIndex_ == -1) {
        currentKeyframeTextFrameIndex_ = 0;
    } else {
        removeFromEnd(stringAt(frames, NSUInteger((currentKeyframeTextFrameIndex_ + count - 1) % count))->length());
    }
    Ref<NSString> shown = stringAt(frames, NSUInteger(currentKeyframeTextFrameIndex_));
    appendString(shown);
    currentKeyframeTextFrameIndex_ = (currentKeyframeTextFrameIndex_ + 1) % count;
    NSTimeInterval elapsed = PlatformClock::monotonicNow() - currentKeyframeTextPieceStartTime_;
    if (elapsed + kClockTolerance >= numberForKey(piece, "duration")) {
        timer->invalidate();
        auto removed = as<NSNumber>(piece->objectForKey("removedOnCompletion"));
        if (removed && removed->boolValue()) removeFromEnd(shown->length());
        scheduleAfterDelay(piece, &KTerminalOutputTextView::displayKeyframeTextPieceAfterTimerTick);
    }
}

void KTerminalOutputTextView::displayKeyframeTextPieceAfterTimerTick(const Ref<NSTimer>&) { displayNextTextPiece(); }
