// The terminal output view's kinds of pieces: a string, a spinner, a progress bar, typed text and a
// keyframe animation, each shown after its delay before and followed by the next piece after its delay
// after.

#include "Kestrel/View/Misc/KTerminalOutputTextView.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/View/Misc/KTerminalOutputTextViewPrivate.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/System/PlatformRandom.h"

using namespace kterminal_output;

namespace {
// Times compared with a duration allow for the rounding of the clock's sums: a tick due exactly at the
// duration counts as at it.
constexpr double kClockTolerance = 1e-9;

}  // namespace

// String

void KTerminalOutputTextView::displayStringTextPiece(const Ref<NSDictionary>& piece) {
    // Every kind of piece runs in three steps: schedule the before delay, do the piece's work on
    // that delay's tick, then schedule the after delay, whose tick moves on to the next piece. The
    // piece travels as the timer's userInfo, and each tick reads it back as a dictionary.
    scheduleBeforeDelay(piece, &KTerminalOutputTextView::displayStringTextPieceBeforeTimerTick);
}

void KTerminalOutputTextView::displayStringTextPieceBeforeTimerTick(const Ref<NSTimer>& timer) {
    displayStringTextPieceDo(as<NSDictionary>(timer->userInfo()));
}

void KTerminalOutputTextView::displayStringTextPieceDo(const Ref<NSDictionary>& piece) {
    // The whole string is appended at once, so the piece then waits only for its after delay.
    appendString(stringForKey(piece, "string"));
    scheduleAfterDelay(piece, &KTerminalOutputTextView::displayStringTextPieceAfterTimerTick);
}

// Every after tick of every kind only moves on to the next piece.
void KTerminalOutputTextView::displayStringTextPieceAfterTimerTick(const Ref<NSTimer>&) { displayNextTextPiece(); }

// Spinner

void KTerminalOutputTextView::displaySpinnerTextPiece(const Ref<NSDictionary>& piece) {
    scheduleBeforeDelay(piece, &KTerminalOutputTextView::displaySpinnerTextPieceBeforeTimerTick);
}

void KTerminalOutputTextView::displaySpinnerTextPieceBeforeTimerTick(const Ref<NSTimer>& timer) {
    displaySpinnerTextPieceDo(as<NSDictionary>(timer->userInfo()));
}

void KTerminalOutputTextView::displaySpinnerTextPieceDo(const Ref<NSDictionary>& piece) {
    // The start time and the state index are shared with the tick, and -1 means that no state is
    // on screen yet.
    currentSpinnerTextPieceStartTime_ = PlatformClock::monotonicNow();
    currentSpinnerTextPieceStateIndex_ = -1;
    // Repeats every animationInterval seconds, and the tick invalidates the timer once the
    // duration is reached.
    schedule(numberForKey(piece, "animationInterval"), &KTerminalOutputTextView::displaySpinnerTextPieceDoTimerTick,
             piece, true);
}

void KTerminalOutputTextView::displaySpinnerTextPieceDoTimerTick(const Ref<NSTimer>& timer) {
    auto piece = as<NSDictionary>(timer->userInfo());
    auto states = arrayForKey(piece, "states");
    int count = int(states->count());
    // Index -1 marks the first tick, which shows state 0 and removes nothing.
    int state = currentSpinnerTextPieceStateIndex_ == -1 ? 0 : currentSpinnerTextPieceStateIndex_;
    if (currentSpinnerTextPieceStateIndex_ != -1) {
        // Each later tick first removes the state shown before, one step back modulo the count.
        // Example with 3 states: at index 0 it removes state (0 + 3 - 1) % 3 = 2, the state shown
        // just before the wrap.
        removeFromEnd(stringAt(states, NSUInteger((state + count - 1) % count))->length());
    }
    Ref<NSString> shown = stringAt(states, NSUInteger(state));
    appendString(shown);
    temporaryOutputLength_ = shown->length();
    // Wraps round, so with 3 states the index runs 0, 1, 2, 0 and so on.
    currentSpinnerTextPieceStateIndex_ = (state + 1) % count;
    NSTimeInterval elapsed = PlatformClock::monotonicNow() - currentSpinnerTextPieceStartTime_;
    // The tolerance lets a tick that lands exactly on duration end the spinner in spite of
    // rounding in the subtraction.
    if (elapsed + kClockTolerance >= numberForKey(piece, "duration")) {
        timer->invalidate();
        // The spinner leaves no text behind: its last state is removed before the after delay.
        removeFromEnd(shown->length());
        temporaryOutputLength_ = 0;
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
    // nullptr marks that no bar is on screen yet, so the first tick removes nothing.
    currentProgressTextProgressString_ = nullptr;
    // One tick per character of the bar. Example: duration 2 and length 10 give 0.2 s.
    NSTimeInterval interval = numberForKey(piece, "duration") / std::floor(numberForKey(piece, "length"));
    schedule(interval, &KTerminalOutputTextView::displayProgressTextPieceDoTimerTick, piece, true);
}

void KTerminalOutputTextView::displayProgressTextPieceDoTimerTick(const Ref<NSTimer>& timer) {
    auto piece = as<NSDictionary>(timer->userInfo());
    double duration = numberForKey(piece, "duration");
    int length = int(numberForKey(piece, "length"));
    NSTimeInterval elapsed = PlatformClock::monotonicNow() - currentProgressTextPieceStartTime_;
    // n is how many characters the bar should have by now, capped at length. Example: duration 2,
    // length 10 and 1.0 s elapsed give floor(1.0 / 2 * 10) = 5. The tolerance keeps a tick at
    // exactly 1.0 s from falling to 4 through rounding.
    int n = int(std::min(double(length), std::floor(elapsed / duration * length + kClockTolerance)));
    if (currentProgressTextProgressString_ && currentProgressTextProgressString_->length() > 0) {
        // The bar is redrawn whole on every tick, so the previous one is removed first.
        removeFromEnd(currentProgressTextProgressString_->length());
    }
    Ref<NSString> tail = stringForKey(piece, "tailCharacter");
    Ref<NSString> body = stringForKey(piece, "bodyCharacter");
    Ref<NSString> head = stringForKey(piece, "headCharacter");
    Ref<NSString> bar = ns("");
    // While n is below the tail's length the bar stays empty.
    if (NSUInteger(n) >= tail->length()) {
        bar = tail;
        // The room between tail and head holds whole copies of the body.
        long room = long(n) - long(tail->length()) - long(head->length());
        if (room > 0) {
            // Example: n 5, with tail, body and head 1 character each, gives room 3, copies 3, and
            // a bar of the tail, stringByRepeating(body, 3) and the head.
            long copies = room / long(body->length());
            bar = bar->stringByAppendingString(stringByRepeating(body, int(copies * long(body->length()))));
        }
        bar = bar->stringByAppendingString(head);
    }
    appendString(bar);
    currentProgressTextProgressString_ = bar;
    // Because n is capped at length, it reaches length once elapsed reaches duration. The timer
    // then stops and the finished bar stays on screen.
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
    // The index of the next UTF-16 unit is shared with the ticks. Even the first character waits
    // one keystroke time.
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
    // fraction lies in [0, 1), so the wait runs from lower up to, but not including, upper.
    // Example: bounds [0.05, 0.15] and fraction 0.5 give 0.1 s. Missing bounds or entries that are
    // not numbers count as 0.
    double fraction = double(PlatformRandom::next()) / (double(PlatformRandom::kMaximum) + 1);
    double wait = lower + (upper - lower) * fraction;
    // A NaN, infinite or negative wait becomes 0.
    if (!std::isfinite(wait) || wait < 0) wait = 0;
    // A one-shot timer: each tick schedules the next one itself, so every keystroke gets its own
    // random gap.
    return schedule(wait, &KTerminalOutputTextView::displayTypedTextPieceDoTimerTick, piece, false);
}

void KTerminalOutputTextView::displayTypedTextPieceDoTimerTick(const Ref<NSTimer>& timer) {
    auto piece = as<NSDictionary>(timer->userInfo());
    Ref<NSString> string = stringForKey(piece, "string");
    NSUInteger length = string->length();
    NSUInteger index = NSUInteger(currentTypedTextPieceIndex_);
    // After the last unit, one more keystroke wait passes before the after delay is scheduled. An
    // empty string types nothing and reaches this point on the first tick.
    if (index >= length) {
        scheduleAfterDelay(piece, &KTerminalOutputTextView::displayTypedTextPieceAfterTimerTick);
        return;
    }
    // One UTF-16 unit at a time, but the two halves of a surrogate pair together.
    NSUInteger units = 1;
    unichar unit = string->characterAtIndex(index);
    // A high surrogate that is the last unit is typed alone.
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
    // Frame index -1 marks that no frame is on screen yet.
    currentKeyframeTextPieceStartTime_ = PlatformClock::monotonicNow();
    currentKeyframeTextFrameIndex_ = -1;
    // One tick per frame. Example: framesPerSecond 12.5 is floored to 12, giving 1/12 s.
    schedule(1.0 / std::floor(numberForKey(piece, "framesPerSecond")),
             &KTerminalOutputTextView::displayKeyframeTextPieceDoTimerTick, piece, true);
}

void KTerminalOutputTextView::displayKeyframeTextPieceDoTimerTick(const Ref<NSTimer>& timer) {
    auto piece = as<NSDictionary>(timer->userInfo());
    auto frames = arrayForKey(piece, "frames");
    int count = int(frames->count());
    if (currentKeyframeTextFrameIndex_ == -1) {
        currentKeyframeTextFrameIndex_ = 0;
    } else {
        // Each tick after the first removes the frame shown before it, found one step back modulo
        // the count.
        removeFromEnd(stringAt(frames, NSUInteger((currentKeyframeTextFrameIndex_ + count - 1) % count))->length());
    }
    Ref<NSString> shown = stringAt(frames, NSUInteger(currentKeyframeTextFrameIndex_));
    appendString(shown);
    auto removed = as<NSNumber>(piece->objectForKey("removedOnCompletion"));
    bool removedOnCompletion = removed && removed->boolValue();
    // temporaryOutputLength_ holds the frame's length only when the last frame is to be removed; a
    // frame that will stay counts as 0.
    temporaryOutputLength_ = removedOnCompletion ? shown->length() : 0;
    currentKeyframeTextFrameIndex_ = (currentKeyframeTextFrameIndex_ + 1) % count;
    NSTimeInterval elapsed = PlatformClock::monotonicNow() - currentKeyframeTextPieceStartTime_;
    // The same end test as the spinner's, with the same allowance for rounding.
    if (elapsed + kClockTolerance >= numberForKey(piece, "duration")) {
        timer->invalidate();
        // Unlike the spinner, the last frame stays on screen unless removedOnCompletion is set.
        if (removedOnCompletion) removeFromEnd(shown->length());
        temporaryOutputLength_ = 0;
        scheduleAfterDelay(piece, &KTerminalOutputTextView::displayKeyframeTextPieceAfterTimerTick);
    }
}

void KTerminalOutputTextView::displayKeyframeTextPieceAfterTimerTick(const Ref<NSTimer>&) { displayNextTextPiece(); }
