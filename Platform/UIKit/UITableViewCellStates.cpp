// The states a cell takes from its row as the table hands it out or starts editing: the editing style
// and controls, the indentation level, the selection and the delete confirmation button.

#include "Platform/Foundation/NSLiterals.h"
#include "Platform/UIKit/UITableView.h"

void UITableView::configureCell(const Ref<UITableViewCell>& cell, const Ref<NSIndexPath>& indexPath,
                                const Ref<UITableView>& table, const Ref<UITableViewDataSource>& source,
                                const Ref<UITableViewDelegate>& delegate) {
    // The table needs an editing style while it edits, and for a swiped row. Without a delegate
    // the style is Delete.
    if (editing_ || (swipeRow_ && swipeRow_->isEqual(indexPath))) {
        cell->setEditingStyleForRow(delegate
                                        ? delegate->tableViewEditingStyleForRowAtIndexPath(table, indexPath)
                                        : UITableViewCellEditingStyleDelete);
    }
    // Indentation and movability are refreshed only while editing, so a swiped row keeps its
    // earlier values.
    if (editing_) {
        cell->setShouldIndentWhileEditing(
            delegate ? delegate->tableViewShouldIndentWhileEditingRowAtIndexPath(table, indexPath) : true);
        cell->setCanMoveWhileEditing(source && source->tableViewCanMoveRowAtIndexPath(table, indexPath));
    }
    if (cell->isEditing() != editing_) cell->setEditing(editing_);
    // The level is 0 when there is no delegate or the delegate's lacksIndentationLevel_ is set.
    // Each state here is set only when it differs from the cell's.
    NSInteger level = delegate && !delegate->lacksIndentationLevel_
                          ? delegate->tableViewIndentationLevelForRowAtIndexPath(table, indexPath)
                          : 0;
    if (level != cell->indentationLevel()) cell->setIndentationLevel(level);
    bool selected = selectedRow_ && selectedRow_->isEqual(indexPath);
    if (selected != cell->isSelected()) cell->setSelected(selected);
    bool confirming = swipeRow_ && swipeRow_->isEqual(indexPath);
    if (confirming != cell->showingDeleteConfirmation()) {
        // The delegate is asked for a title only when the button is showing. Hiding the button, or
        // having no delegate, passes Delete.
        cell->setShowingDeleteConfirmation(
            confirming,
            confirming && delegate
                ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(table, indexPath)
                : ns("Delete"));
    }
}
