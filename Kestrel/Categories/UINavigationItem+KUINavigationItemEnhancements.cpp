/*
 * Reads and replaces a navigation item's back button title through its back bar button item, and
 * copies one navigation item's presentation into another. Each function does nothing, or gives
 * nil, when an item it needs is nil.
 */
#include "Kestrel/Categories/UINavigationItem+KUINavigationItemEnhancements.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIBarButtonItem.h"

Ref<NSString> backBarButtonItemTitle(const Ref<UINavigationItem>& item) {
    Ref<UIBarButtonItem> back = item ? item->backBarButtonItem() : nullptr;
    return back ? back->title() : nullptr;
}

void setBackBarButtonItemTitle(const Ref<UINavigationItem>& item, const Ref<NSString>& title) {
    // A new bar button item is made on each call, so any earlier back item, with its own style,
    // target or action, is replaced rather than retitled.
    if (item) item->setBackBarButtonItem(UIBarButtonItem::itemWithTitle(title, UIBarButtonItemStylePlain, nullptr, SEL()));
}

void fromNavigationItem(const Ref<UINavigationItem>& item, const Ref<UINavigationItem>& other) {
    if (!item || !other) return;
    item->setTitle(other->title());
    item->setBackBarButtonItem(other->backBarButtonItem());
    item->setTitleView(other->titleView());
    item->setPrompt(other->prompt());
    item->setHidesBackButton(other->hidesBackButton());
    // The lists, so that every item on a side comes along, not only the first.
    item->setLeftBarButtonItems(other->leftBarButtonItems());
    item->setRightBarButtonItems(other->rightBarButtonItems());
}
