// Where a script's touches go: the views that targets name and the point a touch goes to.

#include "Platform/Headless/UIScript.h"

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationBar.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIWindow.h"

namespace {

bool sameText(const Ref<NSString>& text, const std::string& wanted) {
    // A null text never matches, whatever is wanted.
    return text && text->utf8() == wanted;
}

bool matches(const Ref<UIView>& view, const UIScriptTarget& target) {
    // A class target matches any view of the class or a subclass; a title target matches only
    // buttons, labels and navigation bars.
    if (target.kind == UIScriptTarget::Kind::ClassName) return UIScriptIsKindOfClassNamed(*view, target.text);
    if (auto button = as<UIButton>(view)) return sameText(button->currentTitle(), target.text);
    if (auto label = as<UILabel>(view)) return sameText(label->text(), target.text);
    if (auto bar = as<UINavigationBar>(view)) {
        Ref<UINavigationItem> item = bar->topItem();
        return item && sameText(item->title(), target.text);
    }
    return false;
}

Ref<UIView> findView(const Ref<UIView>& view, const Ref<UIView>& root, const UIScriptTarget& target) {
    // A hidden or nearly transparent view ends the search of its whole subtree, since its subviews
    // are not visited.
    if (view->isHidden() || view->alpha() < 0.01) return nullptr;
    if (matches(view, target)) {
        // The match is measured in the root's coordinates and clipped to its bounds; a match
        // wholly outside is passed over, but its subviews are still searched.
        CGRect shown = CGRectIntersection(view->convertRectToView(view->bounds(), root), root->bounds());
        if (!CGRectIsEmpty(shown)) return view;
    }
    for (const Ref<UIView>& subview : view->subviews()) {
        if (Ref<UIView> found = findView(subview, root, target)) return found;
    }
    return nullptr;
}

std::string describe(const UIScriptTarget& target) {
    if (target.kind == UIScriptTarget::Kind::ClassName) return "of class " + target.text;
    return "titled \"" + target.text + "\"";
}

}  // namespace

bool UIScriptIsKindOfClassNamed(const NSObject& object, std::string_view name) {
    // Walks up the superclass chain until it ends.
    for (Class cls = object.getClass(); cls; cls = cls->superclass()) {
        if (cls->name() == name) return true;
    }
    return false;
}

Ref<UIView> UIScriptFindView(const Ref<UIView>& root, const UIScriptTarget& target) {
    // A point target names no view, so nothing is searched.
    if (!root || target.kind == UIScriptTarget::Kind::Point) return nullptr;
    return findView(root, root, target);
}

bool UIScriptTargetPoint(const Ref<UIWindow>& window, const UIScriptTarget& target, CGPoint& point,
                         std::string& message) {
    if (target.kind == UIScriptTarget::Kind::Point) {
        point = target.point;
        return true;
    }
    Ref<UIView> view = UIScriptFindView(window, target);
    if (!view) {
        message = "no visible view " + describe(target) + " in the key window";
        return false;
    }
    // The centre in window coordinates, e.g. a frame at 20,100 of 80 by 40 gives 60,120.
    CGRect frame = view->convertRectToView(view->bounds(), window);
    point = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    return true;
}
