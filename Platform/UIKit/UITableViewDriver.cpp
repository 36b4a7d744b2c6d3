/*
 * Simulates user input on a table. Each row action first calls showRow to scroll the row into view
 * and lay out the window. It then sends touches to the window at points converted from view
 * coordinates into window coordinates, and gives up as soon as a window, row, cell or control is
 * missing.
 */
#include "Platform/UIKit/UITableViewDriver.h"

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIWindow.h"

Ref<UITableViewCell> UITableViewDriver::showRow(const Ref<NSIndexPath>& indexPath) {
    // A table outside a window cannot be touched, and a row at or past its section's count has no
    // cell to show.
    if (!table_->window() || !indexPath || indexPath->row() >= table_->numberOfRowsInSection(indexPath->section())) {
        return nullptr;
    }
    table_->scrollToRowAtIndexPath(indexPath, UITableViewScrollPositionNone, false);
    // Laying the window out right away gives the scrolled-to row a cell to return.
    table_->window()->layoutIfNeeded();
    return table_->cellForRowAtIndexPath(indexPath);
}

bool UITableViewDriver::tapView(const Ref<UIView>& view) {
    auto window = view ? view->window() : nullptr;
    if (!window || view->isHidden()) return false;
    CGRect b = view->bounds();
    // Converting to nil gives window coordinates, aimed at the centre of the view's bounds.
    return window->tap(view->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr));
}

bool UITableViewDriver::tapRow(const Ref<NSIndexPath>& indexPath) {
    auto cell = showRow(indexPath);
    return cell && tapView(cell->contentView());
}

bool UITableViewDriver::swipeAndCommitDelete(const Ref<NSIndexPath>& indexPath) {
    auto cell = showRow(indexPath);
    if (!cell) return false;
    auto window = table_->window();
    CGRect b = cell->bounds();
    // Starts at 80% of the row's width and moves 40, then 80 points left. On a 320-point row that
    // is x = 256 to 176 in the cell's terms.
    CGPoint start = cell->convertPointToView(CGPointMake(b.size.width * 0.8f, CGRectGetMidY(b)), nullptr);
    auto touch = window->beginTouch(start);
    if (!touch) return false;
    window->moveTouch(touch, CGPointMake(start.x - 40, start.y));
    window->moveTouch(touch, CGPointMake(start.x - 80, start.y));
    window->endTouch(touch, CGPointMake(start.x - 80, start.y));
    // Layout lets the confirmation button appear before it is looked up.
    window->layoutIfNeeded();
    return cell->deleteConfirmationButton() && tapView(cell->deleteConfirmationButton());
}

bool UITableViewDriver::chooseMenuAction(const Ref<NSIndexPath>& indexPath, const SEL& action) {
    auto cell = showRow(indexPath);
    if (!cell) return false;
    auto window = table_->window();
    CGRect b = cell->contentView()->bounds();
    CGPoint at = cell->contentView()->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr);
    auto touch = window->beginTouch(at);
    if (!touch) return false;
    // The touch stays down while the run loop's clock moves on, so the long press registers before
    // the finger lifts.
    NSRunLoop::mainRunLoop()->advanceBy(UITableViewMenuPressDuration);
    window->endTouch(touch, at);
    return table_->chooseMenuAction(action);
}

bool UITableViewDriver::tapAccessoryButton(const Ref<NSIndexPath>& indexPath) {
    auto cell = showRow(indexPath);
    return cell && tapView(cell->accessoryTypeView());
}

bool UITableViewDriver::tapEditingControl(const Ref<NSIndexPath>& indexPath) {
    auto cell = showRow(indexPath);
    return cell && tapView(cell->editingControl());
}

Ref<NSIndexPath> UITableViewDriver::moveRow(const Ref<NSIndexPath>& from, const Ref<NSIndexPath>& proposed) {
    // Editing is switched on without animation, because the reorder control and
    // beginMovingRowAtIndexPath both need it.
    if (!table_->isEditing()) table_->setEditing(true, false);
    auto cell = showRow(from);
    if (!cell || !cell->reorderControl() || !table_->beginMovingRowAtIndexPath(from)) return nullptr;
    auto target = table_->moveRowToProposedIndexPath(proposed);
    table_->endMovingRow();
    return target;
}

bool UITableViewDriver::tapSectionIndexTitle(NSInteger index) {
    auto window = table_->window();
    if (!window) return false;
    window->layoutIfNeeded();
    CGRect rect = table_->rectForSectionIndexTitleAtIndex(index);
    // An empty rect means there is no title at that index.
    if (CGRectIsEmpty(rect)) return false;
    return window->tap(table_->convertPointToView(CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)), nullptr));
}
