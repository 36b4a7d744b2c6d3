// The terminal output view: its text view and the edits of the text shown, and the reading of a piece's
// values. The sequence of pieces is in KTerminalOutputTextViewSequence.cpp, each kind of piece in
// KTerminalOutputTextViewStyles.cpp.

#include "Kestrel/View/Misc/KTerminalOutputTextView.h"

#include <algorithm>

#include "Kestrel/View/Misc/KTerminalOutputTextViewPrivate.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(KTerminalOutputTextView)

namespace kterminal_output {

// A key that is missing or holds a non-number gives 0; for example, a "beforeDelay" given as the
// string "2" counts as no delay.
double numberForKey(const Ref<NSDictionary>& piece, const char* key) {
    auto number = as<NSNumber>(piece->objectForKey(key));
    return number ? number->doubleValue() : 0;
}

// A missing or non-string value gives an empty string, never nil, so callers may ask for its
// length directly.
Ref<NSString> stringForKey(const Ref<NSDictionary>& piece, const char* key) {
    auto string = as<NSString>(piece->objectForKey(key));
    return string ? string : ns("");
}

Ref<NSString> stringAt(const Ref<NSArray>& array, NSUInteger index) {
    auto string = as<NSString>(array->objectAtIndex(index));
    return string ? string : ns("");
}

Ref<NSArray> arrayForKey(const Ref<NSDictionary>& piece, const char* key) { return as<NSArray>(piece->objectForKey(key)); }

}  // namespace kterminal_output

Ref<KTerminalOutputTextView> KTerminalOutputTextView::viewWithFrame(CGRect frame) {
    auto view = make<KTerminalOutputTextView>();
    view->initWithFrame(frame);
    return view;
}

void KTerminalOutputTextView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The text view fills the bounds and follows the view's resizing; with editing and touches
    // turned off, it only displays.
    textView_ = UITextView::textViewWithFrame(bounds());
    textView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    textView_->setEditable(false);
    textView_->setUserInteractionEnabled(false);
    textView_->setShowsHorizontalScrollIndicator(false);
    textView_->setShowsVerticalScrollIndicator(false);
    // Copies whatever colour the view already has, including a colour set before the text view
    // existed.
    textView_->setBackgroundColor(backgroundColor());
    addSubview(textView_);
}

void KTerminalOutputTextView::setBackgroundColor(const Ref<UIColor>& color) {
    UIView::setBackgroundColor(color);
    // textView_ is nil until initWithFrame makes it, so a colour set earlier reaches only the view
    // and is copied over there.
    if (textView_) textView_->setBackgroundColor(color);
}

void KTerminalOutputTextView::appendString(const Ref<NSString>& string) {
    // The whole text is replaced through setTextViewText, so every append also scrolls to the end.
    setTextViewText(textView_->text()->stringByAppendingString(string));
}

void KTerminalOutputTextView::removeFromEnd(NSUInteger length) {
    const Ref<NSString>& shown = textView_->text();
    NSUInteger total = shown->length();
    // The length is clamped to what is shown. With 5 units shown, asking for 8 leaves ""; asking
    // for 2 leaves the first 3.
    setTextViewText(shown->substringToIndex(total - std::min(length, total)));
}

void KTerminalOutputTextView::setTextViewText(const Ref<NSString>& text) {
    textView_->setText(text);
    // Content taller than the view by, for example, 100 points scrolls down by 100, bringing the
    // last line to the bottom. Shorter content scrolls to 0.
    CGFloat hidden = textView_->contentSize().height - textView_->bounds().size.height;
    textView_->setContentOffset(CGPointMake(0, hidden > 0 ? hidden : 0));
}

