// The controller's answers to its table view's questions, each from the model of the row or section
// asked about.

#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSectionIndex.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"

namespace {
using Cell = Ref<KBuildableTableViewCell>;
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The table view's questions

NSInteger KBuildableTableViewController::numberOfSectionsInTableView(const Ref<UITableView>&) {
    // The table view gets as many sections as the controller holds, so each section number it
    // passes to the methods below indexes sectionAtIndex while the two stay in step.
    return sectionCount();
}

Ref<NSArray> KBuildableTableViewController::sectionIndexTitlesForTableView(const Ref<UITableView>&) {
    // With no section index set, nil goes back and UIKit shows no index bar. Otherwise the titles
    // come straight from the index object.
    return sectionIndex_ ? sectionIndex_->titles() : nullptr;
}

NSInteger KBuildableTableViewController::tableViewSectionForSectionIndexTitleAtIndex(const Ref<UITableView>&,
                                                                                     const Ref<NSString>& title,
                                                                                     NSInteger index) {
    // Maps a tapped index title and its position in the title list to a section number. UIKit asks
    // this only when the titles method above returned titles.
    return sectionIndex()->sectionForTitleAtIndex(title, index);
}

CGFloat KBuildableTableViewController::tableViewHeightForHeaderInSection(const Ref<UITableView>&, NSInteger section) {
    // The header and footer heights, titles and views below are each read from the section model
    // at the given index with no caching. A changed section model is therefore seen on the table
    // view's next query or reload.
    return sectionAtIndex(section)->headerHeight();
}

CGFloat KBuildableTableViewController::tableViewHeightForFooterInSection(const Ref<UITableView>&, NSInteger section) {
    return sectionAtIndex(section)->footerHeight();
}

Ref<NSString> KBuildableTableViewController::tableViewTitleForHeaderInSection(const Ref<UITableView>&,
                                                                              NSInteger section) {
    return sectionAtIndex(section)->headerTitle();
}

Ref<NSString> KBuildableTableViewController::tableViewTitleForFooterInSection(const Ref<UITableView>&,
                                                                              NSInteger section) {
    return sectionAtIndex(section)->footerTitle();
}

Ref<UIView> KBuildableTableViewController::tableViewViewForHeaderInSection(const Ref<UITableView>&, NSInteger section) {
    return sectionAtIndex(section)->headerView();
}

Ref<UIView> KBuildableTableViewController::tableViewViewForFooterInSection(const Ref<UITableView>&, NSInteger section) {
    return sectionAtIndex(section)->footerView();
}

NSInteger KBuildableTableViewController::tableViewNumberOfRowsInSection(const Ref<UITableView>&, NSInteger section) {
    // Rows per section equal the section model's cell count, and the row methods below look up
    // cell models by index path within these counts.
    return sectionAtIndex(section)->cellCount();
}

std::optional<CGFloat> KBuildableTableViewController::tableViewHeightForRowAtIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& indexPath) {
    // The model's height is passed through as an optional; an empty value means the cell model
    // sets no height of its own.
    return cellAtIndexPath(indexPath)->height();
}

UITableViewCellEditingStyle KBuildableTableViewController::tableViewEditingStyleForRowAtIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& indexPath) {
    // The model's editing style is cast straight to the UIKit enum, so the model must hold values
    // in UIKit's numbering.
    return static_cast<UITableViewCellEditingStyle>(cellAtIndexPath(indexPath)->editingStyle());
}

Ref<NSString> KBuildableTableViewController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& indexPath) {
    return cellAtIndexPath(indexPath)->deleteConfirmationButtonTitle();
}

bool KBuildableTableViewController::tableViewShouldIndentWhileEditingRowAtIndexPath(const Ref<UITableView>&,
                                                                                    const Ref<NSIndexPath>& indexPath) {
    // This answer comes from the cell's view, the UITableViewCell, not from the model, unlike the
    // indentation level below.
    return cellAtIndexPath(indexPath)->cellView()->shouldIndentWhileEditing();
}

NSInteger KBuildableTableViewController::tableViewIndentationLevelForRowAtIndexPath(const Ref<UITableView>&,
                                                                                    const Ref<NSIndexPath>& indexPath) {
    return cellAtIndexPath(indexPath)->indentationLevel();
}

Ref<UITableViewCell> KBuildableTableViewController::tableViewCellForRowAtIndexPath(const Ref<UITableView>&,
                                                                                   const Ref<NSIndexPath>& indexPath) {
    // Each cell model supplies its own view, which is returned as it is; no reuse queue is asked
    // here.
    return cellAtIndexPath(indexPath)->cellView();
}

void KBuildableTableViewController::tableViewWillDisplayCellForRowAtIndexPath(const Ref<UITableView>&,
                                                                              const Ref<UITableViewCell>&,
                                                                              const Ref<NSIndexPath>& indexPath) {
    // The UITableViewCell argument is ignored, and the row's cell model is told instead.
    cellAtIndexPath(indexPath)->willDisplay();
}

void KBuildableTableViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& indexPath) {
    cellAtIndexPath(indexPath)->accessoryButtonTapped();
}

Ref<NSIndexPath> KBuildableTableViewController::tableViewWillSelectRowAtIndexPath(const Ref<UITableView>&,
                                                                                  const Ref<NSIndexPath>& indexPath) {
    // The cell model's answer is itself a cell model and is turned back into an index path. An
    // answer naming another cell therefore moves the selection to that cell's row.
    return indexPathOfCell(cellAtIndexPath(indexPath)->willSelect());
}

Ref<NSIndexPath> KBuildableTableViewController::tableViewWillDeselectRowAtIndexPath(const Ref<UITableView>&,
                                                                                    const Ref<NSIndexPath>& indexPath) {
    // Same mapping as will-select, for deselection.
    return indexPathOfCell(cellAtIndexPath(indexPath)->willDeselect());
}

void KBuildableTableViewController::tableViewDidSelectRowAtIndexPath(const Ref<UITableView>&,
                                                                     const Ref<NSIndexPath>& indexPath) {
    cellAtIndexPath(indexPath)->didSelect();
}

void KBuildableTableViewController::tableViewDidDeselectRowAtIndexPath(const Ref<UITableView>&,
                                                                       const Ref<NSIndexPath>& indexPath) {
    cellAtIndexPath(indexPath)->didDeselect();
}

void KBuildableTableViewController::tableViewWillBeginEditingRowAtIndexPath(const Ref<UITableView>&,
                                                                            const Ref<NSIndexPath>& indexPath) {
    cellAtIndexPath(indexPath)->willBeginEditing();
}

void KBuildableTableViewController::tableViewDidEndEditingRowAtIndexPath(const Ref<UITableView>&,
                                                                         const Ref<NSIndexPath>& indexPath) {
    // Uses existingCellAtIndexPath and does nothing when no cell model is found at the path. The
    // other row methods go through cellAtIndexPath instead.
    if (auto cell = existingCellAtIndexPath(indexPath)) cell->didEndEditing();
}

bool KBuildableTableViewController::tableViewCanEditRowAtIndexPath(const Ref<UITableView>&,
                                                                   const Ref<NSIndexPath>& indexPath) {
    return cellAtIndexPath(indexPath)->canEdit();
}

bool KBuildableTableViewController::tableViewCanMoveRowAtIndexPath(const Ref<UITableView>&,
                                                                   const Ref<NSIndexPath>& indexPath) {
    return cellAtIndexPath(indexPath)->canMove();
}

void KBuildableTableViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    const Ref<UITableView>& tableView, UITableViewCellEditingStyle editingStyle, const Ref<NSIndexPath>& indexPath) {
    Cell cell = cellAtIndexPath(indexPath);  // kept alive until the commit event has run
    // Insertion is only logged. The method returns before the commit event, so no handler hears of
    // an insert.
    if (editingStyle == UITableViewCellEditingStyleInsert) {
        NSLog("/%@/%s: UITableViewCellEditingStyleInsert is not supported yet", className(),
              "tableView:commitEditingStyle:forRowAtIndexPath:");
        return;
    }
    if (editingStyle == UITableViewCellEditingStyleDelete) {
        // The section drops the cell before the table view deletes the row. UIKit checks that the
        // row count reported afterwards is one lower, and the other order would fail that check.
        cell->section()->removeCell(cell);
        // The animation is the controller's deleteRowAnimation_ setting, cast to UIKit's enum.
        tableView->deleteRowsAtIndexPathsWithRowAnimation(NSArray::arrayWithObject(indexPath),
                                                          static_cast<UITableViewRowAnimation>(deleteRowAnimation_));
    }
    // Runs for a delete, after the cell is out of its section, and for any style other than
    // insert.
    cell->commitEditingStyle(editingStyle);
}

void KBuildableTableViewController::tableViewMoveRowAtIndexPathToIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& sourceIndexPath, const Ref<NSIndexPath>& destinationIndexPath) {
    // The destination comes from existingCellAtIndexPath, so the source model may be handed a null
    // destination when no cell model sits at that path. This method itself rearranges no rows.
    cellAtIndexPath(sourceIndexPath)->moveToCell(existingCellAtIndexPath(destinationIndexPath));
}

Ref<NSIndexPath> KBuildableTableViewController::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& sourceIndexPath,
    const Ref<NSIndexPath>& proposedDestinationIndexPath) {
    // The source cell model is asked for a target given the proposed cell model, which may be
    // null. For example, a row dragged to section 0, row 3 with no handler answering gets back the
    // proposed cell, whose path is section 0, row 3 again.
    auto target = cellAtIndexPath(sourceIndexPath)
                      ->targetCellForMoveToProposedCell(existingCellAtIndexPath(proposedDestinationIndexPath));
    auto path = indexPathOfCell(target);
    // When the answered cell yields no index path, the table view's proposed path is used.
    return path ? path : proposedDestinationIndexPath;
}

bool KBuildableTableViewController::tableViewShouldShowMenuForRowAtIndexPath(const Ref<UITableView>&,
                                                                             const Ref<NSIndexPath>& indexPath) {
    // Menus and the two action questions below are forwarded to the row's cell model, with the
    // selector and sender unchanged.
    return cellAtIndexPath(indexPath)->shouldShowMenu();
}

bool KBuildableTableViewController::tableViewCanPerformActionForRowAtIndexPathWithSender(
    const Ref<UITableView>&, const SEL& action, const Ref<NSIndexPath>& indexPath, const Id& sender) {
    return cellAtIndexPath(indexPath)->canPerformActionWithSender(action, sender);
}

void KBuildableTableViewController::tableViewPerformActionForRowAtIndexPathWithSender(const Ref<UITableView>&,
                                                                                      const SEL& action,
                                                                                      const Ref<NSIndexPath>& indexPath,
                                                                                      const Id& sender) {
    cellAtIndexPath(indexPath)->performActionWithSender(action, sender);
}
