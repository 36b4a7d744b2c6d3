#pragma once
// Scroll views: a window onto content larger than the view. The content offset is the origin of the
// bounds, so the subviews move by it when the view is drawn; the view clips to its bounds. Subclasses
// hear every change of the offset through contentOffsetDidChange (tables lay their rows out there).

#include "Platform/UIKit/UIView.h"

enum UIScrollViewIndicatorStyle : NSInteger {
    UIScrollViewIndicatorStyleDefault = 0,
    UIScrollViewIndicatorStyleBlack = 1,
    UIScrollViewIndicatorStyleWhite = 2,
};

class UIScrollView : public UIView {
    K_CLASS(UIScrollView, UIView)
    static Ref<UIScrollView> scrollViewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    // Animated, the bounds move over kUIScrollAnimationDuration on the run loop's clock.
    void setContentOffset(CGPoint offset, bool animated);
    // Scrolls as little as needed to show the rectangle (content coordinates) whole, within the content.
    void scrollRectToVisible(CGRect rect, bool animated);
    // The offset clamped to the content: from 0 to the content's size less the view's.
    CGPoint clampedContentOffset(CGPoint offset) const;
    UIScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(UIScrollViewIndicatorStyle style) { indicatorStyle_ = style; }

protected:
    UIScrollView() = default;
    // Called after every change of the offset; the default lays the view out again.
    virtual void contentOffsetDidChange(CGPoint previous, bool animated);

private:
    CGSize contentSize_{0, 0};
    UIScrollViewIndicatorStyle indicatorStyle_ = UIScrollViewIndicatorStyleDefault;
};

inline constexpr NSTimeInterval kUIScrollAnimationDuration = 0.3;
