#pragma once
// Scroll views, as far as the system uses them yet: the style of their scroll indicators.

#include "Platform/UIKit/UIView.h"

enum UIScrollViewIndicatorStyle : NSInteger {
    UIScrollViewIndicatorStyleDefault = 0,
    UIScrollViewIndicatorStyleBlack = 1,
    UIScrollViewIndicatorStyleWhite = 2,
};

class UIScrollView : public UIView {
    K_CLASS(UIScrollView, UIView)
    static Ref<UIScrollView> scrollViewWithFrame(CGRect frame);

    UIScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(UIScrollViewIndicatorStyle style) { indicatorStyle_ = style; }

protected:
    UIScrollView() = default;

private:
    UIScrollViewIndicatorStyle indicatorStyle_ = UIScrollViewIndicatorStyleDefault;
};
