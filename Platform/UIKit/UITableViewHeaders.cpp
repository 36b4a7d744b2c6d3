// The section headers and footers on screen: those of the sections that meet the visible rectangle are
// placed at their rectangles, title views with their label inset by the style; the others leave.

#include <algorithm>
#include <map>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UITableViewPrivate.h"

// Returns at once when no section has a header or footer view and none is shown. Otherwise the
// views of sections outside the rectangle leave first, then each section inside it places its
// header and footer.
void UITableView::layoutHeadersAndFooters(CGRect visible) {
    if (!hasSectionViews_ && shownHeaders_.empty() && shownFooters_.empty()) return;
    // A view shows when it exists, has a positive height and meets the rectangle. The view shown
    // for s leaves when that fails or when the section now has another view. Frame and superview
    // change only when they differ.
    auto place = [&](std::map<NSInteger, Ref<UIView>>& shown, NSInteger s, const Ref<UIView>& view,
                     CGRect frame) {
        auto it = shown.find(s);
        bool show = view && frame.size.height > 0 && CGRectIntersectsRect(frame, visible);
        if (it != shown.end() && (!show || it->second != view)) {
            it->second->removeFromSuperview();
            shown.erase(it);
        }
        if (!show) return;
        if (!(view->frame() == frame)) view->setFrame(frame);
        if (view->superview().get() != this) addSubview(view);
        shown[s] = view;
        // Title views place their label by the style's insets.
        if (view->tag() == 1 || view->tag() == 2) {
            auto label = view->subviews().empty() ? nullptr : view->subviews().front();
            if (!label) return;
            bool grouped = style_ == UITableViewStyleGrouped;
            CGRect b = view->bounds();
            CGRect inset =
                CGRectMake(kUITableViewTitleInset, 0,
                           std::max<CGFloat>(0, b.size.width - 2 * kUITableViewTitleInset), b.size.height);
            // Grouped headers get a 22-high label ending 8 above the bottom. Grouped footers get
            // one from 8 below the top to 18 above the bottom, the margins automaticHeaderHeight
            // adds. For example, a grouped header 38 high puts its label at y 8.
            if (grouped && view->tag() == 1)
                inset = CGRectMake(kUITableViewTitleInset, b.size.height - 30, inset.size.width, 22);
            if (grouped && view->tag() == 2)
                inset = CGRectMake(kUITableViewTitleInset, 8, inset.size.width, b.size.height - 8 - 18);
            label->setFrame(inset);
        }
    };
    // The sections that meet the rectangle; the views of all others leave.
    auto after = std::upper_bound(sections_.begin(), sections_.end(), CGRectGetMinY(visible),
                                  [](CGFloat y, const Section& section) { return y < section.top; });
    // The section before after holds minY: tops 0, 400 and 900 with minY 500 give section 1. It is
    // 0 when there are no sections or minY lies above every top.
    auto firstSection = std::max<NSInteger>(0, NSInteger(after - sections_.begin()) - 1);
    NSInteger lastSection = firstSection - 1;
    while (lastSection + 1 < NSInteger(sections_.size()) &&
           sections_[size_t(lastSection + 1)].top < CGRectGetMaxY(visible)) {
        ++lastSection;
    }
    for (auto* shown : {&shownHeaders_, &shownFooters_}) {
        for (auto it = shown->begin(); it != shown->end();) {
            if (it->first < firstSection || it->first > lastSection) {
                it->second->removeFromSuperview();
                it = shown->erase(it);
            } else {
                ++it;
            }
        }
    }
    for (NSInteger s = firstSection; s <= lastSection; ++s) {
        const Section& section = sections_[size_t(s)];
        place(shownHeaders_, s, section.headerView, rectForHeaderInSection(s));
        place(shownFooters_, s, section.footerView, rectForFooterInSection(s));
    }
}
