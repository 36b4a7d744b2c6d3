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
    if (offset == previous) return;
    CGRect b = bounds();
    b.origin = offset;
    if (animated) {
        UIView::animateWithDuration(kUIScrollAnimationDuration, [&] { setBounds(b); });
    } else {
        UIView::performWithoutAnimation([&] { setBounds(b); });
    }
    contentOffsetDidChange(previous, animated);
}

CGPoint UIScrollView::clampedContentOffset(CGPoint offset) const {
    CGSize size = bounds().size;
    CGFloat maxX = std::max<CGFloat>(0, contentSize_.width - size.width);
    CGFloat maxY = std::max<CGFloat>(0, contentSize_.height - size.height);
    return {std::clamp<CGFloat>(offset.x, 0, maxX), std::clamp<CGFloat>(offset.y, 0, maxY)};
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
    CGRect visible = bounds();
    CGPoint offset = visible.origin;
    if (CGRectGetMaxY(rect) > CGRectGetMaxY(visible)) offset.y = CGRectGetMaxY(rect) - visible.size.height;
    if (rect.origin.y < offset.y) offset.y = rect.origin.y;
    if (CGRectGetMaxX(rect) > CGRectGetMaxX(visible)) offset.x = CGRectGetMaxX(rect) - visible.size.width;
    if (rect.origin.x < offset.x) offset.x = rect.origin.x;
    setContentOffset(clampedContentOffset(offset), animated);
}

void UIScrollView::contentOffsetDidChange(CGPoint, bool) {
    setNeedsLayout();
}
