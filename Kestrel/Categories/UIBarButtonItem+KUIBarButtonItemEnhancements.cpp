#include "Kestrel/Categories/UIBarButtonItem+KUIBarButtonItemEnhancements.h"

Ref<UIBarButtonItem> flexibleSpaceBarButtonItem() {
    return UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace, nullptr, SEL());
}

Ref<UIBarButtonItem> fixedSpaceBarButtonItemWithWidth(CGFloat width) {
    Ref<UIBarButtonItem> item = UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFixedSpace, nullptr, SEL());
    item->setWidth(width);
    return item;
}
