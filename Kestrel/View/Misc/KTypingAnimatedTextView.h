#pragma once
// A text shown as if it were being typed: every character (one UTF-16 unit, a surrogate pair kept whole)
// is a label of its own, hidden until its turn. startTyping fades the characters in one after another,
// each after a random pause within the keystroke delay range; a character that is not white space plays
// the keystroke sound ("introduction_typing_keystroke.caf" of the main bundle; none when it is missing)
// as it appears. The characters flow left to right and wrap within the view's width; a line feed starts
// a new line. The pauses are begin times of Core Animation, so typing runs on the animation clock.
// Main thread only.

#include <string>

#include "Platform/AVFoundation/AVFoundationFwd.h"
#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIKitFwd.h"
#include "Platform/UIKit/UIView.h"

class KTypingAnimatedTextView;

// The pause before each character, in seconds.
struct KTypingAnimatedTextViewKeystrokeDelayRange {
    double lowerBound = 0;
    double upperBound = 0;
    bool operator==(const KTypingAnimatedTextViewKeystrokeDelayRange&) const = default;
};

// The range boxed in an NSValue, as its declared property carries it (KTypingAnimatedTextViewProperties.cpp).
template <>
struct NSValueType<KTypingAnimatedTextViewKeystrokeDelayRange> {
    static constexpr const char* name = "KTypingAnimatedTextViewKeystrokeDelayRange";
    static std::string describe(const KTypingAnimatedTextViewKeystrokeDelayRange& range);
};

// Both methods are called whenever a delegate is set.
class KTypingAnimatedTextViewDelegate {
public:
    virtual ~KTypingAnimatedTextViewDelegate() = default;
    virtual void KTypingAnimatedTextViewDidBeginTyping(const Ref<KTypingAnimatedTextView>& view) = 0;
    virtual void KTypingAnimatedTextViewDidEndTyping(const Ref<KTypingAnimatedTextView>& view) = 0;
};

class KTypingAnimatedTextView : public UIView, public CAAnimationDelegate {
    K_CLASS(KTypingAnimatedTextView, UIView)
    static Ref<KTypingAnimatedTextView> viewWithFrame(CGRect frame);
    // Delay range {0, 0.3}, fade 0.125 s, the keystroke sound loaded and prepared.
    void initWithFrame(CGRect frame) override;

    const Ref<NSString>& text() const { return text_; }
    // A new text replaces the labels (and ends the typing of the old ones).
    void setText(const Ref<NSString>& text);
    const Ref<UIColor>& textColor() const { return textColor_; }
    void setTextColor(const Ref<UIColor>& color);
    const Ref<UIFont>& font() const { return font_; }
    void setFont(const Ref<UIFont>& font);
    void setBackgroundColor(const Ref<UIColor>& color) override;
    KTypingAnimatedTextViewKeystrokeDelayRange keystrokeDelayRange() const { return keystrokeDelayRange_; }
    void setKeystrokeDelayRange(KTypingAnimatedTextViewKeystrokeDelayRange range) { keystrokeDelayRange_ = range; }
    NSTimeInterval keystrokeAnimationDuration() const { return keystrokeAnimationDuration_; }
    void setKeystrokeAnimationDuration(NSTimeInterval duration) { keystrokeAnimationDuration_ = duration; }
    Ref<KTypingAnimatedTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KTypingAnimatedTextViewDelegate>& delegate) { delegate_ = delegate; }

    const Ref<NSArray>& characterLabels() const { return characterLabels_; }
    // nil when the bundle has no keystroke sound.
    const Ref<AVAudioPlayer>& keystrokeSound() const { return keystrokeSound_; }

    // Types the text from its first character; a text without characters begins and ends at once.
    void startTyping();
    void layoutSubviews() override;
    // The view's own width, and the bottom edge of the last label (0 without labels).
    CGSize sizeThatFits(CGSize size) const override;
    void layoutCharacterLabels();
    void animateNextCharacterLabel();

    void animationDidStart(const Ref<CAAnimation>& animation) override;
    void animationDidStop(const Ref<CAAnimation>& animation, bool finished) override;

protected:
    KTypingAnimatedTextView() = default;

private:
    friend class KTypingAnimatedTextViewAnimationRelay;
    Ref<UILabel> characterLabelAt(int index) const;
    // Takes the fades off the labels without telling anybody that typing moved on.
    void stopAnimatingLabels();

    Ref<NSArray> characterLabels_ = NSArray::array();
    int animatingCharacterLabelIndex_ = 0;
    Ref<UIFont> font_;
    Ref<NSString> text_;
    Ref<UIColor> textColor_;
    KTypingAnimatedTextViewKeystrokeDelayRange keystrokeDelayRange_{0, 0.3};
    NSTimeInterval keystrokeAnimationDuration_ = 0.125;
    Ref<AVAudioPlayer> keystrokeSound_;
    Weak<KTypingAnimatedTextViewDelegate> delegate_;
    // Grows with every new text and every start: the fades of earlier ones no longer move the typing.
    unsigned typingRun_ = 0;
};
