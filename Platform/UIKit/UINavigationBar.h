#pragma once
// Navigation bars: a stack of navigation items; the top one's title in the middle, its bar button items
// at the sides, and a back button titled after the item below that pops the stack. What a bar does not
// set itself comes from the class's appearance, as the platform's appearance proxy gives it to every bar:
// a bar takes it when made and again whenever it enters a window.

#include <functional>

#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIToolbar.h"

class UINavigationBar : public UIView {
    K_CLASS(UINavigationBar, UIView)
    static Ref<UINavigationBar> barWithFrame(CGRect frame);
    // The settings of every bar that has none of its own.
    struct Appearance {
        Ref<UIColor> barTintColor;
    };
    static Appearance& appearance();
    void initWithFrame(CGRect frame) override;

    Ref<NSArray> items() const;
    void setItems(const Ref<NSArray>& items, bool animated = false);
    void pushNavigationItem(const Ref<UINavigationItem>& item, bool animated = false);
    Ref<UINavigationItem> popNavigationItemAnimated(bool animated = false);
    Ref<UINavigationItem> topItem() const;
    Ref<UINavigationItem> backItem() const;
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    // Its own, else the appearance's.
    Ref<UIColor> barTintColor() const { return barTintColor_ ? barTintColor_ : appearance().barTintColor; }
    void setBarTintColor(const Ref<UIColor>& color);
    // Called when the back button is tapped (the navigation controller pops).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    const Ref<UILabel>& titleLabel() const { return titleLabel_; }
    // An item of the bar changed: the bar shows it again.
    void itemDidChange();

    // Rebuilds the title and the buttons from the top item.
    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }
    // Takes the appearance again.
    void didMoveToWindow() override;

protected:
    UINavigationBar() = default;

private:
    void updateBackground();
    std::vector<Ref<UINavigationItem>> items_;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    bool translucent_ = true;
    Ref<UIColor> barTintColor_;
    Ref<UILabel> titleLabel_;
    std::vector<Ref<UIView>> itemViews_;
    std::function<void()> backAction_;
    // The back button's item, which its button holds only weakly.
    Ref<UIBarButtonItem> backButtonItem_;
    // The item views are rebuilt when the items or the width change.
    bool itemsChanged_ = true;
    CGFloat builtWidth_ = -1;
    Ref<UIColor> builtItemTint_;
};
