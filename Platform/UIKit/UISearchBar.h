#pragma once
// Search bars, as far as the system uses them yet: their bar style and bar tint.

#include "Platform/UIKit/UIToolbar.h"

class UISearchBar : public UIView {
    K_CLASS(UISearchBar, UIView)
    static Ref<UISearchBar> searchBarWithFrame(CGRect frame);

    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style) { barStyle_ = style; }
    const Ref<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(const Ref<UIColor>& color) { barTintColor_ = color; }

protected:
    UISearchBar() = default;

private:
    UIBarStyle barStyle_ = UIBarStyleDefault;
    Ref<UIColor> barTintColor_;
};
