/*
 * Declares the text field control, its border styles and side-view modes, and the delegate it
 * reports to. UITextField joins UIControl's events and responder status with UITextInputTraits'
 * keyboard settings, and stores its appearance as plain fields behind getter and setter pairs.
 * Editing is the same thing as being first responder, which decides the caret, the side views'
 * visibility and the editing events. The delegate is held weakly and asked before editing begins,
 * ends, or the text changes.
 */
#pragma once
// Text fields: one line of text with a placeholder, a border and side views. There is no keyboard: text
// arrives through insertText and deleteBackward, which ask the delegate first and send the editing
// events.

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UITextInputTraits.h"

class UITextField;

// In drawRect, Line and Bezel draw the same square border; only RoundedRect differs.
enum UITextBorderStyle : NSInteger {
    UITextBorderStyleNone = 0,
    UITextBorderStyleLine = 1,
    UITextBorderStyleBezel = 2,
    UITextBorderStyleRoundedRect = 3,
};
// Read through shows() against the editing state; any value outside these hides the view.
enum UITextFieldViewMode : NSInteger {
    UITextFieldViewModeNever = 0,
    UITextFieldViewModeWhileEditing = 1,
    UITextFieldViewModeUnlessEditing = 2,
    UITextFieldViewModeAlways = 3,
};

// Every method is optional.
class UITextFieldDelegate {
public:
    // Lets a delegate be destroyed through a UITextFieldDelegate pointer.
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(const Ref<UITextField>& textField);
    virtual void textFieldDidBeginEditing(const Ref<UITextField>& textField);
    virtual bool textFieldShouldEndEditing(const Ref<UITextField>& textField);
    virtual void textFieldDidEndEditing(const Ref<UITextField>& textField);
    // range indexes the current text; returning false makes replace return before any change or
    // event.
    virtual bool textFieldShouldChangeCharactersInRange(const Ref<UITextField>& textField, NSRange range,
                                                        const Ref<NSString>& replacement);
    virtual bool textFieldShouldClear(const Ref<UITextField>& textField);
    // pressReturn hands this answer back and sends UIControlEventEditingDidEndOnExit either way.
    virtual bool textFieldShouldReturn(const Ref<UITextField>& textField);
};

class UITextField : public UIControl, public UITextInputTraits {
    K_CLASS(UITextField, UIControl)
    static Ref<UITextField> textFieldWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // Never null: setText and the initialiser keep an empty string at least.
    const Ref<NSString>& text() const { return text_; }
    void setText(const Ref<NSString>& text);
    const Ref<UIColor>& textColor() const { return textColor_; }
    void setTextColor(const Ref<UIColor>& color);
    const Ref<UIFont>& font() const { return font_; }
    void setFont(const Ref<UIFont>& font);
    NSTextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style);
    const Ref<NSString>& placeholder() const { return placeholder_; }
    void setPlaceholder(const Ref<NSString>& placeholder);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }
    CGFloat minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(CGFloat size) { minimumFontSize_ = size; }
    const Ref<UIImage>& background() const { return background_; }
    void setBackground(const Ref<UIImage>& image);
    const Ref<UIImage>& disabledBackground() const { return disabledBackground_; }
    void setDisabledBackground(const Ref<UIImage>& image);
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; }
    const Ref<UIView>& leftView() const { return leftView_; }
    void setLeftView(const Ref<UIView>& view);
    UITextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(UITextFieldViewMode mode);
    const Ref<UIView>& rightView() const { return rightView_; }
    void setRightView(const Ref<UIView>& view);
    UITextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(UITextFieldViewMode mode);
    const Ref<UIView>& inputView() const { return inputView_; }
    void setInputView(const Ref<UIView>& view) { inputView_ = view; }
    const Ref<UIView>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(const Ref<UIView>& view) { inputAccessoryView_ = view; }
    // A null result means no delegate or one already destroyed; every caller checks before calling
    // it.
    Ref<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UITextFieldDelegate>& delegate) { delegate_ = delegate; }
    // The colour the caret is drawn in while editing (the tint colour).
    virtual Ref<UIColor> caretColor() const { return tintColor(); }

    bool isEditing() const { return isFirstResponder(); }
    // A disabled field refuses to become first responder, so it cannot start editing.
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const Ref<NSString>& text);
    void deleteBackward();
    // The return key: asks the delegate.
    bool pressReturn();

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    // Use textFieldWithFrame, or call initWithFrame after make, before the field is used.
    UITextField() = default;

private:
    // The single path for changing text_ in response to input.
    void replace(NSRange range, const Ref<NSString>& replacement);
    bool shows(UITextFieldViewMode mode) const;

    Ref<NSString> text_ = ns("");
    Ref<UIColor> textColor_;
    // Null until initWithFrame or setFont.
    Ref<UIFont> font_;
    NSTextAlignment textAlignment_ = NSTextAlignmentLeft;
    UITextBorderStyle borderStyle_ = UITextBorderStyleNone;
    Ref<NSString> placeholder_;
    bool clearsOnBeginEditing_ = false;
    bool adjustsFontSizeToFitWidth_ = false;
    CGFloat minimumFontSize_ = 0;
    Ref<UIImage> background_;
    Ref<UIImage> disabledBackground_;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewModeNever;
    Ref<UIView> leftView_;
    UITextFieldViewMode leftViewMode_ = UITextFieldViewModeNever;
    Ref<UIView> rightView_;
    UITextFieldViewMode rightViewMode_ = UITextFieldViewModeNever;
    Ref<UIView> inputView_;
    Ref<UIView> inputAccessoryView_;
    // Weak so the field does not keep its delegate alive.
    Weak<UITextFieldDelegate> delegate_;
};
