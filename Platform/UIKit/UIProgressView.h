#pragma once
// Progress views, as far as the system uses them yet: their style.

#include "Platform/UIKit/UIView.h"

enum UIProgressViewStyle : NSInteger {
    UIProgressViewStyleDefault = 0,
    UIProgressViewStyleBar = 1,
};

class UIProgressView : public UIView {
    K_CLASS(UIProgressView, UIView)
    static Ref<UIProgressView> progressViewWithStyle(UIProgressViewStyle style);

    UIProgressViewStyle progressViewStyle() const { return progressViewStyle_; }
    void setProgressViewStyle(UIProgressViewStyle style) { progressViewStyle_ = style; }

protected:
    UIProgressView() = default;

private:
    UIProgressViewStyle progressViewStyle_ = UIProgressViewStyleDefault;
};
