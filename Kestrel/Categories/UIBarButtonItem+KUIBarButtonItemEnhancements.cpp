/*
 * Builds toolbar spacer items from the system flexible-space and fixed-space kinds, with no target
 * and an empty selector; only the fixed one is given a width.
 */
#include "Kestrel/Categories/UIBarButtonItem+KUIBarButtonItemEnhancements.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

Ref<UIBarButtonItem> flexibleSpaceBarButtonItem() {
    return UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace, nullptr, SEL());
}

Ref<UIBarButtonItem> fixedSpaceBarButtonItemWithWidth(CGFloat width) {
    Ref<UIBarButtonItem> item = UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFixedSpace, nullptr, SEL());
    item->setWidth(width);
    return item;
}
