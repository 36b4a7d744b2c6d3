/*
 * Implements a one-line text control: setters store a value and ask for a redraw or a relayout,
 * and begin/end editing is the first-responder change, with the delegate consulted first. Every
 * edit goes through replace, which lets the delegate veto it, splices the text, redraws and sends
 * UIControlEventEditingChanged. Edits happen only at the end of the text, since the field keeps no
 * selection. drawRect paints the background image, the border, then the text or the placeholder
 * laid out in the area's width, and while editing a caret just after the text. text_ is kept
 * non-null by setText and the member initialiser, and font_ by initWithFrame and setFont, because
 * replace and drawRect dereference both without checks.
 */
#include "Platform/UIKit/UITextField.h"

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIKeyboard.h"

K_DEFINE_CLASS(UITextField)

bool UITextFieldDelegate::textFieldShouldBeginEditing(const Ref<UITextField>&) { return true; }
// The delegate's defaults allow every request and ignore every notification, so a delegate
// overrides only what it needs.
void UITextFieldDelegate::textFieldDidBeginEditing(const Ref<UITextField>&) {}
bool UITextFieldDelegate::textFieldShouldEndEditing(const Ref<UITextField>&) { return true; }
void UITextFieldDelegate::textFieldDidEndEditing(const Ref<UITextField>&) {}
bool UITextFieldDelegate::textFieldShouldChangeCharactersInRange(const Ref<UITextField>&, NSRange,
                                                                 const Ref<NSString>&) {
    return true;
}
bool UITextFieldDelegate::textFieldShouldClear(const Ref<UITextField>&) { return true; }
bool UITextFieldDelegate::textFieldShouldReturn(const Ref<UITextField>&) { return true; }

// initWithFrame is what sets font_ and textColor_, which drawRect relies on, so a field must be
// made here or have initWithFrame called before it is drawn.
Ref<UITextField> UITextField::textFieldWithFrame(CGRect frame) {
    auto field = make<UITextField>();
    field->initWithFrame(frame);
    return field;
}

void UITextField::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    font_ = UIFont::systemFontOfSize(17);
    textColor_ = UIColor::blackColor();
    setContentMode(UIViewContentModeRedraw);
}

void UITextField::setText(const Ref<NSString>& text) {
    // A null text becomes the empty string, keeping text_ non-null. Setting the text this way
    // neither asks the delegate nor sends UIControlEventEditingChanged.
    text_ = text ? text : ns("");
    setNeedsDisplay();
}
void UITextField::setTextColor(const Ref<UIColor>& color) {
    textColor_ = color;
    setNeedsDisplay();
}
void UITextField::setFont(const Ref<UIFont>& font) {
    // A null font falls back to the same 17-point system font as initWithFrame, so drawRect always
    // has a font for layout and caret height.
    font_ = font ? font : UIFont::systemFontOfSize(17);
    setNeedsDisplay();
}
void UITextField::setTextAlignment(NSTextAlignment alignment) {
    textAlignment_ = alignment;
    setNeedsDisplay();
}
void UITextField::setBorderStyle(UITextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}
void UITextField::setPlaceholder(const Ref<NSString>& placeholder) {
    // A null placeholder is allowed; drawRect then shows the (empty) text instead.
    placeholder_ = placeholder;
    setNeedsDisplay();
}
void UITextField::setBackground(const Ref<UIImage>& image) {
    background_ = image;
    setNeedsDisplay();
}
void UITextField::setDisabledBackground(const Ref<UIImage>& image) {
    disabledBackground_ = image;
    setNeedsDisplay();
}
void UITextField::setLeftView(const Ref<UIView>& view) {
    // The old view is taken out here, but the new one is only added in layoutSubviews, once its
    // mode says it shows.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = view;
    setNeedsLayout();
}
void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
}
void UITextField::setRightView(const Ref<UIView>& view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = view;
    setNeedsLayout();
}
void UITextField::setRightViewMode(UITextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
}

// Visibility of a side view for the current editing state; UITextFieldViewModeNever and any other
// value hide it.
bool UITextField::shows(UITextFieldViewMode mode) const {
    switch (mode) {
        case UITextFieldViewModeAlways: return true;
        case UITextFieldViewModeWhileEditing: return isEditing();
        case UITextFieldViewModeUnlessEditing: return !isEditing();
        default: return false;
    }
}

// Each shown side view keeps its own size and is centred vertically, the left one at x 0 and the
// right one flush right; with bounds 200 by 30, a 20 by 20 right view gets the frame (180, 5, 20,
// 20). Views whose mode hides them are removed, so begin and end of editing relayout to switch
// them.
void UITextField::layoutSubviews() {
    CGRect b = bounds();
    if (leftView_) {
        if (shows(leftViewMode_)) {
            CGSize s = leftView_->frame().size;
            leftView_->setFrame(CGRectMake(0, (b.size.height - s.height) / 2, s.width, s.height));
            addSubview(leftView_);
        } else {
            leftView_->removeFromSuperview();
        }
    }
    if (rightView_) {
        if (shows(rightViewMode_)) {
            CGSize s = rightView_->frame().size;
            rightView_->setFrame(CGRectMake(b.size.width - s.width, (b.size.height - s.height) / 2, s.width, s.height));
            addSubview(rightView_);
        } else {
            rightView_->removeFromSuperview();
        }
    }
}

// Order matters: the delegate can refuse before the responder chain is touched, and the did-begin
// callback and UIControlEventEditingDidBegin come only once the change succeeded. Calling again
// while editing returns true without any callbacks.
bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    auto me = self<UITextField>();
    auto d = delegate();
    if (d && !d->textFieldShouldBeginEditing(me)) return false;
    if (!UIControl::becomeFirstResponder()) return false;
    // Clearing assigns text_ directly, so it bypasses replace: no delegate check and no
    // UIControlEventEditingChanged.
    if (clearsOnBeginEditing_) text_ = ns("");
    if (d) d->textFieldDidBeginEditing(me);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    // Redraw for the caret, relayout for side views whose mode depends on editing.
    setNeedsDisplay();
    setNeedsLayout();
    UIKeyboard::show();
    return true;
}

bool UITextField::resignFirstResponder() {
    // When not editing, this defers to UIControl without asking the delegate or sending events.
    if (!isFirstResponder()) return UIControl::resignFirstResponder();
    auto me = self<UITextField>();
    auto d = delegate();
    if (d && !d->textFieldShouldEndEditing(me)) return false;
    if (!UIControl::resignFirstResponder()) return false;
    if (d) d->textFieldDidEndEditing(me);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    setNeedsDisplay();
    setNeedsLayout();
    UIKeyboard::hide();
    return true;
}

// Splices prefix, replacement and suffix: text "abc", range (1, 1), replacement "XY" gives "a" +
// "XY" + "c" = "aXYc". The caller must keep NSMaxRange(range) within the text's length. A veto
// from the delegate leaves the text as it was, with no redraw and no event.
void UITextField::replace(NSRange range, const Ref<NSString>& replacement) {
    auto d = delegate();
    if (d && !d->textFieldShouldChangeCharactersInRange(self<UITextField>(), range, replacement)) return;
    text_ = text_->substringToIndex(range.location)
                ->stringByAppendingString(replacement)
                ->stringByAppendingString(text_->substringFromIndex(NSMaxRange(range)));
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::insertText(const Ref<NSString>& text) {
    if (!text) return;
    // Always appends: the range is empty at the text's end, e.g. (3, 0) for "abc".
    replace(NSMakeRange(text_->length(), 0), text);
}

void UITextField::deleteBackward() {
    // An empty text returns without asking the delegate; otherwise the last unit goes, so "abc"
    // uses range (2, 1) and becomes "ab".
    if (text_->length() == 0) return;
    replace(NSMakeRange(text_->length() - 1, 1), ns(""));
}

// UIControlEventEditingDidEndOnExit is sent whatever the delegate answers, and editing does not
// end here; the answer is only returned to the caller.
bool UITextField::pressReturn() {
    auto d = delegate();
    bool answer = d ? d->textFieldShouldReturn(self<UITextField>()) : true;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    return answer;
}

void UITextField::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGRect b = bounds();
    // The disabled image is used only when the field is disabled and has one; otherwise
    // background_, which may be null and then draws nothing.
    auto image = !isEnabled() && disabledBackground_ ? disabledBackground_ : background_;
    if (image) image->drawInRect(b);
    if (borderStyle_ != UITextBorderStyleNone) {
        CGContextSetStrokeColorWithColor(context, UIColor::colorWithWhite(0.8f, 1)->CGColor());
        CGContextSetLineWidth(context, 1);
        auto path = CGMutablePath::path();
        // Every style other than None draws the same light grey line; only
        // UITextBorderStyleRoundedRect rounds its corners, by 5.
        CGFloat radius = borderStyle_ == UITextBorderStyleRoundedRect ? 5 : 0;
        // Insetting by half the line width keeps the 1-wide stroke inside the bounds: for a width
        // of 100 the path runs at 0.5 and 99.5, so the stroke covers 0 to 1 and 99 to 100.
        path->addRoundedRect(nullptr, CGRectInset(b, 0.5f, 0.5f), radius, radius);
        CGContextAddPath(context, path);
        CGContextStrokePath(context);
    }
    // The text keeps 7 points clear on the left and right, with the full height.
    CGRect area = CGRectInset(b, 7, 0);
    // The placeholder shows only while the text is empty and a placeholder is set.
    bool placeholder = text_->length() == 0 && placeholder_;
    auto shown = placeholder ? placeholder_ : text_;
    auto layout = UITextLayoutMake(shown, font_, area.size.width, 1, NSLineBreakByTruncatingTail);
    UITextLayoutDraw(context, layout, font_, placeholder ? UIColor::colorWithWhite(0.7f, 1) : textColor_, area,
                     textAlignment_, true);
    if (isEditing()) {
        // The caret after the text.
        CGFloat x = area.origin.x + (placeholder ? 0 : (layout.widths.empty() ? 0 : layout.widths[0]));
        CGContextSetFillColorWithColor(context, caretColor()->CGColor());
        // The caret is 2 wide and one line height tall, centred on the bounds: with a height of 30
        // and a line height of 20, y is 15 - 10 = 5.
        CGContextFillRect(context, CGRectMake(x, CGRectGetMidY(b) - font_->lineHeight() / 2, 2, font_->lineHeight()));
    }
}
