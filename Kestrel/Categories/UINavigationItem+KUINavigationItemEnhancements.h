#pragma once
// The back button's title, and copying one navigation item into another.

#include "Platform/UIKit/UINavigationItem.h"

// The title of the item's back bar button item (nil without one).
Ref<NSString> backBarButtonItemTitle(const Ref<UINavigationItem>& item);
// Gives the item a new back bar button item with the title: plain style, no target, no action.
void setBackBarButtonItemTitle(const Ref<UINavigationItem>& item, const Ref<NSString>& title);
// Copies the other item's title, back bar button item, title view, prompt, hides-back-button flag, and
// left and right bar button items into the item, in that order.
void fromNavigationItem(const Ref<UINavigationItem>& item, const Ref<UINavigationItem>& other);
