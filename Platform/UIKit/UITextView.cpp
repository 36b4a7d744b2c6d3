/*
 * Implements a scrollable, multi-line editable text view on UIScrollView. It keeps the text with a
 * selected range; edits go through replace, which lets the delegate veto, splices the text, puts
 * the caret after the inserted text, recomputes the content size, redraws and reports the change.
 * The content size follows the word-wrapped layout and is recomputed whenever the text, font,
 * inset or layout changes. Delegate callbacks receive sender(), which is this view unless another
 * live sender is set. Only the text is drawn, with no caret or selection.
 */
#include "Platform/UIKit/UITextView.h"

#include <algorithm>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIKeyboard.h"

K_DEFINE_CLASS(UITextView)

bool UITextViewDelegate::textViewShouldBeginEditing(const Ref<UIView>&) { return true; }
void UITextViewDelegate::textViewDidBeginEditing(const Ref<UIView>&) {}
bool UITextViewDelegate::textViewShouldEndEditing(const Ref<UIView>&) { return true; }
void UITextViewDelegate::textViewDidEndEditing(const Ref<UIView>&) {}
bool UITextViewDelegate::textViewShouldChangeTextInRange(const Ref<UIView>&, NSRange, const Ref<NSString>&) {
    return true;
}
void UITextViewDelegate::textViewDidChange(const Ref<UIView>&) {}
void UITextViewDelegate::textViewDidChangeSelection(const Ref<UIView>&) {}

Ref<UITextView> UITextView::textViewWithFrame(CGRect frame) {
    auto view = make<UITextView>();
    view->initWithFrame(frame);
    return view;
}

// updateContentSize runs last so the new view starts with the empty text's height of 16.
void UITextView::initWithFrame(CGRect frame) {
    UIScrollView::initWithFrame(frame);
    font_ = UIFont::systemFontOfSize(12);
    textColor_ = UIColor::blackColor();
    setBackgroundColor(UIColor::whiteColor());
    setContentMode(UIViewContentModeRedraw);
    updateContentSize();
}

// A live sender_ stands in for this view in every delegate callback; once it is gone, the view
// itself is passed.
Ref<UIView> UITextView::sender() const {
    if (auto s = sender_.lock()) return s;
    return self<UIView>();
}

void UITextView::setText(const Ref<NSString>& text) {
    text_ = text ? text : ns("");
    // Setting text puts the caret at its end and does not ask the delegate or call
    // textViewDidChange.
    selectedRange_ = NSMakeRange(text_->length(), 0);
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setFont(const Ref<UIFont>& font) {
    font_ = font ? font : UIFont::systemFontOfSize(12);
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setTextColor(const Ref<UIColor>& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
    textAlignment_ = alignment;
    setNeedsDisplay();
}

void UITextView::setSelectedRange(NSRange range) {
    NSUInteger length = text_->length();
    // Clamps into the text: with length 5, (7, 3) becomes (5, 0) and (3, 10) becomes (3, 2). The
    // location is clamped first, so length - location cannot underflow. The delegate hears of the
    // change even when the range was unchanged.
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    selectedRange_ = range;
    if (auto d = delegate()) d->textViewDidChangeSelection(sender());
}

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // A view that is not editable never becomes first responder.
    if (!editable_) return false;
    auto d = delegate();
    if (d && !d->textViewShouldBeginEditing(sender())) return false;
    if (!UIView::becomeFirstResponder()) return false;
    if (d) d->textViewDidBeginEditing(sender());
    UIKeyboard::show();
    return true;
}

bool UITextView::resignFirstResponder() {
    // When not first responder, this defers to UIView without asking the delegate.
    if (!isFirstResponder()) return UIView::resignFirstResponder();
    auto d = delegate();
    if (d && !d->textViewShouldEndEditing(sender())) return false;
    if (!UIView::resignFirstResponder()) return false;
    if (d) d->textViewDidEndEditing(sender());
    UIKeyboard::hide();
    return true;
}

// The caret goes after the replacement: "hello" with range (1, 3) and "ip" becomes "h" + "ip" +
// "o" = "hipo", with selection (3, 0). The range is not clamped here; callers pass selectedRange_,
// which setText, setSelectedRange and this method keep inside the text.
void UITextView::replace(NSRange range, const Ref<NSString>& replacement) {
    auto d = delegate();
    if (d && !d->textViewShouldChangeTextInRange(sender(), range, replacement)) return;
    auto before = text_->substringToIndex(range.location);
    auto after = text_->substringFromIndex(NSMaxRange(range));
    text_ = before->stringByAppendingString(replacement)->stringByAppendingString(after);
    selectedRange_ = NSMakeRange(range.location + replacement->length(), 0);
    updateContentSize();
    setNeedsDisplay();
    if (d) d->textViewDidChange(sender());
}

void UITextView::insertText(const Ref<NSString>& text) {
    if (!editable_ || !text) return;
    // Replaces the selection, or inserts at the caret when the selection is empty.
    replace(selectedRange_, text);
}

void UITextView::deleteBackward() {
    if (!editable_) return;
    NSRange range = selectedRange_;
    // A non-empty selection is deleted whole; an empty one at 0 deletes nothing; otherwise the
    // unit before the caret goes, so a caret at (4, 0) deletes (3, 1).
    if (range.length == 0) {
        if (range.location == 0) return;
        range = NSMakeRange(range.location - 1, 1);
    }
    replace(range, ns(""));
}

UITextLayout UITextView::textLayout() const {
    UIEdgeInsets inset = contentInset();
    // The layout width leaves 4 points on each side, matching drawRect's x of 4 and its width of
    // content width minus 8, and is at least 1. A width of 200 with no insets gives 192.
    CGFloat width = std::max<CGFloat>(bounds().size.width - inset.left - inset.right - 8, 1);
    return UITextLayoutMake(text_, font_, width, 0, NSLineBreakByWordWrapping);
}

void UITextView::updateContentSize() {
    UIEdgeInsets inset = contentInset();
    CGFloat width = std::max<CGFloat>(bounds().size.width - inset.left - inset.right, 0);
    // Adds 8 above and 8 below the text, matching drawRect's y of 8; an empty text gives a height
    // of 16. The content width is the bounds width minus the insets, so 200 with insets of 10 each
    // side gives 180, and the text itself is 172 wide.
    CGFloat height = (hasText() ? textLayout().size.height : 0) + 16;
    // setContentSize is only called when the size actually changes.
    if (contentSize() == CGSizeMake(width, height)) return;
    setContentSize(CGSizeMake(width, height));
}

// The inset changes the layout width, so the content size and the drawing both follow.
void UITextView::setContentInset(UIEdgeInsets insets) {
    UIScrollView::setContentInset(insets);
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // After the superclass's layout, because a new bounds width changes the wrapping and so the
    // height.
    updateContentSize();
}

void UITextView::contentOffsetDidChange(CGPoint previous, bool animated) {
    UIScrollView::contentOffsetDidChange(previous, animated);
    // drawRect works in the scrolled bounds, so every change of offset needs a redraw.
    setNeedsDisplay();
}

void UITextView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    // An empty text draws nothing; there is no placeholder.
    if (!context || !hasText()) return;
    // In the content's coordinates: the bounds' origin is the offset, so the text scrolls with it.
    auto layout = textLayout();
    // The text starts 4 in and 8 down, with the same width textLayout used as long as the content
    // size is current.
    CGRect area = CGRectMake(4, 8, std::max<CGFloat>(contentSize().width - 8, 1), layout.size.height);
    UITextLayoutDraw(context, layout, font_, textColor_, area, textAlignment_, false);
}
