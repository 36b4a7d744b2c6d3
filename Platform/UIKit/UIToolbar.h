#pragma once
// Toolbars: a bar of bar button items laid out in a row. What a toolbar does not set itself comes from
// the class's appearance, as for navigation bars.

#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIView.h"

enum UIBarStyle : NSInteger { UIBarStyleDefault = 0, UIBarStyleBlack = 1, UIBarStyleBlackTranslucent = 2 };

// The background of toolbars and navigation bars: the tint when one is set, else the style's.
Ref<UIColor> UIBarBackgroundColor(UIBarStyle style, const Ref<UIColor>& barTintColor);

class UIToolbar : public UIView {
    K_CLASS(UIToolbar, UIView)
    static Ref<UIToolbar> toolbarWithFrame(CGRect frame);
    // The settings of every toolbar that has none of its own.
    struct Appearance {
        Ref<UIColor> barTintColor;
    };
    static Appearance& appearance();
    void initWithFrame(CGRect frame) override;

    const Ref<NSArray>& items() const { return items_; }
    void setItems(const Ref<NSArray>& items, bool animated = false);
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    // Its own, else the appearance's.
    Ref<UIColor> barTintColor() const { return barTintColor_ ? barTintColor_ : appearance().barTintColor; }
    void setBarTintColor(const Ref<UIColor>& color);
    // The views standing for the items, in order (spaces have none).
    const std::vector<Ref<UIView>>& itemViews() const { return itemViews_; }

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }
    // Takes the appearance again.
    void didMoveToWindow() override;

protected:
    UIToolbar() = default;

private:
    void updateBackground();
    Ref<NSArray> items_;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    bool translucent_ = true;
    Ref<UIColor> barTintColor_;
    std::vector<Ref<UIView>> itemViews_;
    // The item views are rebuilt when the items or the width change.
    bool itemsChanged_ = true;
    CGFloat builtWidth_ = -1;
    Ref<UIColor> builtItemTint_;
};
