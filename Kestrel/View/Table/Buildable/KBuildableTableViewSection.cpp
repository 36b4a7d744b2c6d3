/*
 * Implements a table section's model: header and footer heights that fall back to the views'
 * heights, an ordered array of cell models matched by identity, and the section's entry points for
 * the thirteen events. Every event method goes through the private run, which starts the shared
 * dispatcher at the section level, so the section's delegate and its centre's observers hear the
 * event before the controller does. Question events turn the dispatcher's Id answer back into a
 * cell model or a bool. A section needs init (which section() runs) before use, because init
 * creates the cell array and sets both heights to automatic.
 */
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"

#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewEventChain.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/UIKit/UITableView.h"

// There is one notification name per event, each string equal to its variable's name; the
// section's own centre posts them with the section as object.
const Ref<NSString> KBuildableTableViewSectionCellWillDisplayNotification =
    ns("KBuildableTableViewSectionCellWillDisplayNotification");
const Ref<NSString> KBuildableTableViewSectionCellAccessoryButtonTappedNotification =
    ns("KBuildableTableViewSectionCellAccessoryButtonTappedNotification");
const Ref<NSString> KBuildableTableViewSectionCellWillSelectNotification =
    ns("KBuildableTableViewSectionCellWillSelectNotification");
const Ref<NSString> KBuildableTableViewSectionCellWillDeselectNotification =
    ns("KBuildableTableViewSectionCellWillDeselectNotification");
const Ref<NSString> KBuildableTableViewSectionCellDidSelectNotification =
    ns("KBuildableTableViewSectionCellDidSelectNotification");
const Ref<NSString> KBuildableTableViewSectionCellDidDeselectNotification =
    ns("KBuildableTableViewSectionCellDidDeselectNotification");
const Ref<NSString> KBuildableTableViewSectionCellWillBeginEditingNotification =
    ns("KBuildableTableViewSectionCellWillBeginEditingNotification");
const Ref<NSString> KBuildableTableViewSectionCellDidEndEditingNotification =
    ns("KBuildableTableViewSectionCellDidEndEditingNotification");
const Ref<NSString> KBuildableTableViewSectionCellCommitEditingStyleNotification =
    ns("KBuildableTableViewSectionCellCommitEditingStyleNotification");
// The section level's move notification is named after the cell, as it always has been.
const Ref<NSString> KBuildableTableViewCellMoveToSectionCellNotification =
    ns("KBuildableTableViewCellMoveToSectionCellNotification");
const Ref<NSString> KBuildableTableViewSectionCellTargetCellForMoveToProposedCellNotification =
    ns("KBuildableTableViewSectionCellTargetCellForMoveToProposedCellNotification");
const Ref<NSString> KBuildableTableViewSectionCellCanPerformActionWithSenderNotification =
    ns("KBuildableTableViewSectionCellCanPerformActionWithSenderNotification");
const Ref<NSString> KBuildableTableViewSectionCellPerformActionWithSenderNotification =
    ns("KBuildableTableViewSectionCellPerformActionWithSenderNotification");

K_DEFINE_CLASS(KBuildableTableViewSection)

Ref<KBuildableTableViewSection> KBuildableTableViewSection::section() {
    // init must run right after construction because it creates cells_ and replaces the in-class
    // heights of 0 with UITableViewAutomaticDimension; a section that skips it has no cell array.
    auto section = make<KBuildableTableViewSection>();
    section->init();
    return section;
}

void KBuildableTableViewSection::init() {
    headerHeight_ = UITableViewAutomaticDimension;
    footerHeight_ = UITableViewAutomaticDimension;
    cells_ = NSMutableArray::array();
}

CGFloat KBuildableTableViewSection::headerHeight() const {
    // An explicit height wins even when a view is set. For example, a stored automatic height and
    // a header view 44 points tall give 44; a stored 20 gives 20 whatever the view; automatic with
    // no view stays automatic, so the table decides.
    if (headerHeight_ != UITableViewAutomaticDimension) return headerHeight_;
    return headerView_ ? headerView_->bounds().size.height : UITableViewAutomaticDimension;
}

CGFloat KBuildableTableViewSection::footerHeight() const {
    // This uses the same fallback as headerHeight, reading the footer view's bounds instead.
    if (footerHeight_ != UITableViewAutomaticDimension) return footerHeight_;
    return footerView_ ? footerView_->bounds().size.height : UITableViewAutomaticDimension;
}

NSInteger KBuildableTableViewSection::indexInTable() const {
    auto controller = this->controller();
    // Without a controller there is no table index to give, so this raises instead of returning a
    // number.
    if (!controller) {
        KLogicException::exceptionWithReason(ns("Please add KBuildableTableViewSection to an "
                                                "KBuildableTableViewController before calling .tableIndex"),
                                             nullptr)
            .raise();
    }
    // The index is whatever the controller's indexOfSection reports for this object.
    return controller->indexOfSection(self<KBuildableTableViewSection>());
}

NSInteger KBuildableTableViewSection::cellCount() const {
    return NSInteger(cells_->count());
}

Ref<KBuildableTableViewCell> KBuildableTableViewSection::firstCell() const {
    // firstObject is nil on an empty array, so an empty section gives nil here and in lastCell.
    return as<KBuildableTableViewCell>(cells_->firstObject());
}

Ref<KBuildableTableViewCell> KBuildableTableViewSection::lastCell() const {
    return as<KBuildableTableViewCell>(cells_->lastObject());
}

Ref<KBuildableTableViewCell> KBuildableTableViewSection::cellAtIndex(NSInteger index) const {
    // objectAtIndex raises for an index at or past cellCount.
    return as<KBuildableTableViewCell>(cells_->objectAtIndex(NSUInteger(index)));
}

CGRect KBuildableTableViewSection::rectForHeader() const {
    auto controller = this->controller();
    // Both links are checked first, so indexInTable, which raises without a controller, is reached
    // only when a table view exists; a controller with no table view yields CGRectZero.
    auto table = controller ? controller->tableView() : nullptr;
    return table ? table->rectForHeaderInSection(indexInTable()) : CGRectZero;
}

CGRect KBuildableTableViewSection::rectForFooter() const {
    auto controller = this->controller();
    auto table = controller ? controller->tableView() : nullptr;
    return table ? table->rectForFooterInSection(indexInTable()) : CGRectZero;
}

NSInteger KBuildableTableViewSection::indexOfCell(const Ref<KBuildableTableViewCell>& cell) const {
    // The match is by pointer identity, not isEqual, so an equal but distinct cell model is not
    // found; Foundation's unsigned NSNotFound is mapped back to the signed NSNotFound.
    NSUInteger index = cells_->indexOfObjectIdenticalTo(cell);
    return index == NSUInteger(NSNotFound) ? NSNotFound : NSInteger(index);
}

void KBuildableTableViewSection::insertCellAtIndex(const Ref<KBuildableTableViewCell>& cell, NSInteger index) {
    // The cell's section link is set before the insert; index must lie from 0 to cellCount
    // inclusive, and the cell is not taken out of any other section's array.
    cell->setSection(self<KBuildableTableViewSection>());
    cells_->insertObjectAtIndex(cell, NSUInteger(index));
}

void KBuildableTableViewSection::addCell(const Ref<KBuildableTableViewCell>& cell) {
    // Appending means inserting at cellCount, the one index past the last cell.
    insertCellAtIndex(cell, cellCount());
}

void KBuildableTableViewSection::removeCell(const Ref<KBuildableTableViewCell>& cell) {
    // This removes every identical occurrence and does nothing when the cell is absent.
    cells_->removeObjectIdenticalTo(cell);
}

Ref<KBuildableTableViewCell> KBuildableTableViewSection::cellAfterInsertingAtIndex(NSInteger index) {
    // It creates a fresh cell model, links and inserts it, then returns it so the caller can
    // configure it in place.
    auto cell = KBuildableTableViewCell::cell();
    insertCellAtIndex(cell, index);
    return cell;
}

Ref<KBuildableTableViewCell> KBuildableTableViewSection::cellAfterAdding() {
    return cellAfterInsertingAtIndex(cellCount());
}

Ref<NSArray> KBuildableTableViewSection::cells() const {
    // The result is an immutable copy, so later inserts or removals do not change an array already
    // handed out.
    return NSArray::arrayWithArray(cells_);
}

namespace {
using Event = KBuildableTableViewEvent;
using Cell = Ref<KBuildableTableViewCell>;
}  // namespace

Id KBuildableTableViewSection::run(KBuildableTableViewEvent event, const Cell& cell,
                                   const KBuildableTableViewEventArguments& arguments) {
    // The dispatcher starts at the section level, skipping the cell level: the section's delegate
    // hears the event first, then its centre's observers, then the controller.
    return KBuildableTableViewRunEventAtSection(event, self<KBuildableTableViewSection>(), cell, arguments);
}

void KBuildableTableViewSection::cellWillDisplay(const Cell& cell) {
    run(Event::WillDisplay, cell);
}
void KBuildableTableViewSection::cellAccessoryButtonTapped(const Cell& cell) {
    run(Event::AccessoryButtonTapped, cell);
}
Cell KBuildableTableViewSection::cellWillSelect(const Cell& cell) {
    // as<> turns the Id answer back into a cell model; a chain broken by a missing controller
    // answers nil, and so does this.
    return as<KBuildableTableViewCell>(run(Event::WillSelect, cell));
}
Cell KBuildableTableViewSection::cellWillDeselect(const Cell& cell) {
    return as<KBuildableTableViewCell>(run(Event::WillDeselect, cell));
}
void KBuildableTableViewSection::cellDidSelect(const Cell& cell) {
    run(Event::DidSelect, cell);
}
void KBuildableTableViewSection::cellDidDeselect(const Cell& cell) {
    run(Event::DidDeselect, cell);
}
void KBuildableTableViewSection::cellWillBeginEditing(const Cell& cell) {
    run(Event::WillBeginEditing, cell);
}
void KBuildableTableViewSection::cellDidEndEditing(const Cell& cell) {
    run(Event::DidEndEditing, cell);
}
void KBuildableTableViewSection::cellCommitEditingStyle(const Cell& cell, int editingStyle) {
    // Only editingStyle is set; the other event arguments keep their defaults.
    run(Event::CommitEditingStyle, cell, {.editingStyle = editingStyle});
}
void KBuildableTableViewSection::cellMoveToCell(const Cell& cell, const Cell& destinationCell) {
    run(Event::MoveToCell, cell, {.otherCell = destinationCell});
}
Cell KBuildableTableViewSection::cellTargetCellForMoveToProposedCell(const Cell& cell, const Cell& proposedCell) {
    // The proposed cell travels up the chain as otherCell, and the cell model that comes back is
    // the target.
    return as<KBuildableTableViewCell>(run(Event::TargetCellForMoveToProposedCell, cell, {.otherCell = proposedCell}));
}
bool KBuildableTableViewSection::cellCanPerformActionWithSender(const Cell& cell, const SEL& action, const Id& sender) {
    // The answer arrives as an NSNumber, and KBuildableTableViewAnswerIsYes turns it into a bool;
    // a chain broken by a missing controller answers NO.
    return KBuildableTableViewAnswerIsYes(
        run(Event::CanPerformActionWithSender, cell, {.action = action, .sender = sender}));
}
bool KBuildableTableViewSection::cellPerformActionWithSender(const Cell& cell, const SEL& action, const Id& sender) {
    // This uses the same conversion as cellCanPerformActionWithSender, with the same action and
    // sender passed up the chain.
    return KBuildableTableViewAnswerIsYes(
        run(Event::PerformActionWithSender, cell, {.action = action, .sender = sender}));
}
