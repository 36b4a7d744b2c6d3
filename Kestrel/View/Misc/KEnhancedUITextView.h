#pragma once
// A text view with a placeholder shown in its own colour while there is no text, over a background
// image. It wraps a platform text view, forwards its settings to it, and passes the text view's
// delegate calls on to its own delegate with itself as the text view.

#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UITextView.h"

class KEnhancedUITextView : public UIView, public UITextViewDelegate {
    K_CLASS(KEnhancedUITextView, UIView)
    static Ref<KEnhancedUITextView> textViewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    void setup();
    // Rebuilds the background image view and the inner text view, and enters placeholder mode.
    void doLayoutSubviews();

    Ref<UITextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UITextViewDelegate>& delegate) { delegate_ = delegate; }
    const Ref<UIImageView>& backgroundImageView() const { return backgroundImageView_; }
    const Ref<UITextView>& textView() const { return textView_; }
    const Ref<NSString>& placeholder() const { return placeholder_; }
    void setPlaceholder(const Ref<NSString>& placeholder);
    const Ref<UIColor>& placeholderTextColor() const { return placeholderTextColor_; }
    void setPlaceholderTextColor(const Ref<UIColor>& color);
    bool isInPlaceholderMode() const { return inPlaceHolderMode_; }

    // nil in placeholder mode.
    Ref<NSString> text() const;
    // A text with characters leaves placeholder mode; an empty or nil text shows the placeholder.
    void setText(const Ref<NSString>& text);

    Ref<UIFont> font() const { return textView_->font(); }
    void setFont(const Ref<UIFont>& font) { textView_->setFont(font); }
    Ref<UIColor> textColor() const;
    // In placeholder mode the colour is kept for the text to come; the placeholder keeps its own.
    void setTextColor(const Ref<UIColor>& color);
    NSTextAlignment textAlignment() const { return textView_->textAlignment(); }
    void setTextAlignment(NSTextAlignment alignment) { textView_->setTextAlignment(alignment); }
    NSRange selectedRange() const { return textView_->selectedRange(); }
    void setSelectedRange(NSRange range) { textView_->setSelectedRange(range); }
    NSUInteger dataDetectorTypes() const { return textView_->dataDetectorTypes(); }
    void setDataDetectorTypes(NSUInteger types) { textView_->setDataDetectorTypes(types); }
    bool isEditable() const { return textView_->isEditable(); }
    void setEditable(bool editable) { textView_->setEditable(editable); }
    UITextAutocapitalizationType autocapitalizationType() const { return textView_->autocapitalizationType(); }
    void setAutocapitalizationType(UITextAutocapitalizationType t) { textView_->setAutocapitalizationType(t); }
    UITextAutocorrectionType autocorrectionType() const { return textView_->autocorrectionType(); }
    void setAutocorrectionType(UITextAutocorrectionType t) { textView_->setAutocorrectionType(t); }
    UIKeyboardType keyboardType() const { return textView_->keyboardType(); }
    void setKeyboardType(UIKeyboardType t) { textView_->setKeyboardType(t); }
    UIKeyboardAppearance keyboardAppearance() const { return textView_->keyboardAppearance(); }
    void setKeyboardAppearance(UIKeyboardAppearance a) { textView_->setKeyboardAppearance(a); }
    UIReturnKeyType returnKeyType() const { return textView_->returnKeyType(); }
    void setReturnKeyType(UIReturnKeyType t) { textView_->setReturnKeyType(t); }
    bool enablesReturnKeyAutomatically() const { return textView_->enablesReturnKeyAutomatically(); }
    void setEnablesReturnKeyAutomatically(bool v) { textView_->setEnablesReturnKeyAutomatically(v); }
    bool isSecureTextEntry() const { return textView_->isSecureTextEntry(); }
    void setSecureTextEntry(bool v) { textView_->setSecureTextEntry(v); }
    bool isScrollEnabled() const { return textView_->isScrollEnabled(); }
    void setScrollEnabled(bool v) { textView_->setScrollEnabled(v); }
    UIEdgeInsets contentInset() const { return textView_->contentInset(); }
    void setContentInset(UIEdgeInsets insets) { textView_->setContentInset(insets); }
    bool hasText() const { return textView_->hasText(); }
    void scrollRangeToVisible(NSRange range) { textView_->scrollRangeToVisible(range); }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void setFrame(CGRect frame) override;
    void toPlaceholderMode();
    void fromPlaceholderMode();

    // The inner text view's delegate calls.
    bool textViewShouldBeginEditing(const Ref<UIView>& textView) override;
    void textViewDidBeginEditing(const Ref<UIView>& textView) override;
    bool textViewShouldEndEditing(const Ref<UIView>& textView) override;
    void textViewDidEndEditing(const Ref<UIView>& textView) override;
    bool textViewShouldChangeTextInRange(const Ref<UIView>& textView, NSRange range,
                                         const Ref<NSString>& replacement) override;
    void textViewDidChange(const Ref<UIView>& textView) override;
    void textViewDidChangeSelection(const Ref<UIView>& textView) override;

protected:
    KEnhancedUITextView() = default;

private:
    Weak<UITextViewDelegate> delegate_;
    Ref<UITextView> textView_;
    Ref<UIImageView> backgroundImageView_;
    Ref<NSString> placeholder_;
    Ref<UIColor> placeholderTextColor_;
    bool inPlaceHolderMode_ = false;
    Ref<NSString> textViewText_;
    Ref<UIColor> textViewTextColor_;
};
