// The terminal output view's sequence of pieces: each piece checked, then shown by its kind
// (KTerminalOutputTextViewStyles.cpp), with its delays before and after.

#include "Kestrel/View/Misc/KTerminalOutputTextView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/View/Misc/KTerminalOutputTextViewPrivate.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSObject.h"

using namespace kterminal_output;

namespace {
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

void KTerminalOutputTextView::startOutput() {
    // One sequence plays at a time: a second one would double the text and tell of two stops.
    if (currentTimer_) currentTimer_->invalidate();
    currentTimer_ = nullptr;
    if (temporaryOutputLength_ > 0) removeFromEnd(temporaryOutputLength_);
    temporaryOutputLength_ = 0;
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
        // The piece plays from a copy of its own: a change to the script's piece while it plays (a key
        // or a state taken away) does not reach it.
        if (auto dictionary = as<NSDictionary>(object)) object = copyDeepMutable(dictionary);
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

Ref<NSTimer> KTerminalOutputTextView::schedule(NSTimeInterval interval,
                                              void (KTerminalOutputTextView::*tick)(const Ref<NSTimer>&),
                                              const Ref<NSDictionary>& piece, bool repeats) {
    currentTimer_ =
        NSTimer::scheduledTimerWithTimeInterval(interval, self<KTerminalOutputTextView>(), tick, piece, repeats);
    return currentTimer_;
}

void KTerminalOutputTextView::scheduleBeforeDelay(const Ref<NSDictionary>& piece,
                                                  void (KTerminalOutputTextView::*tick)(const Ref<NSTimer>&)) {
    schedule(delay(piece, "beforeDelay"), tick, piece, false);
}

void KTerminalOutputTextView::scheduleAfterDelay(const Ref<NSDictionary>& piece,
                                                 void (KTerminalOutputTextView::*tick)(const Ref<NSTimer>&)) {
    schedule(delay(piece, "afterDelay"), tick, piece, false);
}
