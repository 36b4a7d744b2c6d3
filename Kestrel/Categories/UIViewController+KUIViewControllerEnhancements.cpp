/*
 * Edits a view controller's toolbar items, reads or sets its back button title through its
 * navigation item, and looks for a popover among its superviews. Each toolbar edit works on a
 * mutable copy of the current items. The controller sees the edits only when setToolbarItems hands
 * the whole edited list back, animated or not. A nil controller makes every function return at
 * once, with no effect, false or nil.
 */
#include "Kestrel/Categories/UIViewController+KUIViewControllerEnhancements.h"

#include "Kestrel/Categories/UINavigationItem+KUINavigationItemEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIView.h"

namespace {
// A nil list becomes an empty mutable array, so callers can insert, remove and append without
// checking.
Ref<NSMutableArray> editableToolbarItems(const Ref<UIViewController>& controller) {
    const Ref<NSArray>& items = controller->toolbarItems();
    return items ? NSMutableArray::arrayWithArray(items) : NSMutableArray::array();
}

NSUInteger indexAt(const Ref<NSArray>& indexes, NSUInteger i) {
    auto number = as<NSNumber>(indexes->objectAtIndex(i));
    // A negative or missing index is past every end, so the array raises its range exception.
    int index = number ? number->intValue() : -1;
    return index < 0 ? NSUInteger(NSNotFound) : NSUInteger(index);
}
}  // namespace

Ref<NSString> navigationItemBackBarButtonItemTitle(const Ref<UIViewController>& controller) {
    return controller ? backBarButtonItemTitle(controller->navigationItem()) : nullptr;
}

void setNavigationItemBackBarButtonItemTitle(const Ref<UIViewController>& controller, const Ref<NSString>& title) {
    if (controller) setBackBarButtonItemTitle(controller->navigationItem(), title);
}

bool hasToolbarItem(const Ref<UIViewController>& controller, const Ref<UIBarButtonItem>& item) {
    return controller && controller->toolbarItems() && controller->toolbarItems()->containsObject(item);
}

void addToolbarItemsAtIndexesAnimated(const Ref<UIViewController>& controller, const Ref<NSArray>& items,
                                      const Ref<NSArray>& indexes, bool animated) {
    if (!controller) return;
    Ref<NSMutableArray> toolbarItems = editableToolbarItems(controller);
    if (items) {
        for (NSUInteger i = 0; i < items->count(); ++i) {
            if (indexes) {
                // Indexes count in the list as it grows. With toolbar [A, B], items [X, Y] and
                // indexes [0, 3], X goes in at 0 to give [X, A, B], then Y goes in at 3 to give
                // [X, A, B, Y].
                toolbarItems->insertObjectAtIndex(items->objectAtIndex(i), indexAt(indexes, i));
            } else {
                toolbarItems->addObject(items->objectAtIndex(i));
            }
        }
    }
    controller->setToolbarItems(toolbarItems, animated);
}

void removeToolbarItemsAtIndexesAnimated(const Ref<UIViewController>& controller, const Ref<NSArray>& indexes,
                                         bool animated) {
    if (!controller) return;
    Ref<NSMutableArray> toolbarItems = editableToolbarItems(controller);
    if (indexes) {
        // Each removal shifts the later items down. With [A, B, C] and indexes [0, 0], A goes
        // first, then B, leaving [C].
        for (NSUInteger i = 0; i < indexes->count(); ++i) toolbarItems->removeObjectAtIndex(indexAt(indexes, i));
    }
    controller->setToolbarItems(toolbarItems, animated);
}

void removeToolbarItemsAnimated(const Ref<UIViewController>& controller, const Ref<NSArray>& items, bool animated) {
    if (!controller) return;
    Ref<NSMutableArray> toolbarItems = editableToolbarItems(controller);
    // removeObjectsInArray matches by isEqual and takes out every occurrence of each given item.
    if (items) toolbarItems->removeObjectsInArray(items);
    controller->setToolbarItems(toolbarItems, animated);
}

bool isInPopover(const Ref<UIViewController>& controller) {
    if (!controller) return false;
    // Reading view may load the controller's view. The walk starts at its superview and compares
    // each ancestor's class name as text, so only a class of exactly that name matches, not a
    // subclass.
    for (Ref<UIView> view = controller->view()->superview(); view; view = view->superview()) {
        if (view->className()->isEqualToString("UIPopoverView")) return true;
    }
    return false;
}
