/*
 * Creates bar button items, sends their taps to a handler or target, and lays a row of them out as
 * views. The image, system-item and custom-view factories each call itemWithTitle first and then
 * set the one field that distinguishes them. performAction gives a tap to the handler if one is
 * set, and otherwise to the target, which is held weakly. UIBarButtonItemsLayout turns each item
 * into its custom view or a new system button wired back to performAction. It then places those
 * views left to right with 8-point gaps, and flexible spaces share whatever width is left.
 */
#include "Platform/UIKit/UIBarButtonItem.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIButton.h"

K_DEFINE_CLASS(UIBarButtonItem)

Ref<UIBarButtonItem> UIBarButtonItem::itemWithTitle(const Ref<NSString>& title, UIBarButtonItemStyle style,
                                                    const Id& target, const SEL& action) {
    auto item = make<UIBarButtonItem>();
    item->title_ = title;
    item->style_ = style;
    item->target_ = target;
    item->action_ = action;
    return item;
}

Ref<UIBarButtonItem> UIBarButtonItem::itemWithImage(const Ref<UIImage>& image, UIBarButtonItemStyle style,
                                                    const Id& target, const SEL& action) {
    auto item = itemWithTitle(nullptr, style, target, action);
    item->image_ = image;
    return item;
}

Ref<UIBarButtonItem> UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItem systemItem, const Id& target,
                                                                  const SEL& action) {
    // System items are always plain; systemItem_ stays -1 for items made any other way.
    auto item = itemWithTitle(nullptr, UIBarButtonItemStylePlain, target, action);
    item->systemItem_ = systemItem;
    return item;
}

UIBarButtonItem::Appearance& UIBarButtonItem::appearance() {
    // A function-local static: one Appearance is shared by every item, so setting its tintColor
    // reaches each item without its own tint the next time tintColor() is read.
    static Appearance appearance;
    return appearance;
}

Ref<UIBarButtonItem> UIBarButtonItem::itemWithCustomView(const Ref<UIView>& view) {
    // A custom-view item starts with no target and an empty selector, so a tap does nothing until
    // a handler or a target and action are set.
    auto item = itemWithTitle(nullptr, UIBarButtonItemStylePlain, nullptr, SEL());
    item->customView_ = view;
    return item;
}

void UIBarButtonItem::performAction() {
    if (!enabled_) return;
    auto me = self<UIBarButtonItem>();
    // A handler takes precedence, and the target and action are then ignored.
    if (handler_) {
        handler_(me);
        return;
    }
    // If the target has been freed, or does not respond to the action, the tap is dropped.
    auto target = target_.lock();
    if (target && action_ && target->respondsToSelector(action_)) target->performSelector(action_, me);
}

Ref<NSString> UIBarButtonItem::displayTitle() const {
    if (title_) return title_;
    // Indexed by the UIBarButtonSystemItem value, so UIBarButtonSystemItemAdd (4) shows "+"; the
    // two spaces (5 and 6) get empty names. The 24 entries match the 24 enum values.
    static const char* names[] = {"Done",   "Cancel", "Edit",  "Save",  "+",      "",     "",       "Compose",
                                  "Reply",  "Action", "Organize", "Bookmarks", "Search", "Refresh", "Stop", "Camera",
                                  "Trash",  "Play",   "Pause", "Rewind", "Forward", "Undo", "Redo",   "Page"};
    // Non-system items (-1) fall outside the table, so an item with neither a title nor a system
    // item shows no text.
    if (systemItem_ >= 0 && systemItem_ < NSInteger(std::size(names))) return ns(names[systemItem_]);
    return nullptr;
}

std::vector<Ref<UIView>> UIBarButtonItemsLayout(const Ref<NSArray>& items, CGRect area, const Ref<UIColor>& tint) {
    std::vector<Ref<UIView>> views;
    if (!items) return views;
    constexpr CGFloat kGap = 8;
    std::vector<Ref<UIBarButtonItem>> list;
    for (const Id& object : *items) {
        if (auto item = as<UIBarButtonItem>(object)) list.push_back(item);
    }
    // Measure the fixed items; flexible spaces share the rest.
    std::vector<CGFloat> widths;
    CGFloat fixed = 0;
    int flexible = 0;
    // Spaces push a null view here, which keeps made, widths and list aligned by index.
    std::vector<Ref<UIView>> made;
    for (const auto& item : list) {
        Ref<UIView> view;
        CGFloat width = item->width();
        if (item->systemItem() == UIBarButtonSystemItemFlexibleSpace) {
            ++flexible;
        } else if (item->systemItem() == UIBarButtonSystemItemFixedSpace) {
        } else if (item->customView()) {
            view = item->customView();
            if (width <= 0) width = view->frame().size.width;
        } else {
            auto button = UIButton::buttonWithType(UIButtonTypeSystem);
            button->setTitle(item->displayTitle(), UIControlStateNormal);
            button->setImage(item->image(), UIControlStateNormal);
            button->setEnabled(item->isEnabled());
            Ref<UIColor> itemTint = item->tintColor();
            // The tint is the item's own, else the appearance's (both through tintColor()), else
            // the bar's; with none of these the button keeps its default.
            if (itemTint || tint) button->setTintColor(itemTint ? itemTint : tint);
            // The item is captured weakly so the button does not own it; a tap after the item is
            // freed does nothing.
            Weak<UIBarButtonItem> weak = item;
            button->addAction([weak](const Id&) {
                if (auto i = weak.lock()) i->performAction();
            }, UIControlEventTouchUpInside);
            view = button;
            if (width <= 0) width = button->sizeThatFits(CGSizeZero).width;
        }
        made.push_back(view);
        widths.push_back(width);
        if (item->systemItem() != UIBarButtonSystemItemFlexibleSpace) fixed += width;
    }
    // There is one gap before each item and one after the last: 3 items give 8 × 4 = 32.
    CGFloat gaps = list.empty() ? 0 : kGap * CGFloat(list.size() + 1);
    // For example, with a width of 320, two fixed items totalling 100 and one flexible space, the
    // space gets 320 − 100 − 32 = 188. The value is clamped at 0, so a flexible space never gets a
    // negative width.
    CGFloat share = flexible ? std::max<CGFloat>(0, area.size.width - fixed - gaps) / CGFloat(flexible) : 0;
    CGFloat x = area.origin.x + kGap;
    for (size_t i = 0; i < list.size(); ++i) {
        CGFloat width = list[i]->systemItem() == UIBarButtonSystemItemFlexibleSpace ? share : widths[i];
        if (made[i]) {
            // Custom views keep their own height and buttons take the bar's, both centred
            // vertically: a 30-point view in a 44-point bar sits 7 points down.
            CGFloat height = made[i] == list[i]->customView() ? made[i]->frame().size.height : area.size.height;
            made[i]->setFrame(CGRectMake(x, area.origin.y + (area.size.height - height) / 2, width, height));
            views.push_back(made[i]);
        }
        // x advances for spaces too, so they take room even though they have no view.
        x += width + kGap;
    }
    return views;
}
