/*
 * Makes navigation items and, through changed, tells the bar that shows an item to rebuild
 * whenever its title, title view, buttons or back-button settings change. The bar is held weakly,
 * so an item that outlives its bar simply stops reporting.
 */
#include "Platform/UIKit/UINavigationItem.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/UIKit/UINavigationBar.h"

K_DEFINE_CLASS(UINavigationItem)

Ref<UINavigationItem> UINavigationItem::itemWithTitle(const Ref<NSString>& title) {
    auto item = make<UINavigationItem>();
    item->title_ = title;
    return item;
}

void UINavigationItem::changed() {
    if (auto bar = bar_.lock()) bar->itemDidChange();
}

void UINavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

Ref<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
    // The first left item, or null when there are none or the first object is not a bar button
    // item.
    return leftItems_ ? as<UIBarButtonItem>(leftItems_->firstObject()) : nullptr;
}
void UINavigationItem::setLeftBarButtonItem(const Ref<UIBarButtonItem>& item, bool) {
    // The single-item setters replace the whole side array, and null clears that side.
    leftItems_ = item ? NSArray::arrayWithObject(item) : nullptr;
    changed();
}
Ref<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
    return rightItems_ ? as<UIBarButtonItem>(rightItems_->firstObject()) : nullptr;
}
void UINavigationItem::setRightBarButtonItem(const Ref<UIBarButtonItem>& item, bool) {
    rightItems_ = item ? NSArray::arrayWithObject(item) : nullptr;
    changed();
}
void UINavigationItem::setLeftBarButtonItems(const Ref<NSArray>& items, bool) {
    leftItems_ = items;
    changed();
}
void UINavigationItem::setRightBarButtonItems(const Ref<NSArray>& items, bool) {
    rightItems_ = items;
    changed();
}
