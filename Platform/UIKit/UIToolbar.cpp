/*
 * Builds toolbars whose background is the bar tint (the toolbar's own, else the appearance's) or
 * else a grey picked by the bar style, and whose item views are made again in layoutSubviews only
 * when the items, the width or the bar button items' appearance tint changed since the last build.
 * setItems marks the items as changed and lays out at once. Entering a window applies the
 * background again and asks for a layout, so appearance set after the toolbar was made still takes
 * effect.
 */
#include "Platform/UIKit/UIToolbar.h"

#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIColor.h"

K_DEFINE_CLASS(UIToolbar)

Ref<UIToolbar> UIToolbar::toolbarWithFrame(CGRect frame) {
    auto toolbar = make<UIToolbar>();
    toolbar->initWithFrame(frame);
    return toolbar;
}

UIToolbar::Appearance& UIToolbar::appearance() {
    // A function-local static, so one Appearance is shared by every toolbar and is made on first
    // use.
    static Appearance appearance;
    return appearance;
}

void UIToolbar::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The background is set here so the toolbar has a colour before it enters a window; it reads
    // the appearance as it is now.
    updateBackground();
}

void UIToolbar::setItems(const Ref<NSArray>& items, bool) {
    items_ = items;
    // Forces the next layoutSubviews to rebuild even when the width and tint are unchanged;
    // layoutIfNeeded runs it now, so itemViews() matches the new items on return. The animated
    // flag is ignored.
    itemsChanged_ = true;
    setNeedsLayout();
    layoutIfNeeded();
}

void UIToolbar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    updateBackground();
}

void UIToolbar::setBarTintColor(const Ref<UIColor>& color) {
    barTintColor_ = color;
    updateBackground();
}

Ref<UIColor> UIBarBackgroundColor(UIBarStyle style, const Ref<UIColor>& barTintColor) {
    if (barTintColor) return barTintColor;
    return style == UIBarStyleDefault ? UIColor::colorWithWhite(0.97f, 1) : UIColor::colorWithWhite(0.1f, 1);
}

void UIToolbar::updateBackground() { setBackgroundColor(UIBarBackgroundColor(barStyle_, barTintColor())); }

void UIToolbar::didMoveToWindow() {
    UIView::didMoveToWindow();
    // Leaving a window does nothing here.
    if (!window()) return;
    updateBackground();
    setNeedsLayout();
}

void UIToolbar::layoutSubviews() {
    // The buttons are made again when the items, the width or the items' appearance change.
    const Ref<UIColor>& itemTint = UIBarButtonItem::appearance().tintColor;
    // For example, a toolbar built at width 320 and then made 480 wide builds its item views
    // again.
    if (!itemsChanged_ && builtWidth_ == bounds().size.width && builtItemTint_ == itemTint) return;
    itemsChanged_ = false;
    builtWidth_ = bounds().size.width;
    builtItemTint_ = itemTint;
    // The old item views are taken out before the new ones are added, so no view is left over from
    // an earlier build.
    for (auto& view : itemViews_) view->removeFromSuperview();
    itemViews_ = UIBarButtonItemsLayout(items_, bounds(), tintColor());
    for (auto& view : itemViews_) addSubview(view);
}
