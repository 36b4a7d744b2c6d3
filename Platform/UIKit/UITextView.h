#pragma once
// Text views: several lines of text that can be edited, in a scroll view whose content is the text laid
// out within the view's width (inside the content inset), 4 points in from each side and 8 from the top
// and the bottom; the content size follows every change of the text, the font and the width. There is
// no keyboard: text arrives through insertText and deleteBackward (a test or the headless driver
// types), which ask the delegate first.

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UITextInputTraits.h"

enum UIDataDetectorTypes : NSUInteger {
    UIDataDetectorTypeNone = 0,
    UIDataDetectorTypePhoneNumber = 1 << 0,
    UIDataDetectorTypeLink = 1 << 1,
    UIDataDetectorTypeAddress = 1 << 2,
    UIDataDetectorTypeCalendarEvent = 1 << 3,
    UIDataDetectorTypeAll = ~NSUInteger(0),
};

// Every method is optional; the text view passed is the view the delegate was given to (a view that
// wraps a text view passes itself).
class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(const Ref<UIView>& textView);
    virtual void textViewDidBeginEditing(const Ref<UIView>& textView);
    virtual bool textViewShouldEndEditing(const Ref<UIView>& textView);
    virtual void textViewDidEndEditing(const Ref<UIView>& textView);
    virtual bool textViewShouldChangeTextInRange(const Ref<UIView>& textView, NSRange range,
                                                 const Ref<NSString>& replacement);
    virtual void textViewDidChange(const Ref<UIView>& textView);
    virtual void textViewDidChangeSelection(const Ref<UIView>& textView);
};

class UITextView : public UIScrollView, public UITextInputTraits {
    K_CLASS(UITextView, UIScrollView)
    static Ref<UITextView> textViewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;

    const Ref<NSString>& text() const { return text_; }
    void setText(const Ref<NSString>& text);
    const Ref<UIFont>& font() const { return font_; }
    void setFont(const Ref<UIFont>& font);
    const Ref<UIColor>& textColor() const { return textColor_; }
    void setTextColor(const Ref<UIColor>& color);
    NSTextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    NSRange selectedRange() const { return selectedRange_; }
    void setSelectedRange(NSRange range);
    NSUInteger dataDetectorTypes() const { return dataDetectorTypes_; }
    void setDataDetectorTypes(NSUInteger types) { dataDetectorTypes_ = types; }
    Ref<UITextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UITextViewDelegate>& delegate) { delegate_ = delegate; }
    // The view passed to the delegate (this view unless a wrapper sets itself).
    void setDelegateSender(const Weak<UIView>& sender) { sender_ = sender; }

    bool hasText() const { return text_ && text_->length() > 0; }
    void scrollRangeToVisible(NSRange) {}
    bool isEditing() const { return isFirstResponder(); }
    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Typing: replaces the selection with the text when the delegate agrees.
    void insertText(const Ref<NSString>& text);
    void deleteBackward();

    void setContentInset(UIEdgeInsets insets) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    UITextView() = default;
    void contentOffsetDidChange(CGPoint previous, bool animated) override;

private:
    Ref<UIView> sender() const;
    void replace(NSRange range, const Ref<NSString>& replacement);
    // The text laid out in the width the content offers, and the content size it gives.
    UITextLayout textLayout() const;
    void updateContentSize();

    Ref<NSString> text_ = ns("");
    Ref<UIFont> font_;
    Ref<UIColor> textColor_;
    NSTextAlignment textAlignment_ = NSTextAlignmentLeft;
    bool editable_ = true;
    bool selectable_ = true;
    NSRange selectedRange_{0, 0};
    NSUInteger dataDetectorTypes_ = UIDataDetectorTypeNone;
    Weak<UITextViewDelegate> delegate_;
    Weak<UIView> sender_;
};
