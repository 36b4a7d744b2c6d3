#include "Platform/UIKit/UINavigationItem.h"

Ref<UINavigationItem> UINavigationItem::itemWithTitle(const Ref<NSString>& title) {
    auto item = make<UINavigationItem>();
    item->title_ = title;
    return item;
}

void UINavigationItem::setHidesBackButton(bool hides, bool) { hidesBackButton_ = hides; }

Ref<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
    return leftItems_ ? as<UIBarButtonItem>(leftItems_->firstObject()) : nullptr;
}
void UINavigationItem::setLeftBarButtonItem(const Ref<UIBarButtonItem>& item, bool) {
    leftItems_ = item ? NSArray::arrayWithObject(item) : nullptr;
}
Ref<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
    return rightItems_ ? as<UIBarButtonItem>(rightItems_->firstObject()) : nullptr;
}
void UINavigationItem::setRightBarButtonItem(const Ref<UIBarButtonItem>& item, bool) {
    rightItems_ = item ? NSArray::arrayWithObject(item) : nullptr;
}
void UINavigationItem::setLeftBarButtonItems(const Ref<NSArray>& items, bool) { leftItems_ = items; }
void UINavigationItem::setRightBarButtonItems(const Ref<NSArray>& items, bool) { rightItems_ = items; }
