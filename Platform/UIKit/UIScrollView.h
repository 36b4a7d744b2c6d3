#pragma once
// Scroll views: a window onto content larger than the view. The content offset is the origin of the
// bounds, so the subviews move by it when the view is drawn; the view clips to its bounds. The content
// inset adds room around the content that the offset can reach (from -top to the content's height plus
// bottom, less the view's height). Nothing scrolls by itself: code (or a test) sets the offset or asks
// for a rectangle to be shown. Subclasses hear every change of the offset through
// contentOffsetDidChange (tables lay their rows out there).

#include "Platform/UIKit/UIGeometry.h"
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
    // The offset clamped to the content and its inset: from -inset to the content's size plus the inset
    // less the view's size (at least -inset).
    CGPoint clampedContentOffset(CGPoint offset) const;
    UIEdgeInsets contentInset() const { return contentInset_; }
    // An offset resting at the old inset's top or left rests at the new one's.
    virtual void setContentInset(UIEdgeInsets insets);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }
    UIScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(UIScrollViewIndicatorStyle style) { indicatorStyle_ = style; }

protected:
    UIScrollView() = default;
    // Called after every change of the offset; the default lays the view out again.
    virtual void contentOffsetDidChange(CGPoint previous, bool animated);

private:
    CGSize contentSize_{0, 0};
    UIEdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool showsVerticalScrollIndicator_ = true;
    UIScrollViewIndicatorStyle indicatorStyle_ = UIScrollViewIndicatorStyleDefault;
};

inline constexpr NSTimeInterval kUIScrollAnimationDuration = 0.3;
