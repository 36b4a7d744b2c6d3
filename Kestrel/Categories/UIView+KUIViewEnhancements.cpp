/*
 * Snapshots a view and empties a view of its subviews; both return at once for a nil view.
 */
#include "Kestrel/Categories/UIView+KUIViewEnhancements.h"

#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIWindow.h"

Ref<UIImage> imageRepresentation(const Ref<UIView>& view) {
    if (!view) return nullptr;
    CGSize size = view->bounds().size;
    // Written as a negation so that a NaN width or height is refused, along with zero and negative
    // sizes.
    if (!(size.width > 0 && size.height > 0)) return nullptr;
    return UIViewRenderImage(view, 1);
}

void removeAllSubviews(const Ref<UIView>& view) {
    if (!view) return;
    const std::vector<Ref<UIView>> subviews = view->subviews();
    for (const auto& subview : subviews) subview->removeFromSuperview();
}
