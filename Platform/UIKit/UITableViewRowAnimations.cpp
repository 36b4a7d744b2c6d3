// How rows, headers and footers come and go when a change of rows or sections animates: sliding or
// fading out of sight to leave, and in from there to arrive.

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UITableView.h"

namespace {
// Where a row's view stands out of sight in the animation, and its alpha there: slid by its width for
// right and left (staying opaque), by its height for top and bottom, squeezed to its middle line for
// middle; the fade and the others only fade.
CGRect hiddenFrameForAnimation(CGRect frame, UITableViewRowAnimation animation, CGFloat* alpha) {
    CGRect hidden = frame;
    *alpha = 0;
    switch (animation) {
        case UITableViewRowAnimationRight:
            hidden.origin.x += frame.size.width, *alpha = 1;
            break;
        case UITableViewRowAnimationLeft:
            hidden.origin.x -= frame.size.width, *alpha = 1;
            break;
        case UITableViewRowAnimationTop:
            hidden.origin.y -= frame.size.height;
            break;
        case UITableViewRowAnimationBottom:
            hidden.origin.y += frame.size.height;
            break;
        case UITableViewRowAnimationMiddle:
            hidden = CGRectMake(frame.origin.x, CGRectGetMidY(frame), frame.size.width, 0);
            break;
        default:
            break;
    }
    return hidden;
}
}  // namespace

void UITableView::animateOut(const Ref<UIView>& view, UITableViewRowAnimation animation) {
    CGRect frame = view->frame();
    CGFloat alpha = 0;
    CGRect to = hiddenFrameForAnimation(frame, animation, &alpha);
    Weak<UITableView> weakTable = weakSelf<UITableView>();
    Ref<UIView> leaving = view;
    UIView::animateWithDuration(
        UITableViewRowAnimationDuration,
        [&] {
            leaving->setFrame(to);
            leaving->setAlpha(alpha);
        },
        [weakTable, leaving, frame](bool) {
            leaving->setAlpha(1);
            auto table = weakTable.lock();
            auto cell = as<UITableViewCell>(leaving);
            if (table && cell) {
                // Shown again meanwhile (the same cell for a new row): it stays.
                if (table->isShown(cell)) return;
                UIView::performWithoutAnimation([&] { cell->setFrame(frame); });
                table->recycle(cell);
                table->hideQueuedCells();
                return;
            }
            bool shownAgain = false;
            if (table) {
                for (auto* shown : {&table->shownHeaders_, &table->shownFooters_}) {
                    for (const auto& entry : *shown) shownAgain = shownAgain || entry.second == leaving;
                }
            }
            if (!shownAgain) leaving->removeFromSuperview();
        });
}

void UITableView::animateIn(const Ref<UIView>& view, UITableViewRowAnimation animation) {
    CGRect frame = view->frame();
    CGFloat alpha = 0;
    CGRect from = hiddenFrameForAnimation(frame, animation, &alpha);
    UIView::performWithoutAnimation([&] {
        view->setFrame(from);
        view->setAlpha(alpha);
    });
    UIView::animateWithDuration(UITableViewRowAnimationDuration, [&] {
        view->setFrame(frame);
        view->setAlpha(1);
    });
}
