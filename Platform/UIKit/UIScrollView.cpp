/*
 * Implements the scroll view on top of the view's bounds: the content offset is read from and
 * written to the bounds' origin, so moving it shifts what the subviews show. Every offset change
 * passes through the two-argument setContentOffset, which then calls contentOffsetDidChange.
 * setContentInset and scrollRectToVisible only work out an offset and hand it there.
 */
#include "Platform/UIKit/UIScrollView.h"

#include <algorithm>

#include "Platform/CoreGraphics/CGGeometry.h"

K_DEFINE_CLASS(UIScrollView)

Ref<UIScrollView> UIScrollView::scrollViewWithFrame(CGRect frame) {
    auto view = make<UIScrollView>();
    view->initWithFrame(frame);
    return view;
}

void UIScrollView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // Clipping hides subviews that lie outside the scrolled window onto the content.
    setClipsToBounds(true);
}

void UIScrollView::setContentSize(CGSize size) {
    contentSize_ = size;
}

void UIScrollView::setContentOffset(CGPoint offset) {
    setContentOffset(offset, false);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    CGPoint previous = contentOffset();
    // An unchanged offset returns early, so contentOffsetDidChange is not called and no layout is
    // requested.
    if (offset == previous) return;
    CGRect b = bounds();
    b.origin = offset;
    if (animated) {
        UIView::animateWithDuration(kUIScrollAnimationDuration, [&] { setBounds(b); });
    } else {
        UIView::performWithoutAnimation([&] { setBounds(b); });
    }
    // The hook gets the old offset, read before the bounds were set.
    contentOffsetDidChange(previous, animated);
}

CGPoint UIScrollView::clampedContentOffset(CGPoint offset) const {
    CGSize size = bounds().size;
    const UIEdgeInsets& i = contentInset_;
    // Example: content 500 high, view 300, insets top 20 and bottom 10, so y may run from -20 to
    // 210. If the content is shorter than the view, the max collapses the range to -top, so
    // clamp's low bound never exceeds its high one.
    CGFloat maxX = std::max<CGFloat>(-i.left, contentSize_.width + i.right - size.width);
    CGFloat maxY = std::max<CGFloat>(-i.top, contentSize_.height + i.bottom - size.height);
    return {std::clamp<CGFloat>(offset.x, -i.left, maxX), std::clamp<CGFloat>(offset.y, -i.top, maxY)};
}

void UIScrollView::setContentInset(UIEdgeInsets insets) {
    UIEdgeInsets previous = contentInset_;
    contentInset_ = insets;
    CGPoint offset = contentOffset();
    // Only an offset resting exactly at the old inset's edge follows the new inset; any other
    // offset is kept as it is, unclamped.
    if (offset.x == -previous.left) offset.x = -insets.left;
    if (offset.y == -previous.top) offset.y = -insets.top;
    setContentOffset(offset);
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
    CGRect visible = bounds();
    CGPoint offset = visible.origin;
    // The bottom and right edges are checked before the top and left, so a rectangle larger than
    // the view ends with its top-left corner shown.
    if (CGRectGetMaxY(rect) > CGRectGetMaxY(visible)) offset.y = CGRectGetMaxY(rect) - visible.size.height;
    if (rect.origin.y < offset.y) offset.y = rect.origin.y;
    if (CGRectGetMaxX(rect) > CGRectGetMaxX(visible)) offset.x = CGRectGetMaxX(rect) - visible.size.width;
    if (rect.origin.x < offset.x) offset.x = rect.origin.x;
    setContentOffset(clampedContentOffset(offset), animated);
}

void UIScrollView::contentOffsetDidChange(CGPoint, bool) {
    setNeedsLayout();
}
