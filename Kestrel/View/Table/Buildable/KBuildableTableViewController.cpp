// The controller's model: its sections and their cell models, inserted and removed in the model and,
// with an animation of 0 or more, in the table view; and the lookups between models and places.

#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"

#include "Kestrel/Categories/UITableView+KUITableViewEnhancements.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSectionIndex.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSIndexSet.h"
#include "Platform/Foundation/NSNumber.h"

K_DEFINE_CLASS(KBuildableTableViewController)

namespace {
using Section = Ref<KBuildableTableViewSection>;
using Cell = Ref<KBuildableTableViewCell>;

// Converts each signed index to NSUInteger; the set keeps each index once and in ascending order,
// so duplicates collapse, e.g. {3, 1, 3} becomes {1, 3}.
Ref<NSIndexSet> indexSetOf(const std::vector<NSInteger>& indexes) {
    auto set = NSMutableIndexSet::indexSet();
    for (NSInteger index : indexes) set->addIndex(NSUInteger(index));
    return set;
}
}  // namespace

// Construction and init must both run; without init, sections_ is null and every model method
// dereferences it.
Ref<KBuildableTableViewController> KBuildableTableViewController::controller() {
    auto controller = make<KBuildableTableViewController>();
    controller->init();
    return controller;
}

// Every other method reads sections_, so it has to exist before the controller is used.
void KBuildableTableViewController::init() {
    sections_ = NSMutableArray::array();
    deleteRowAnimation_ = UITableViewRowAnimationNone;
}

// The same table view returns early, so it is not detached and reattached. The old table view (nil
// if it has already been freed) gives up both roles before the weak reference is replaced.
void KBuildableTableViewController::setTableView(const Ref<UITableView>& tableView) {
    auto current = this->tableView();
    if (tableView == current) return;
    if (current) setDelegateAndDataSource(current, nullptr);
    tableView_ = tableView;
    if (tableView) setDelegateAndDataSource(tableView, self());
}

// Made lazily and kept, so every later call returns the same object.
Ref<KBuildableTableViewSectionIndex> KBuildableTableViewController::sectionIndex() {
    if (!sectionIndex_) sectionIndex_ = KBuildableTableViewSectionIndex::sectionIndex();
    return sectionIndex_;
}

NSInteger KBuildableTableViewController::sectionCount() const {
    return NSInteger(sections_->count());
}

// A new array, so callers cannot change the model's order through it.
Ref<NSArray> KBuildableTableViewController::sections() const {
    return NSArray::arrayWithArray(sections_);
}

// ---------------------------------------------------------------------------------------------------
// Sections

void KBuildableTableViewController::insertSectionsAtIndexesWithAnimation(const Ref<NSArray>& sections,
                                                                         const Ref<NSArray>& indexes, int animation) {
    // The indexes in input order, handed to the table view once the model holds every section.
    std::vector<NSInteger> inserted;
    auto me = self<KBuildableTableViewController>();
    // The indexes array needs an entry for each section. Each insertion sees the array as left by
    // the earlier ones: inserting A at 0 and then B at 2 into [X, Y] gives [A, X, B, Y].
    for (NSUInteger i = 0; i < sections->count(); ++i) {
        auto section = as<KBuildableTableViewSection>(sections->objectAtIndex(i));
        NSInteger index = as<NSNumber>(indexes->objectAtIndex(i))->integerValue();
        // The section learns its controller before it enters the array.
        section->setController(me);
        sections_->insertObjectAtIndex(section, NSUInteger(index));
        inserted.push_back(index);
    }
    auto table = tableView();
    // With a negative animation or no table view, only the model changes.
    if (animation >= 0 && table) {
        table->insertSectionsWithRowAnimation(indexSetOf(inserted), static_cast<UITableViewRowAnimation>(animation));
    }
}

// All indexes are built before anything is inserted, so sectionCount() is the count before the
// call; with 3 sections and 2 new ones the indexes are 3 and 4.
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

// The no-animation style is not negative, so a present table view still inserts the section.
void KBuildableTableViewController::insertSectionAtIndex(const Section& section, NSInteger index) {
    insertSectionAtIndexWithAnimation(section, index, UITableViewRowAnimationNone);
}

void KBuildableTableViewController::addSectionWithAnimation(const Section& section, int animation) {
    addSectionsWithAnimation(NSArray::arrayWithObject(section), animation);
}

void KBuildableTableViewController::addSection(const Section& section) {
    addSectionWithAnimation(section, UITableViewRowAnimationNone);
}

// Indexes are read before any removal so they are the places the table view still has; removing
// sections 1 and 3 of five gives {1, 3}, not 1 and 2.
void KBuildableTableViewController::removeSectionsWithAnimation(const Ref<NSArray>& sections, int animation) {
    std::vector<NSInteger> removed;
    for (const Id& object : *sections) removed.push_back(indexOfSection(as<KBuildableTableViewSection>(object)));
    for (const Id& object : *sections) {
        auto section = as<KBuildableTableViewSection>(object);
        // Removal is by identity, so a different but equal section object stays.
        sections_->removeObjectIdenticalTo(section);
        // The section no longer names this controller once it has left the array.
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

// Passes a copy because removeSectionsWithAnimation removes entries from sections_ while walking
// the array it was given.
void KBuildableTableViewController::removeAllSectionsWithAnimation(int animation) {
    removeSectionsWithAnimation(NSArray::arrayWithArray(sections_), animation);
}

// The -1 animation keeps this a model-only change; the table view is not told.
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
    // Cells go in in order, so each row refers to its section as left by the earlier insertions;
    // the section of each path must already exist.
    for (NSUInteger i = 0; i < cells->count(); ++i) {
        auto path = as<NSIndexPath>(indexPaths->objectAtIndex(i));
        sectionAtIndex(path->section())
            ->insertCellAtIndex(as<KBuildableTableViewCell>(cells->objectAtIndex(i)), path->row());
    }
    auto table = tableView();
    if (animation >= 0 && table) {
        // The table view receives the same paths that the model used.
        table->insertRowsAtIndexPathsWithRowAnimation(indexPaths, static_cast<UITableViewRowAnimation>(animation));
    }
}

void KBuildableTableViewController::insertCellAtIndexPathWithAnimation(const Cell& cell,
                                                                       const Ref<NSIndexPath>& indexPath,
                                                                       int animation) {
    insertCellsAtIndexPathsWithAnimation(NSArray::arrayWithObject(cell), NSArray::arrayWithObject(indexPath),
                                         animation);
}

// The row is the section's current cell count, so the cell model is appended; the section index
// must exist.
void KBuildableTableViewController::addCellToSection(const Cell& cell, NSInteger section) {
    insertCellAtIndexPathWithAnimation(
        cell, NSIndexPath::indexPathForRowInSection(sectionAtIndex(section)->cellCount(), section),
        UITableViewRowAnimationNone);
}

void KBuildableTableViewController::removeCellsWithAnimation(const Ref<NSArray>& cells, int animation) {
    std::vector<Id> paths;
    // Paths are read before any cell model leaves its section, so they match the rows the table
    // view still shows.
    for (const Id& object : *cells) paths.push_back(as<KBuildableTableViewCell>(object)->indexPathInTable());
    for (const Id& object : *cells) {
        auto cell = as<KBuildableTableViewCell>(object);
        // Each cell model is removed from whatever section it names, which must be set.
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
    // Without a table view the answer is CGRectZero; otherwise the table view measures the section
    // at its indexInTable.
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

// No range check here; the index is cast to NSUInteger and goes straight to the array.
Section KBuildableTableViewController::sectionAtIndex(NSInteger index) const {
    return as<KBuildableTableViewSection>(sections_->objectAtIndex(NSUInteger(index)));
}

// Unchecked in both the section and the row; existingCellAtIndexPath is the checked form.
Cell KBuildableTableViewController::cellAtIndexPath(const Ref<NSIndexPath>& indexPath) const {
    return sectionAtIndex(indexPath->section())->cellAtIndex(indexPath->row());
}

// Checks the path, then the section range, then the row range, before reading; with two sections,
// the path (section 2, row 0) gives nil.
Cell KBuildableTableViewController::existingCellAtIndexPath(const Ref<NSIndexPath>& indexPath) const {
    if (!indexPath || indexPath->section() < 0 || indexPath->section() >= sectionCount()) return nullptr;
    auto section = sectionAtIndex(indexPath->section());
    if (indexPath->row() < 0 || indexPath->row() >= section->cellCount()) return nullptr;
    return section->cellAtIndex(indexPath->row());
}

void KBuildableTableViewController::scrollToCellAtScrollPositionAnimated(const Cell& cell,
                                                                         UITableViewScrollPosition position,
                                                                         bool animated) {
    // Does nothing when the table view is gone.
    if (auto table = tableView()) table->scrollToRowAtIndexPath(indexPathOfCell(cell), position, animated);
}

void KBuildableTableViewController::selectCellAnimatedScrollPosition(const Cell& cell, bool animated,
                                                                     UITableViewScrollPosition position) {
    if (auto table = tableView()) table->selectRowAtIndexPath(indexPathOfCell(cell), animated, position);
}

void KBuildableTableViewController::deselectCellAnimated(const Cell& cell, bool animated) {
    if (auto table = tableView()) table->deselectRowAtIndexPath(indexPathOfCell(cell), animated);
}

// Compared by identity, not by equality; the NSNotFound of the unsigned search is returned as the
// signed NSNotFound.
NSInteger KBuildableTableViewController::indexOfSection(const Section& section) const {
    NSUInteger index = sections_->indexOfObjectIdenticalTo(section);
    return index == NSUInteger(NSNotFound) ? NSNotFound : NSInteger(index);
}

// Nil for a null cell model, for one with no section, and for one whose section is not in this
// controller.
Ref<NSIndexPath> KBuildableTableViewController::indexPathOfCell(const Cell& cell) const {
    auto section = cell ? cell->section() : nullptr;
    if (!section || indexOfSection(section) == NSNotFound) return nullptr;
    // A cell model taken out of its section still names it, but has no row there.
    if (section->indexOfCell(cell) == NSNotFound) return nullptr;
    return cell->indexPathInTable();
}
