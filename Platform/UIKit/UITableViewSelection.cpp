/*
 * Scrolls to rows, keeps the one selected row, offers the edit menu, and turns touches into taps,
 * swipes and long presses. touchesBegan records the touched cell, its start point and whether the
 * touch is still a tap, and starts the long-press timer. touchesMoved ends the tap once the touch
 * moves 10 points, and may begin a swipe. touchesEnded selects the row if the touch was still a
 * tap; touchesCancelled resets everything without selecting. showMenuForRowAtIndexPath sets
 * menuRow_ and menuActions_, and chooseMenuAction uses them up.
 */
#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/UITableView.h"

namespace {
// The actions a menu may offer, in the order they are kept; the delegate drops those it cannot
// perform.
const SEL kMenuActions[] = {SEL("cut:"), SEL("copy:"), SEL("paste:")};
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Scrolling and selection

void UITableView::scrollToRowAtIndexPath(const Ref<NSIndexPath>& indexPath,
                                         UITableViewScrollPosition position, bool animated) {
    if (!rowExists(indexPath)) {
        UIKitLog("scrollToRowAtIndexPath: no row at %@", indexPath);
        return;
    }
    CGRect rect = rowRect(indexPath->section(), indexPath->row());
    CGFloat height = bounds().size.height;
    CGPoint offset = contentOffset();
    // Example for middle: a row at y = 300 with height 44, in a bounds 200 high, gives 322 - 100 =
    // 222, before clamping.
    switch (position) {
        case UITableViewScrollPositionTop:
            offset.y = rect.origin.y;
            break;
        case UITableViewScrollPositionMiddle:
            offset.y = CGRectGetMidY(rect) - height / 2;
            break;
        case UITableViewScrollPositionBottom:
            offset.y = CGRectGetMaxY(rect) - height;
            break;
        // No position hands the row to scrollRectToVisible instead of setting an offset here.
        case UITableViewScrollPositionNone:
            scrollRectToVisible(rect, animated);
            return;
    }
    setContentOffset(clampedContentOffset(offset), animated);
}

void UITableView::selectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool animated,
                                       UITableViewScrollPosition position) {
    // A nil path deselects whatever row is selected.
    if (!indexPath) {
        deselectRowAtIndexPath(selectedRow_, animated);
        return;
    }
    if (!rowExists(indexPath)) {
        UIKitLog("selectRowAtIndexPath: no row at %@", indexPath);
        return;
    }
    // The old row is deselected first, so at most one row is selected.
    if (selectedRow_ && !selectedRow_->isEqual(indexPath)) deselectRowAtIndexPath(selectedRow_, animated);
    selectedRow_ = indexPath;
    if (auto cell = cellForRowAtIndexPath(indexPath)) {
        cell->setSelected(true, animated);
        // The highlight is cleared once the cell shows as selected.
        cell->setHighlighted(false);
    }
    if (position != UITableViewScrollPositionNone) scrollToRowAtIndexPath(indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool animated) {
    if (!selectedRow_ || !selectedRow_->isEqual(indexPath)) return;
    if (auto cell = cellForRowAtIndexPath(selectedRow_)) cell->setSelected(false, animated);
    selectedRow_ = nullptr;
}

// The delegate's willSelect may redirect the selection to another row or veto it with nil. Its
// answer is checked to be a row. The did-callbacks come only after the selection has changed.
void UITableView::selectRowByUser(const Ref<NSIndexPath>& indexPath) {
    if (!rowExists(indexPath)) return;
    if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    auto delegate = this->delegate();
    auto table = me();
    Ref<NSIndexPath> target =
        delegate ? delegate->tableViewWillSelectRowAtIndexPath(table, indexPath) : indexPath;
    if (!target) return;
    if (!rowExists(target)) {
        UIKitLog("tableView:willSelectRowAtIndexPath: answered %@, which is no row", target);
        return;
    }
    if (selectedRow_ && !selectedRow_->isEqual(target)) {
        auto old = selectedRow_;
        Ref<NSIndexPath> deselect =
            delegate ? delegate->tableViewWillDeselectRowAtIndexPath(table, old) : old;
        // The delegate's answer is applied only if it still names the current selection, which the
        // callback itself may have changed.
        if (deselect && selectedRow_ && selectedRow_->isEqual(deselect)) {
            deselectRowAtIndexPath(deselect, false);
            if (delegate) delegate->tableViewDidDeselectRowAtIndexPath(table, deselect);
        }
    }
    selectRowAtIndexPath(target, false, UITableViewScrollPositionNone);
    if (delegate) delegate->tableViewDidSelectRowAtIndexPath(table, target);
}

// ---------------------------------------------------------------------------------------------------
// The edit menu

bool UITableView::showMenuForRowAtIndexPath(const Ref<NSIndexPath>& indexPath) {
    // Menu state is cleared first, so any refusal below leaves no menu.
    menuRow_ = nullptr;
    menuActions_.clear();
    auto delegate = this->delegate();
    if (!delegate || !rowExists(indexPath)) return false;
    auto table = me();
    if (!delegate->tableViewShouldShowMenuForRowAtIndexPath(table, indexPath)) return false;
    std::vector<SEL> actions;
    // The table itself is passed as the sender.
    for (const SEL& action : kMenuActions) {
        if (delegate->tableViewCanPerformActionForRowAtIndexPathWithSender(table, action, indexPath, table)) {
            actions.push_back(action);
        }
    }
    if (actions.empty()) return false;
    menuRow_ = indexPath;
    menuActions_ = std::move(actions);
    return true;
}

// Only an action that the shown menu offered is accepted. The menu is cleared before the delegate
// is called, so a menu that the delegate shows from the callback is kept.
bool UITableView::chooseMenuAction(const SEL& action) {
    if (!menuRow_ || std::find(menuActions_.begin(), menuActions_.end(), action) == menuActions_.end())
        return false;
    auto row = menuRow_;
    menuRow_ = nullptr;
    menuActions_.clear();
    auto table = me();
    if (auto delegate = this->delegate())
        delegate->tableViewPerformActionForRowAtIndexPathWithSender(table, action, row, table);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Touches: a tap selects, a swipe to the left shows the delete button, a long press the edit menu.

Ref<UITableViewCell> UITableView::cellForTouch(const Ref<UITouch>& touch) const {
    // Walks up from the touched view to the table. The first cell met decides: it counts only
    // while it is shown for a row, so a queued cell gives nil.
    for (auto view = touch ? touch->view() : nullptr; view && view.get() != this; view = view->superview()) {
        if (auto cell = as<UITableViewCell>(view)) return isShown(cell) ? cell : nullptr;
    }
    return nullptr;
}

void UITableView::cancelMenuPress() {
    if (menuTimer_) menuTimer_->invalidate();
    menuTimer_ = nullptr;
}

void UITableView::touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    auto touch = as<UITouch>(touches->anyObject());
    if (!touch) return;
    // A touch that begins while a delete button shows only hides it, when it ends.
    touchDismissesSwipe_ = swipeRow_ != nullptr;
    menuRow_ = nullptr;
    menuActions_.clear();
    touchedCell_ = cellForTouch(touch);
    touchStart_ = touch->locationInView(self<UIView>());
    touchIsTap_ = touchedCell_ != nullptr;
    if (!touchedCell_) return;
    // The cell is highlighted only when a tap could select it.
    if (!touchDismissesSwipe_ && allowsSelection_ && (!editing_ || allowsSelectionDuringEditing_)) {
        touchedCell_->setHighlighted(true);
    }
    cancelMenuPress();
    Weak<UITableView> weak = weakSelf<UITableView>();
    // The timer holds the table weakly. It shows the menu only if the touch is still a tap on a
    // cell when it fires. A menu that shows ends the tap, so the release selects nothing.
    menuTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        UITableViewMenuPressDuration, false, [weak](const Ref<NSTimer>&) {
            auto table = weak.lock();
            if (!table) return;
            table->menuTimer_ = nullptr;
            if (!table->touchIsTap_ || !table->touchedCell_) return;
            if (table->showMenuForRowAtIndexPath(table->indexPathForCell(table->touchedCell_))) {
                table->touchIsTap_ = false;
                table->touchedCell_->setHighlighted(false);
            }
        });
}

void UITableView::touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    auto touch = as<UITouch>(touches->anyObject());
    if (!touch || !touchIsTap_ || !touchedCell_) return;
    CGPoint at = touch->locationInView(self<UIView>());
    CGFloat dx = at.x - touchStart_.x, dy = at.y - touchStart_.y;
    // Example: moving 6 points across and 8 down keeps the tap.
    if (std::fabs(dx) < 10 && std::fabs(dy) < 10) return;
    touchIsTap_ = false;
    cancelMenuPress();
    touchedCell_->setHighlighted(false);
    // The swipe test runs only on the move that first leaves the 10-point square, since that move
    // ends the tap. Example: dx = -35 with dy = 5 begins a swipe, but a touch that first leaves at
    // dx = -12 never swipes.
    if (dx < -30 && std::fabs(dy) < 20 && !touchDismissesSwipe_) {
        beginSwipeEditingRowAtIndexPath(indexPathForCell(touchedCell_));
    }
}

void UITableView::touchesEnded(const Ref<NSSet>&, const Ref<UIEvent>&) {
    cancelMenuPress();
    // The touch state is copied and reset before selecting, so the delegate's callbacks see no
    // touch in progress.
    auto cell = touchedCell_;
    bool tap = touchIsTap_;
    touchedCell_ = nullptr;
    touchIsTap_ = false;
    if (touchDismissesSwipe_) {
        // A touch while the delete button shows only hides it.
        touchDismissesSwipe_ = false;
        endSwipeEditing();
        return;
    }
    if (!cell) return;
    cell->setHighlighted(false);
    // A touch selects only when it stayed a tap: it never moved 10 points and no menu showed.
    if (tap) selectRowByUser(indexPathForCell(cell));
}

void UITableView::touchesCancelled(const Ref<NSSet>&, const Ref<UIEvent>&) {
    cancelMenuPress();
    if (touchedCell_) touchedCell_->setHighlighted(false);
    touchedCell_ = nullptr;
    touchIsTap_ = false;
    touchDismissesSwipe_ = false;
}
