#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"

#include "Kestrel/Categories/UITableView+KUITableViewEnhancements.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewEventChain.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSectionIndex.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSIndexSet.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

const Ref<NSString> KBuildableTableViewControllerSectionCellWillDisplayNotification =
    ns("KBuildableTableViewControllerSectionCellWillDisplayNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellAccessoryButtonTappedNotification =
    ns("KBuildableTableViewControllerSectionCellAccessoryButtonTappedNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellWillSelectNotification =
    ns("KBuildableTableViewControllerSectionCellWillSelectNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellWillDeselectNotification =
    ns("KBuildableTableViewControllerSectionCellWillDeselectNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellDidSelectNotification =
    ns("KBuildableTableViewControllerSectionCellDidSelectNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellDidDeselectNotification =
    ns("KBuildableTableViewControllerSectionCellDidDeselectNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellWillBeginEditingNotification =
    ns("KBuildableTableViewControllerSectionCellWillBeginEditingNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellDidEndEditingNotification =
    ns("KBuildableTableViewControllerSectionCellDidEndEditingNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellCommitEditingStyleNotification =
    ns("KBuildableTableViewControllerSectionCellCommitEditingStyleNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellMoveToCellNotification =
    ns("KBuildableTableViewControllerSectionCellMoveToCellNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellTargetCellForMoveToProposedCellNotification =
    ns("KBuildableTableViewControllerSectionCellTargetCellForMoveToProposedCellNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellCanPerformActionWithSenderNotification =
    ns("KBuildableTableViewControllerSectionCellCanPerformActionWithSenderNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellPerformActionWithSenderNotification =
    ns("KBuildableTableViewControllerSectionCellPerformActionWithSenderNotification");

K_DEFINE_CLASS(KBuildableTableViewController)

namespace {
using Section = Ref<KBuildableTableViewSection>;
using Cell = Ref<KBuildableTableViewCell>;
using Event = KBuildableTableViewEvent;

Ref<NSIndexSet> indexSetOf(const std::vector<NSInteger>& indexes) {
    auto set = NSMutableIndexSet::indexSet();
    for (NSInteger index : indexes) set->addIndex(NSUInteger(index));
    return set;
}
}  // namespace

Ref<KBuildableTableViewController> KBuildableTableViewController::controller() {
    auto controller = make<KBuildableTableViewController>();
    controller->init();
    return controller;
}

void KBuildableTableViewController::init() {
    sections_ = NSMutableArray::array();
    deleteRowAnimation_ = UITableViewRowAnimationNone;
}

void KBuildableTableViewController::setTableView(const Ref<UITableView>& tableView) {
    auto current = this->tableView();
    if (tableView == current) return;
    if (current) setDelegateAndDataSource(current, nullptr);
    tableView_ = tableView;
    if (tableView) setDelegateAndDataSource(tableView, self());
}

Ref<KBuildableTableViewSectionIndex> KBuildableTableViewController::sectionIndex() {
    if (!sectionIndex_) sectionIndex_ = KBuildableTableViewSectionIndex::sectionIndex();
    return sectionIndex_;
}

NSInteger KBuildableTableViewController::sectionCount() const {
    return NSInteger(sections_->count());
}

Ref<NSArray> KBuildableTableViewController::sections() const {
    return NSArray::arrayWithArray(sections_);
}

// ---------------------------------------------------------------------------------------------------
// Sections

void KBuildableTableViewController::insertSectionsAtIndexesWithAnimation(const Ref<NSArray>& sections,
                                                                         const Ref<NSArray>& indexes, int animation) {
    std::vector<NSInteger> inserted;
    auto me = self<KBuildableTableViewController>();
    for (NSUInteger i = 0; i < sections->count(); ++i) {
        auto section = as<KBuildableTableViewSection>(sections->objectAtIndex(i));
        NSInteger index = as<NSNumber>(indexes->objectAtIndex(i))->integerValue();
        section->setController(me);
        sections_->insertObjectAtIndex(section, NSUInteger(index));
        inserted.push_back(index);
    }
    auto table = tableView();
    if (animation >= 0 && table) {
        table->insertSectionsWithRowAnimation(indexSetOf(inserted), static_cast<UITableViewRowAnimation>(animation));
    }
}

void KBuildableTableViewController::addSectionsWithAnimation(const Ref<NSArray>& sections, int animation) {
    std::vector<Id> indexes;
    for (NSUInteger i = 0; i < sections->count(); ++i)
        indexes.push_back(NSNumber::numberWithInteger(sectionCount() + NSInteger(i)));
    insertSectionsAtIndexesWithAnimation(sections, NSArray::arrayWithVector(std::move(indexes)), animation);
}

void KBuildableTableViewController::insertSectionAtIndexWithAnimation(const Section& section, NSInteger index,
                                                                      int animation) {
    insertSectionsAtIndexesWithAnimation(NSArray::arrayWithObject(section),
                                         NSArray::arrayWithObject(NSNumber::numberWithInteger(index)), animation);
}

void KBuildableTableViewController::insertSectionAtIndex(const Section& section, NSInteger index) {
    insertSectionAtIndexWithAnimation(section, index, UITableViewRowAnimationNone);
}

void KBuildableTableViewController::addSectionWithAnimation(const Section& section, int animation) {
    addSectionsWithAnimation(NSArray::arrayWithObject(section), animation);
}

void KBuildableTableViewController::addSection(const Section& section) {
    addSectionWithAnimation(section, UITableViewRowAnimationNone);
}

void KBuildableTableViewController::removeSectionsWithAnimation(const Ref<NSArray>& sections, int animation) {
    std::vector<NSInteger> removed;
    for (const Id& object : *sections) removed.push_back(indexOfSection(as<KBuildableTableViewSection>(object)));
    for (const Id& object : *sections) {
        auto section = as<KBuildableTableViewSection>(object);
        sections_->removeObjectIdenticalTo(section);
        section->setController(nullptr);
    }
    auto table = tableView();
    if (animation >= 0 && table) {
        table->deleteSectionsWithRowAnimation(indexSetOf(removed), static_cast<UITableViewRowAnimation>(animation));
    }
}

void KBuildableTableViewController::removeSectionWithAnimation(const Section& section, int animation) {
    removeSectionsWithAnimation(NSArray::arrayWithObject(section), animation);
}

void KBuildableTableViewController::removeAllSectionsWithAnimation(int animation) {
    removeSectionsWithAnimation(NSArray::arrayWithArray(sections_), animation);
}

Section KBuildableTableViewController::sectionAfterInsertingAtIndex(NSInteger index) {
    auto section = KBuildableTableViewSection::section();
    insertSectionAtIndexWithAnimation(section, index, -1);
    return section;
}

Section KBuildableTableViewController::sectionAfterAdding() {
    return sectionAfterInsertingAtIndex(sectionCount());
}

// ---------------------------------------------------------------------------------------------------
// Cells

void KBuildableTableViewController::insertCellsAtIndexPathsWithAnimation(const Ref<NSArray>& cells,
                                                                         const Ref<NSArray>& indexPaths,
                                                                         int animation) {
    for (NSUInteger i = 0; i < cells->count(); ++i) {
        auto path = as<NSIndexPath>(indexPaths->objectAtIndex(i));
        sectionAtIndex(path->section())
            ->insertCellAtIndex(as<KBuildableTableViewCell>(cells->objectAtIndex(i)), path->row());
    }
    auto table = tableView();
    if (animation >= 0 && table) {
        table->insertRowsAtIndexPathsWithRowAnimation(indexPaths, static_cast<UITableViewRowAnimation>(animation));
    }
}

void KBuildableTableViewController::insertCellAtIndexPathWithAnimation(const Cell& cell,
                                                                       const Ref<NSIndexPath>& indexPath,
                                                                       int animation) {
    insertCellsAtIndexPathsWithAnimation(NSArray::arrayWithObject(cell), NSArray::arrayWithObject(indexPath),
                                         animation);
}

void KBuildableTableViewController::addCellToSection(const Cell& cell, NSInteger section) {
    insertCellAtIndexPathWithAnimation(
        cell, NSIndexPath::indexPathForRowInSection(sectionAtIndex(section)->cellCount(), section),
        UITableViewRowAnimationNone);
}

void KBuildableTableViewController::removeCellsWithAnimation(const Ref<NSArray>& cells, int animation) {
    std::vector<Id> paths;
    for (const Id& object : *cells) paths.push_back(as<KBuildableTableViewCell>(object)->indexPathInTable());
    for (const Id& object : *cells) {
        auto cell = as<KBuildableTableViewCell>(object);
        cell->section()->removeCell(cell);
    }
    auto table = tableView();
    if (animation >= 0 && table) {
        table->deleteRowsAtIndexPathsWithRowAnimation(NSArray::arrayWithVector(std::move(paths)),
                                                      static_cast<UITableViewRowAnimation>(animation));
    }
}

void KBuildableTableViewController::removeCellWithAnimation(const Cell& cell, int animation) {
    removeCellsWithAnimation(NSArray::arrayWithObject(cell), animation);
}

void KBuildableTableViewController::removeAllCellsInSectionWithAnimation(const Section& section, int animation) {
    removeCellsWithAnimation(section->cells(), animation);
}

// ---------------------------------------------------------------------------------------------------
// Lookups

CGRect KBuildableTableViewController::rectForSection(const Section& section) const {
    auto table = tableView();
    return table ? table->rectForSection(section->indexInTable()) : CGRectZero;
}

CGRect KBuildableTableViewController::rectForCell(const Cell& cell) const {
    auto table = tableView();
    return table ? table->rectForRowAtIndexPath(cell->indexPathInTable()) : CGRectZero;
}

Section KBuildableTableViewController::firstSection() const {
    return as<KBuildableTableViewSection>(sections_->firstObject());
}

Section KBuildableTableViewController::lastSection() const {
    return as<KBuildableTableViewSection>(sections_->lastObject());
}

Section KBuildableTableViewController::sectionAtIndex(NSInteger index) const {
    return as<KBuildableTableViewSection>(sections_->objectAtIndex(NSUInteger(index)));
}

Cell KBuildableTableViewController::cellAtIndexPath(const Ref<NSIndexPath>& indexPath) const {
    return sectionAtIndex(indexPath->section())->cellAtIndex(indexPath->row());
}

Cell KBuildableTableViewController::existingCellAtIndexPath(const Ref<NSIndexPath>& indexPath) const {
    if (!indexPath || indexPath->section() < 0 || indexPath->section() >= sectionCount()) return nullptr;
    auto section = sectionAtIndex(indexPath->section());
    if (indexPath->row() < 0 || indexPath->row() >= section->cellCount()) return nullptr;
    return section->cellAtIndex(indexPath->row());
}

void KBuildableTableViewController::scrollToCellAtScrollPositionAnimated(const Cell& cell,
                                                                         UITableViewScrollPosition position,
                                                                         bool animated) {
    if (auto table = tableView()) table->scrollToRowAtIndexPath(indexPathOfCell(cell), position, animated);
}

void KBuildableTableViewController::selectCellAnimatedScrollPosition(const Cell& cell, bool animated,
                                                                     UITableViewScrollPosition position) {
    if (auto table = tableView()) table->selectRowAtIndexPath(indexPathOfCell(cell), animated, position);
}

void KBuildableTableViewController::deselectCellAnimated(const Cell& cell, bool animated) {
    if (auto table = tableView()) table->deselectRowAtIndexPath(indexPathOfCell(cell), animated);
}

NSInteger KBuildableTableViewController::indexOfSection(const Section& section) const {
    NSUInteger index = sections_->indexOfObjectIdenticalTo(section);
    return index == NSUInteger(NSNotFound) ? NSNotFound : NSInteger(index);
}

Ref<NSIndexPath> KBuildableTableViewController::indexPathOfCell(const Cell& cell) const {
    auto section = cell ? cell->section() : nullptr;
    if (!section || indexOfSection(section) == NSNotFound) return nullptr;
    // A cell model taken out of its section still names it, but has no row there.
    if (section->indexOfCell(cell) == NSNotFound) return nullptr;
    return cell->indexPathInTable();
}

// ---------------------------------------------------------------------------------------------------
// The controller's level of the events

Id KBuildableTableViewController::run(KBuildableTableViewEvent event, const Section& section, const Cell& cell,
                                      const KBuildableTableViewEventArguments& arguments) {
    return KBuildableTableViewRunEventAtController(event, self<KBuildableTableViewController>(), section, cell,
                                                   arguments);
}

void KBuildableTableViewController::sectionCellWillDisplay(const Section& section, const Cell& cell) {
    run(Event::WillDisplay, section, cell);
}
void KBuildableTableViewController::sectionCellAccessoryButtonTapped(const Section& section, const Cell& cell) {
    run(Event::AccessoryButtonTapped, section, cell);
}
Cell KBuildableTableViewController::sectionCellWillSelect(const Section& section, const Cell& cell) {
    return as<KBuildableTableViewCell>(run(Event::WillSelect, section, cell));
}
Cell KBuildableTableViewController::sectionCellWillDeselect(const Section& section, const Cell& cell) {
    return as<KBuildableTableViewCell>(run(Event::WillDeselect, section, cell));
}
void KBuildableTableViewController::sectionCellDidSelect(const Section& section, const Cell& cell) {
    run(Event::DidSelect, section, cell);
}
void KBuildableTableViewController::sectionCellDidDeselect(const Section& section, const Cell& cell) {
    run(Event::DidDeselect, section, cell);
}
void KBuildableTableViewController::sectionCellWillBeginEditing(const Section& section, const Cell& cell) {
    run(Event::WillBeginEditing, section, cell);
}
void KBuildableTableViewController::sectionCellDidEndEditing(const Section& section, const Cell& cell) {
    run(Event::DidEndEditing, section, cell);
}
void KBuildableTableViewController::sectionCellCommitEditingStyle(const Section& section, const Cell& cell,
                                                                  int editingStyle) {
    run(Event::CommitEditingStyle, section, cell, {.editingStyle = editingStyle});
}
void KBuildableTableViewController::sectionCellMoveToCell(const Section& section, const Cell& cell,
                                                          const Cell& destinationCell) {
    run(Event::MoveToCell, section, cell, {.otherCell = destinationCell});
}
Cell KBuildableTableViewController::sectionCellTargetCellForMoveToProposedCell(const Section& section, const Cell& cell,
                                                                               const Cell& proposedCell) {
    return as<KBuildableTableViewCell>(
        run(Event::TargetCellForMoveToProposedCell, section, cell, {.otherCell = proposedCell}));
}
bool KBuildableTableViewController::sectionCellCanPerformActionWithSender(const Section& section, const Cell& cell,
                                                                          const SEL& action, const Id& sender) {
    return KBuildableTableViewAnswerIsYes(
        run(Event::CanPerformActionWithSender, section, cell, {.action = action, .sender = sender}));
}
bool KBuildableTableViewController::sectionCellPerformActionWithSender(const Section& section, const Cell& cell,
                                                                       const SEL& action, const Id& sender) {
    return KBuildableTableViewAnswerIsYes(
        run(Event::PerformActionWithSender, section, cell, {.action = action, .sender = sender}));
}

// ---------------------------------------------------------------------------------------------------
// The table view's questions

NSInteger KBuildableTableViewController::numberOfSectionsInTableView(const Ref<UITableView>&) {
    return sectionCount();
}

Ref<NSArray> KBuildableTableViewController::sectionIndexTitlesForTableView(const Ref<UITableView>&) {
    return sectionIndex_ ? sectionIndex_->titles() : nullptr;
}

NSInteger KBuildableTableViewController::tableViewSectionForSectionIndexTitleAtIndex(const Ref<UITableView>&,
                                                                                     const Ref<NSString>& title,
                                                                                     NSInteger index) {
    return sectionIndex()->sectionForTitleAtIndex(title, index);
}

CGFloat KBuildableTableViewController::tableViewHeightForHeaderInSection(const Ref<UITableView>&, NSInteger section) {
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
    return sectionAtIndex(section)->cellCount();
}

std::optional<CGFloat> KBuildableTableViewController::tableViewHeightForRowAtIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& indexPath) {
    return cellAtIndexPath(indexPath)->height();
}

UITableViewCellEditingStyle KBuildableTableViewController::tableViewEditingStyleForRowAtIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& indexPath) {
    return static_cast<UITableViewCellEditingStyle>(cellAtIndexPath(indexPath)->editingStyle());
}

Ref<NSString> KBuildableTableViewController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& indexPath) {
    return cellAtIndexPath(indexPath)->deleteConfirmationButtonTitle();
}

bool KBuildableTableViewController::tableViewShouldIndentWhileEditingRowAtIndexPath(const Ref<UITableView>&,
                                                                                    const Ref<NSIndexPath>& indexPath) {
    return cellAtIndexPath(indexPath)->cellView()->shouldIndentWhileEditing();
}

NSInteger KBuildableTableViewController::tableViewIndentationLevelForRowAtIndexPath(const Ref<UITableView>&,
                                                                                    const Ref<NSIndexPath>& indexPath) {
    return cellAtIndexPath(indexPath)->indentationLevel();
}

Ref<UITableViewCell> KBuildableTableViewController::tableViewCellForRowAtIndexPath(const Ref<UITableView>&,
                                                                                   const Ref<NSIndexPath>& indexPath) {
    return cellAtIndexPath(indexPath)->cellView();
}

void KBuildableTableViewController::tableViewWillDisplayCellForRowAtIndexPath(const Ref<UITableView>&,
                                                                              const Ref<UITableViewCell>&,
                                                                              const Ref<NSIndexPath>& indexPath) {
    cellAtIndexPath(indexPath)->willDisplay();
}

void KBuildableTableViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& indexPath) {
    cellAtIndexPath(indexPath)->accessoryButtonTapped();
}

Ref<NSIndexPath> KBuildableTableViewController::tableViewWillSelectRowAtIndexPath(const Ref<UITableView>&,
                                                                                  const Ref<NSIndexPath>& indexPath) {
    return indexPathOfCell(cellAtIndexPath(indexPath)->willSelect());
}

Ref<NSIndexPath> KBuildableTableViewController::tableViewWillDeselectRowAtIndexPath(const Ref<UITableView>&,
                                                                                    const Ref<NSIndexPath>& indexPath) {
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
    if (editingStyle == UITableViewCellEditingStyleInsert) {
        NSLog("/%@/%s: UITableViewCellEditingStyleInsert is not supported yet", className(),
              "tableView:commitEditingStyle:forRowAtIndexPath:");
        return;
    }
    if (editingStyle == UITableViewCellEditingStyleDelete) {
        cell->section()->removeCell(cell);
        tableView->deleteRowsAtIndexPathsWithRowAnimation(NSArray::arrayWithObject(indexPath),
                                                          static_cast<UITableViewRowAnimation>(deleteRowAnimation_));
    }
    cell->commitEditingStyle(editingStyle);
}

void KBuildableTableViewController::tableViewMoveRowAtIndexPathToIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& sourceIndexPath, const Ref<NSIndexPath>& destinationIndexPath) {
    cellAtIndexPath(sourceIndexPath)->moveToCell(existingCellAtIndexPath(destinationIndexPath));
}

Ref<NSIndexPath> KBuildableTableViewController::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>& sourceIndexPath,
    const Ref<NSIndexPath>& proposedDestinationIndexPath) {
    auto target = cellAtIndexPath(sourceIndexPath)
                      ->targetCellForMoveToProposedCell(existingCellAtIndexPath(proposedDestinationIndexPath));
    auto path = indexPathOfCell(target);
    return path ? path : proposedDestinationIndexPath;
}

bool KBuildableTableViewController::tableViewShouldShowMenuForRowAtIndexPath(const Ref<UITableView>&,
                                                                             const Ref<NSIndexPath>& indexPath) {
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
