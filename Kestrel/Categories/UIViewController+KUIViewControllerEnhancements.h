#pragma once
// Toolbar item editing, the back button's title and popover detection for view controllers.

#include "Platform/UIKit/UIViewController.h"

// The controller's navigationItem's backBarButtonItemTitle and setBackBarButtonItemTitle.
Ref<NSString> navigationItemBackBarButtonItemTitle(const Ref<UIViewController>& controller);
void setNavigationItemBackBarButtonItemTitle(const Ref<UIViewController>& controller, const Ref<NSString>& title);

// Whether the controller's toolbar items hold the item.
bool hasToolbarItem(const Ref<UIViewController>& controller, const Ref<UIBarButtonItem>& item);
// Inserts the items one after the other, item i at the index given by element i of indexes (an index
// into the list as it stands after the earlier insertions); appends them in order when indexes is nil.
// Then setToolbarItems. An index past the end raises NSRangeException.
void addToolbarItemsAtIndexesAnimated(const Ref<UIViewController>& controller, const Ref<NSArray>& items,
                                      const Ref<NSArray>& indexes, bool animated);
// Removes, one after the other in the given order, the item at each index of the list as it stands after
// the earlier removals; then setToolbarItems. An index past the end raises NSRangeException.
void removeToolbarItemsAtIndexesAnimated(const Ref<UIViewController>& controller, const Ref<NSArray>& indexes,
                                         bool animated);
// Removes the given items from the toolbar items; then setToolbarItems.
void removeToolbarItemsAnimated(const Ref<UIViewController>& controller, const Ref<NSArray>& items, bool animated);

// Whether some superview of the controller's view, at any depth, is of the class named "UIPopoverView".
bool isInPopover(const Ref<UIViewController>& controller);
