#include "Kestrel/Categories/UITextView+KUITextViewEnhancements.h"

#include <algorithm>

#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIStringDrawing.h"

namespace {
// What a text view of the width needs for its text: the lines laid out as the text view draws them,
// 4 points in from each side and 8 from the top and the bottom, inside its content inset. The width
// shrinks to the widest line when the text is narrower than the view.
CGSize fittingSize(const Ref<UITextView>& view, CGFloat width) {
    UIEdgeInsets inset = view->contentInset();
    CGFloat horizontal = 8 + inset.left + inset.right, vertical = 16 + inset.top + inset.bottom;
    UITextLayout layout =
        UITextLayoutMake(view->text(), view->font(), std::max<CGFloat>(width - horizontal, 1), 0, NSLineBreakByWordWrapping);
    return CGSizeMake(std::min(width, layout.size.width + horizontal), layout.size.height + vertical);
}
}  // namespace

void resizeToFit(const Ref<UITextView>& textView) {
    if (!textView) return;
    CGRect frame = textView->frame();
    CGSize content = fittingSize(textView, frame.size.width);
    textView->setFrame(CGRectMake(frame.origin.x, frame.origin.y, content.width, content.height + 5));
}
