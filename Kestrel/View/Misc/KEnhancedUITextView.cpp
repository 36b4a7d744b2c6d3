/*
 * Swaps a placeholder in and out of an inner platform text view. Entering placeholder mode saves
 * the real text and colour in textViewText_ and textViewTextColor_ and shows the placeholder in
 * its own colour. Leaving restores them, and inPlaceHolderMode_ keeps either swap from running
 * twice. Starting an edit leaves the mode, and ending an edit on empty text enters it again.
 * Delegate calls from the inner view are relayed to the outer delegate with the outer view as
 * sender.
 */
#include "Kestrel/View/Misc/KEnhancedUITextView.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_CLASS(KEnhancedUITextView)

namespace {
// Flexible width and height.
constexpr NSUInteger kFlexibleSize = 18;
}  // namespace

Ref<KEnhancedUITextView> KEnhancedUITextView::textViewWithFrame(CGRect frame) {
    auto view = make<KEnhancedUITextView>();
    view->initWithFrame(frame);
    return view;
}

void KEnhancedUITextView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setup();
}

void KEnhancedUITextView::setup() {
    // Must be false before the layout so that its toPlaceholderMode call actually runs.
    inPlaceHolderMode_ = false;
    placeholder_ = ns("Touch to type...");
    placeholderTextColor_ = UIColor::grayColor();
    doLayoutSubviews();
}

void KEnhancedUITextView::doLayoutSubviews() {
    // Iterates over a copy because removing a subview changes the live list; a repeat call drops
    // the old views first.
    for (auto& subview : std::vector<Ref<UIView>>(subviews())) subview->removeFromSuperview();
    CGRect inner = CGRectMake(0, 0, bounds().size.width, bounds().size.height);
    backgroundImageView_ = UIImageView::imageViewWithFrame(inner);
    backgroundImageView_->setContentMode(UIViewContentModeScaleToFill);
    backgroundImageView_->setAutoresizingMask(kFlexibleSize);
    textView_ = UITextView::textViewWithFrame(inner);
    textView_->setBackgroundColor(UIColor::clearColor());
    textView_->setAutoresizingMask(kFlexibleSize);
    // Weak references, since this view owns the inner one through textView_.
    textView_->setDelegate(weakSelf<KEnhancedUITextView>());
    textView_->setDelegateSender(weakSelf<UIView>());
    // Saves the new inner view's starting text and colour, then shows the placeholder.
    toPlaceholderMode();
    // The background goes in first so the text view sits above it.
    addSubview(backgroundImageView_);
    addSubview(textView_);
}

void KEnhancedUITextView::toPlaceholderMode() {
    // Without this guard a second call would save the placeholder over the real text.
    if (inPlaceHolderMode_) return;
    textViewText_ = textView_->text();
    textViewTextColor_ = textView_->textColor();
    textView_->setTextColor(placeholderTextColor_);
    textView_->setText(placeholder_);
    inPlaceHolderMode_ = true;
}

void KEnhancedUITextView::fromPlaceholderMode() {
    if (!inPlaceHolderMode_) return;
    textView_->setTextColor(textViewTextColor_);
    textView_->setText(textViewText_);
    inPlaceHolderMode_ = false;
}

void KEnhancedUITextView::setPlaceholder(const Ref<NSString>& placeholder) {
    placeholder_ = placeholder;
    // Outside placeholder mode the new text is only stored for the next time the placeholder
    // shows.
    if (inPlaceHolderMode_) textView_->setText(placeholder);
}

void KEnhancedUITextView::setPlaceholderTextColor(const Ref<UIColor>& color) {
    placeholderTextColor_ = color;
    if (inPlaceHolderMode_) textView_->setTextColor(color);
}

// Callers never get the placeholder back as text.
Ref<NSString> KEnhancedUITextView::text() const { return inPlaceHolderMode_ ? nullptr : textView_->text(); }

void KEnhancedUITextView::setText(const Ref<NSString>& text) {
    // For example, setText("abc") stores and shows "abc" in the saved colour and leaves the mode
    // directly, without going through fromPlaceholderMode.
    if (text && text->length() > 0) {
        textViewText_ = text;
        textView_->setText(text);
        textView_->setTextColor(textViewTextColor_);
        inPlaceHolderMode_ = false;
        return;
    }
    // An empty or nil text is saved as "". The inner text is cleared before toPlaceholderMode, so
    // "" is saved instead of the old text.
    textViewText_ = ns("");
    if (inPlaceHolderMode_) return;
    textView_->setText(textViewText_);
    toPlaceholderMode();
}

Ref<UIColor> KEnhancedUITextView::textColor() const {
    // In placeholder mode the inner view shows the placeholder colour, so the saved text colour is
    // reported instead.
    return inPlaceHolderMode_ ? textViewTextColor_ : textView_->textColor();
}

void KEnhancedUITextView::setTextColor(const Ref<UIColor>& color) {
    if (inPlaceHolderMode_) {
        textViewTextColor_ = color;
        return;
    }
    textView_->setTextColor(color);
}

// The inner view does the editing, so it takes focus.
bool KEnhancedUITextView::becomeFirstResponder() { return textView_->becomeFirstResponder(); }

bool KEnhancedUITextView::resignFirstResponder() {
    // The outer result is ignored; the inner view's result decides.
    UIView::resignFirstResponder();
    return textView_->resignFirstResponder();
}

void KEnhancedUITextView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    // Both inner views fill the new size at origin zero. The null checks cover calls made before
    // doLayoutSubviews has built them.
    CGRect inner = CGRectMake(0, 0, frame.size.width, frame.size.height);
    if (backgroundImageView_) backgroundImageView_->setFrame(inner);
    if (textView_) textView_->setFrame(inner);
}

bool KEnhancedUITextView::textViewShouldBeginEditing(const Ref<UIView>&) {
    auto d = delegate();
    // With no delegate, editing may begin.
    return d ? d->textViewShouldBeginEditing(self<UIView>()) : true;
}

void KEnhancedUITextView::textViewDidBeginEditing(const Ref<UIView>&) {
    // Placeholder mode is left before the delegate hears of it, so the delegate sees the real
    // text.
    fromPlaceholderMode();
    if (auto d = delegate()) d->textViewDidBeginEditing(self<UIView>());
}

bool KEnhancedUITextView::textViewShouldEndEditing(const Ref<UIView>&) {
    auto d = delegate();
    return d ? d->textViewShouldEndEditing(self<UIView>()) : true;
}

void KEnhancedUITextView::textViewDidEndEditing(const Ref<UIView>&) {
    // Ending on empty text brings back the placeholder before the delegate is told, so text() is
    // already nil then.
    if (textView_->text()->length() == 0) toPlaceholderMode();
    if (auto d = delegate()) d->textViewDidEndEditing(self<UIView>());
}

bool KEnhancedUITextView::textViewShouldChangeTextInRange(const Ref<UIView>&, NSRange range,
                                                          const Ref<NSString>& replacement) {
    auto d = delegate();
    // With no delegate, every change is allowed.
    return d ? d->textViewShouldChangeTextInRange(self<UIView>(), range, replacement) : true;
}

void KEnhancedUITextView::textViewDidChange(const Ref<UIView>&) {
    // Relays with the outer view as sender.
    if (auto d = delegate()) d->textViewDidChange(self<UIView>());
}

void KEnhancedUITextView::textViewDidChangeSelection(const Ref<UIView>&) {
    if (auto d = delegate()) d->textViewDidChangeSelection(self<UIView>());
}
