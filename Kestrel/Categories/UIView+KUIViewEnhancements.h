#pragma once
// Snapshots of views and emptying a view of its subviews.

#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

// An image of the view's bounds size at scale 1 into which the view's layer (with its sublayers) is
// rendered as it shows now; nil for a view of empty size.
Ref<UIImage> imageRepresentation(const Ref<UIView>& view);
// Removes every subview from the view (walking a copy of the list, so removal does not disturb it).
void removeAllSubviews(const Ref<UIView>& view);
