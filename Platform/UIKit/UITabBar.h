#pragma once
// The bar of a tab bar controller: one title per view controller, the selected one in the tint colour.

#include "Platform/UIKit/UIView.h"

class UITabBar : public UIView {
    K_CLASS(UITabBar, UIView)
    static Ref<UITabBar> barWithFrame(CGRect frame);
    const Ref<NSArray>& titles() const { return titles_; }
    void setTitles(const Ref<NSArray>& titles);
    NSInteger selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(NSInteger index);
    void drawRect(CGRect rect) override;

protected:
    UITabBar() = default;

private:
    Ref<NSArray> titles_;
    NSInteger selectedIndex_ = 0;
};
