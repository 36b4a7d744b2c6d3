#pragma once
// Drives a table as a person would, for tests and the headless driver: taps, swipes and long presses go
// through the table's window as touches (hit-tested, through the responder chain), after the row has
// been scrolled into view; a move drags a row by its reorder control. Every action answers NO (or nil)
// when it could not be done: no window, no such row, a control that is not there.

#include "Platform/UIKit/UITableView.h"

class UITableViewDriver {
public:
    explicit UITableViewDriver(Ref<UITableView> table) : table_(std::move(table)) {}

    // A tap in the middle of the row.
    bool tapRow(const Ref<NSIndexPath>& indexPath);
    // A swipe to the left over the row, then a tap on the delete button that shows.
    bool swipeAndCommitDelete(const Ref<NSIndexPath>& indexPath);
    // A finger held on the row until the edit menu shows (the run loop's clock moves on), then the action
    // chosen in the menu.
    bool chooseMenuAction(const Ref<NSIndexPath>& indexPath, const SEL& action);
    // A tap on the row's detail button.
    bool tapAccessoryButton(const Ref<NSIndexPath>& indexPath);
    // A tap on the row's editing control (the table editing).
    bool tapEditingControl(const Ref<NSIndexPath>& indexPath);
    // Puts the table into editing when it is not, drags the row by its reorder control to the proposed
    // place (counted among the rows without the moving one; a row equal to a section's count is its
    // end) and lets go. Answers where the row went (the delegate's target), nil when it could not move.
    Ref<NSIndexPath> moveRow(const Ref<NSIndexPath>& from, const Ref<NSIndexPath>& proposed);
    // A tap on a title of the section index.
    bool tapSectionIndexTitle(NSInteger index);

private:
    // The row on screen with its cell laid out, or nil.
    Ref<UITableViewCell> showRow(const Ref<NSIndexPath>& indexPath);
    // A tap in the middle of a view, in window coordinates.
    bool tapView(const Ref<UIView>& view);

    Ref<UITableView> table_;
};
