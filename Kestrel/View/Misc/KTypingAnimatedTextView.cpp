/*
 * Shows a text as one hidden label per character and types it out by fading the labels in one
 * after another. setText rebuilds the labels and lays them out left to right, wrapping at the
 * view's width, and startTyping hides them and adds the first fade. Each fade begins after a
 * random pause. Through the relay, its start unhides the current label and plays the keystroke
 * sound, and its stop advances the index and adds the next fade, until the last one tells the
 * delegate that typing ended. typingRun_, bumped by every stop, keeps the fades of an older run
 * from driving the current one.
 */
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"

#include <cmath>

#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Categories/UIView+KUIViewEnhancements.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/System/PlatformRandom.h"
#include "Platform/UIKit/UILabel.h"

K_DEFINE_CLASS(KTypingAnimatedTextView)

// The delegate of the fades. An animation keeps its delegate alive, and the labels keep their finished
// fades, so the view itself as delegate would keep itself alive for good; the relay holds it without
// owning it, and tells it only of the fades of its current typing run.
class KTypingAnimatedTextViewAnimationRelay : public CAAnimationDelegate {
public:
    KTypingAnimatedTextViewAnimationRelay(const Weak<KTypingAnimatedTextView>& view, unsigned run) : view_(view), run_(run) {}
    void animationDidStart(const Ref<CAAnimation>& animation) override {
        if (auto view = current()) view->animationDidStart(animation);
    }
    void animationDidStop(const Ref<CAAnimation>& animation, bool finished) override {
        if (auto view = current()) view->animationDidStop(animation, finished);
    }

private:
    Ref<KTypingAnimatedTextView> current() const {
        auto view = view_.lock();
        // A fade from an older run, or one whose view is gone, reaches nobody.
        return view && view->typingRun_ == run_ ? view : nullptr;
    }
    Weak<KTypingAnimatedTextView> view_;
    unsigned run_;
};

namespace {
const Ref<NSString> kAppearAnimationKey = ns("appear");
}  // namespace

Ref<KTypingAnimatedTextView> KTypingAnimatedTextView::viewWithFrame(CGRect frame) {
    auto view = make<KTypingAnimatedTextView>();
    view->initWithFrame(frame);
    return view;
}

void KTypingAnimatedTextView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // Pauses of 0 up to 0.3 s between keystrokes, with each fade lasting 0.125 s.
    keystrokeDelayRange_ = {0, 0.3};
    keystrokeAnimationDuration_ = 0.125;
    Ref<NSURL> url = NSBundle::mainBundle()->URLForResourceWithExtension(ns("introduction_typing_keystroke"), ns("caf"));
    // Without the sound resource in the main bundle the view types silently.
    keystrokeSound_ = url ? AVAudioPlayer::playerWithContentsOfURL(url) : nullptr;
    if (keystrokeSound_) keystrokeSound_->prepareToPlay();
}

Ref<UILabel> KTypingAnimatedTextView::characterLabelAt(int index) const {
    // A negative or out-of-range index gives nil, which the animation steps treat as nothing left
    // to type.
    if (index < 0 || NSUInteger(index) >= characterLabels_->count()) return nullptr;
    return as<UILabel>(characterLabels_->objectAtIndex(NSUInteger(index)));
}

void KTypingAnimatedTextView::setText(const Ref<NSString>& text) {
    // The same object or an equal text changes nothing, and a typing run in progress goes on.
    if (text == text_ || (text && text->isEqual(text_))) return;
    text_ = text;
    // Old fades are stopped and their relays silenced before the labels they run on are removed.
    stopAnimatingLabels();
    removeAllSubviews(self<UIView>());
    auto labels = NSMutableArray::array();
    // A nil text gives no labels at all.
    Ref<NSArray> units = text ? characters(text) : NSArray::array();
    for (NSUInteger i = 0; i < units->count(); ++i) {
        auto label = UILabel::labelWithFrame(CGRectZero);
        label->setAutoresizingMask(UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin);
        // Labels start hidden at alpha 0. The fade raises the opacity, and animationDidStart
        // unhides the label.
        label->setHidden(true);
        label->setAlpha(0);
        label->setBackgroundColor(backgroundColor());
        label->setFont(font_);
        label->setText(as<NSString>(units->objectAtIndex(i)));
        label->setTextColor(textColor_);
        addSubview(label);
        labels->addObject(label);
    }
    characterLabels_ = labels;
    layoutCharacterLabels();
}

void KTypingAnimatedTextView::setTextColor(const Ref<UIColor>& color) {
    if (color == textColor_ || (color && color->isEqual(textColor_))) return;
    textColor_ = color;
    for (NSUInteger i = 0; i < characterLabels_->count(); ++i) characterLabelAt(int(i))->setTextColor(color);
}

void KTypingAnimatedTextView::setFont(const Ref<UIFont>& font) {
    if (font == font_ || (font && font->isEqual(font_))) return;
    font_ = font;
    for (NSUInteger i = 0; i < characterLabels_->count(); ++i) characterLabelAt(int(i))->setFont(font);
    layoutCharacterLabels();
}

void KTypingAnimatedTextView::setBackgroundColor(const Ref<UIColor>& color) {
    UIView::setBackgroundColor(color);
    for (NSUInteger i = 0; i < characterLabels_->count(); ++i) characterLabelAt(int(i))->setBackgroundColor(color);
}

void KTypingAnimatedTextView::stopAnimatingLabels() {
    // Bumping the run makes the relay of every earlier fade drop its calls.
    ++typingRun_;
    for (NSUInteger i = 0; i < characterLabels_->count(); ++i) {
        characterLabelAt(int(i))->layer()->removeAnimationForKey(kAppearAnimationKey);
    }
}

void KTypingAnimatedTextView::startTyping() {
    // A new start begins again from hidden labels.
    stopAnimatingLabels();
    for (NSUInteger i = 0; i < characterLabels_->count(); ++i) characterLabelAt(int(i))->setHidden(true);
    // Typing always restarts from the first label.
    animatingCharacterLabelIndex_ = 0;
    Ref<KTypingAnimatedTextView> me = self<KTypingAnimatedTextView>();
    // No fade is added for an empty text; the end is sent below instead.
    if (characterLabels_->count() > 0) animateNextCharacterLabel();
    if (auto d = delegate()) d->KTypingAnimatedTextViewDidBeginTyping(me);
    // Nothing to type: the typing is over as soon as it has begun.
    if (characterLabels_->count() == 0) {
        if (auto d = delegate()) d->KTypingAnimatedTextViewDidEndTyping(me);
    }
}

void KTypingAnimatedTextView::layoutSubviews() {
    UIView::layoutSubviews();
    layoutCharacterLabels();
}

CGSize KTypingAnimatedTextView::sizeThatFits(CGSize) const {
    NSUInteger count = characterLabels_->count();
    // The height reaches the bottom of the last label, which after layout sits on the lowest line.
    CGFloat height = count > 0 ? CGRectGetMaxY(characterLabelAt(int(count - 1))->frame()) : 0;
    return CGSizeMake(bounds().size.width, height);
}

void KTypingAnimatedTextView::layoutCharacterLabels() {
    CGRect previous = CGRectZero;
    CGFloat width = bounds().size.width;
    for (NSUInteger i = 0; i < characterLabels_->count(); ++i) {
        Ref<UILabel> label = characterLabelAt(int(i));
        label->sizeToFit();
        CGSize size = label->frame().size;
        CGRect frame = CGRectMake(CGRectGetMaxX(previous), previous.origin.y, size.width, size.height);
        // A label that would pass the right edge starts a new line at x 0 below the previous
        // label. Example: width 100, previous label ending at x 95 and a label 10 wide give 105 >
        // 100, so the label wraps.
        if (frame.origin.x + size.width > width) {
            frame.origin = CGPointMake(0, CGRectGetMaxY(previous));
        } else if (label->text() && label->text()->isEqualToString("\n")) {
            // A newline label takes zero width at x 0 on the next line, so the label after it also
            // starts at x 0 on that line.
            frame = CGRectMake(0, CGRectGetMaxY(previous), 0, size.height);
        }
        label->setFrame(frame);
        previous = frame;
    }
}

void KTypingAnimatedTextView::animateNextCharacterLabel() {
    Ref<UILabel> label = characterLabelAt(animatingCharacterLabelIndex_);
    if (!label) return;
    // Example: a range of 0 to 0.3 and a fraction of 0.5 give a pause of 0.15 s.
    double fraction = PlatformRandom::next() / (double(PlatformRandom::kMaximum) + 1.0);
    double pause = keystrokeDelayRange_.lowerBound +
                   (keystrokeDelayRange_.upperBound - keystrokeDelayRange_.lowerBound) * fraction;
    if (!std::isfinite(pause) || pause < 0) pause = 0;
    auto fade = CABasicAnimation::animationWithKeyPath(ns("opacity"));
    fade->setFromValue(ns(0.0));
    fade->setToValue(ns(1.0));
    // Filling forwards with no removal keeps the label at opacity 1 after its fade. The layer
    // keeps the finished fade under the appear key until stopAnimatingLabels removes it.
    fade->setFillMode(kCAFillModeForwards);
    fade->setDuration(keystrokeAnimationDuration_);
    fade->setRemovedOnCompletion(false);
    // The relay is tied to the present run, so a later stop or new text silences it.
    fade->setDelegate(std::make_shared<KTypingAnimatedTextViewAnimationRelay>(weakSelf<KTypingAnimatedTextView>(), typingRun_));
    // The fade begins pause seconds after now, measured in the layer's own time.
    fade->setBeginTime(label->layer()->convertTimeFromLayer(CACurrentMediaTime(), nullptr) + pause);
    label->layer()->addAnimation(fade, kAppearAnimationKey);
}

void KTypingAnimatedTextView::animationDidStart(const Ref<CAAnimation>&) {
    // The label being typed is the one at the current index, which moves on only when a fade
    // stops.
    Ref<UILabel> label = characterLabelAt(animatingCharacterLabelIndex_);
    if (!label) return;
    label->setHidden(false);
    if (!isWhitespaceOrZeroLength(label->text()) && keystrokeSound_) {
        keystrokeSound_->setCurrentTime(0);
        keystrokeSound_->play();
    }
}

void KTypingAnimatedTextView::animationDidStop(const Ref<CAAnimation>&, bool) {
    // Advancing here chains the fades, so each keystroke starts only after the previous fade has
    // stopped.
    ++animatingCharacterLabelIndex_;
    if (NSUInteger(animatingCharacterLabelIndex_) < characterLabels_->count()) {
        animateNextCharacterLabel();
    } else if (auto d = delegate()) {
        d->KTypingAnimatedTextViewDidEndTyping(self<KTypingAnimatedTextView>());
    }
}
