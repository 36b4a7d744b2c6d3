#pragma once
// A read-only text view that plays a script of text pieces the way a computer terminal prints: plain
// strings, strings typed one character at a time, a spinner cycling through states, a progress bar
// growing to its full length and a short animation of frames. Each piece waits before it starts and
// after it ends; the text only grows (animating pieces remove their own temporary output) and the view
// keeps its last line in sight. The script is an array of piece dictionaries, as configuration holds it:
// "type" ("string", "spinner", "progress", "typed" or "keyframe"), "beforeDelay", "afterDelay" and the
// keys of the type. A piece that cannot be played (no dictionary, an unknown type, no states or frames,
// a length, duration, interval or frame rate that is not positive, a bar, spinner or animation that
// would tick more than 1000 times a second, an empty body character) is skipped with a log line and the
// output goes on with the next one. Each piece plays from a copy taken when it begins, so a script
// changed meanwhile changes nothing under the piece that plays.

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UITextView.h"
#include "Platform/UIKit/UIView.h"

class KTerminalOutputTextView;

// Both methods are called whenever a delegate is set.
class KTerminalOutputTextViewDelegate {
public:
    virtual ~KTerminalOutputTextViewDelegate() = default;
    virtual void terminalOutputTextViewWillStart(const Ref<KTerminalOutputTextView>& view) = 0;
    virtual void terminalOutputTextViewDidStop(const Ref<KTerminalOutputTextView>& view) = 0;
};

class KTerminalOutputTextView : public UIView {
    K_CLASS(KTerminalOutputTextView, UIView)
    static Ref<KTerminalOutputTextView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // Forwarded to the inner text view.
    Ref<UIColor> textColor() const { return textView_->textColor(); }
    void setTextColor(const Ref<UIColor>& color) { textView_->setTextColor(color); }
    Ref<UIFont> font() const { return textView_->font(); }
    void setFont(const Ref<UIFont>& font) { textView_->setFont(font); }
    // The view and the inner text view.
    void setBackgroundColor(const Ref<UIColor>& color) override;

    // Plays the script from its first piece; the text already shown stays. Output still playing stops
    // first: its timer ends, and what its piece shows only for a while (a spinner's state, a frame that
    // goes on completion) leaves the text.
    void startOutput();
    // Plays the piece at the index, or tells the delegate that output stopped after the last one.
    void displayNextTextPiece();

    void displayStringTextPiece(const Ref<NSDictionary>& piece);
    void displayStringTextPieceBeforeTimerTick(const Ref<NSTimer>& timer);
    void displayStringTextPieceDo(const Ref<NSDictionary>& piece);
    void displayStringTextPieceAfterTimerTick(const Ref<NSTimer>& timer);

    void displaySpinnerTextPiece(const Ref<NSDictionary>& piece);
    void displaySpinnerTextPieceBeforeTimerTick(const Ref<NSTimer>& timer);
    void displaySpinnerTextPieceDo(const Ref<NSDictionary>& piece);
    void displaySpinnerTextPieceDoTimerTick(const Ref<NSTimer>& timer);
    void displaySpinnerTextPieceAfterTimerTick(const Ref<NSTimer>& timer);

    void displayProgressTextPiece(const Ref<NSDictionary>& piece);
    void displayProgressTextPieceBeforeTimerTick(const Ref<NSTimer>& timer);
    void displayProgressTextPieceDo(const Ref<NSDictionary>& piece);
    void displayProgressTextPieceDoTimerTick(const Ref<NSTimer>& timer);
    void displayProgressTextPieceAfterTimerTick(const Ref<NSTimer>& timer);

    void displayTypedTextPiece(const Ref<NSDictionary>& piece);
    void displayTypedTextPieceBeforeTimerTick(const Ref<NSTimer>& timer);
    void displayTypedTextPieceDo(const Ref<NSDictionary>& piece);
    void displayTypedTextPieceDoTimerTick(const Ref<NSTimer>& timer);
    // Schedules the next keystroke after a random wait within the piece's bounds.
    Ref<NSTimer> displayTypedTextPieceDoTimerTickTimer(const Ref<NSDictionary>& piece);
    void displayTypedTextPieceAfterTimerTick(const Ref<NSTimer>& timer);

    void displayKeyframeTextPiece(const Ref<NSDictionary>& piece);
    void displayKeyframeTextPieceBeforeTimerTick(const Ref<NSTimer>& timer);
    void displayKeyframeTextPieceDo(const Ref<NSDictionary>& piece);
    void displayKeyframeTextPieceDoTimerTick(const Ref<NSTimer>& timer);
    void displayKeyframeTextPieceAfterTimerTick(const Ref<NSTimer>& timer);

    // Shows the text and scrolls the inner view to its end.
    void setTextViewText(const Ref<NSString>& text);

    // The script.
    const Ref<NSArray>& text() const { return text_; }
    void setText(const Ref<NSArray>& text) { text_ = text; }
    Ref<KTerminalOutputTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KTerminalOutputTextViewDelegate>& delegate) { delegate_ = delegate; }
    const Ref<UITextView>& textView() const { return textView_; }

protected:
    KTerminalOutputTextView() = default;

private:
    // Why the piece cannot be played, or nil when it can.
    static Ref<NSString> refusalOfPiece(const Id& piece);
    void appendString(const Ref<NSString>& string);
    // Removes that many UTF-16 units from the end of the text.
    void removeFromEnd(NSUInteger length);
    // Schedules the timer of the piece that plays; it is the one a new start stops.
    Ref<NSTimer> schedule(NSTimeInterval interval, void (KTerminalOutputTextView::*tick)(const Ref<NSTimer>&),
                          const Ref<NSDictionary>& piece, bool repeats);
    void scheduleBeforeDelay(const Ref<NSDictionary>& piece, void (KTerminalOutputTextView::*tick)(const Ref<NSTimer>&));
    void scheduleAfterDelay(const Ref<NSDictionary>& piece, void (KTerminalOutputTextView::*tick)(const Ref<NSTimer>&));

    Ref<UITextView> textView_;
    Ref<NSArray> text_;
    int currentTextPieceIndex_ = 0;
    // Start times are on the monotonic clock, so that setting the system's clock stretches no piece.
    NSTimeInterval currentSpinnerTextPieceStartTime_ = 0;
    int currentSpinnerTextPieceStateIndex_ = -1;
    NSTimeInterval currentProgressTextPieceStartTime_ = 0;
    Ref<NSString> currentProgressTextProgressString_;
    int currentTypedTextPieceIndex_ = 0;
    NSTimeInterval currentKeyframeTextPieceStartTime_ = 0;
    int currentKeyframeTextFrameIndex_ = -1;
    Weak<KTerminalOutputTextViewDelegate> delegate_;
    // The timer of the piece that plays (nil or invalid when none plays), and how many UTF-16 units at
    // the end of the text that piece shows only for a while.
    Ref<NSTimer> currentTimer_;
    NSUInteger temporaryOutputLength_ = 0;
};
