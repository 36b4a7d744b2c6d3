// Changes of rows and sections that the data source has made: each is described, followed on screen
// (UITableViewRowChange.cpp), and then the data source's new counts must agree with it.

#include <algorithm>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSIndexSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UITableViewPrivate.h"

// Raises an internal inconsistency exception when the data source's new sections disagree with
// what the change implies. An expected count of -1 skips that section, since an inserted section's
// row count cannot be predicted.
void UITableView::checkRowCounts(const std::vector<NSInteger>& expected) {
    if (expected.size() != sections_.size()) {
        NSException::exceptionWithName(
            NSInternalInconsistencyException,
            NSString::stringWithFormat(
                "Invalid update: the data source has %ld sections after the change, the table expected %ld",
                long(sections_.size()), long(expected.size())),
            nullptr)
            .raise();
    }
    for (size_t s = 0; s < expected.size(); ++s) {
        if (expected[s] >= 0 && expected[s] != sections_[s].rows) {
            NSException::exceptionWithName(
                NSInternalInconsistencyException,
                NSString::stringWithFormat(
                    "Invalid update: section %ld has %ld rows after the change, the table expected %ld",
                    long(s), sections_[s].rows, expected[s]),
                nullptr)
                .raise();
        }
    }
}

void UITableView::insertSectionsWithRowAnimation(const Ref<NSIndexSet>& indexes,
                                                 UITableViewRowAnimation animation) {
    // Ignored while a full reload is pending, or for a nil set.
    if (needsReload_ || !indexes) return;
    RowChange change{RowChange::InsertSections, {indexes->begin(), indexes->end()}, {}};
    // The vector is sized for the new section count, and each old section's count goes to its new
    // index. Example: 3 sections with section 1 inserted gives [r0, -1, r1, r2].
    std::vector<NSInteger> expected(sections_.size() + change.sections.size(), -1);
    for (size_t s = 0; s < sections_.size(); ++s) {
        NSInteger to = change.mapSection(NSInteger(s));
        // Keeps the write inside the vector.
        if (to < NSInteger(expected.size())) expected[size_t(to)] = sections_[s].rows;
    }
    // The screen follows the change first, and the counts are checked after it.
    applyUpdate(change, animation);
    checkRowCounts(expected);
}

void UITableView::deleteSectionsWithRowAnimation(const Ref<NSIndexSet>& indexes,
                                                 UITableViewRowAnimation animation) {
    if (needsReload_ || !indexes) return;
    // The surviving sections keep their old counts, in order.
    RowChange change{RowChange::DeleteSections, {indexes->begin(), indexes->end()}, {}};
    std::vector<NSInteger> expected;
    for (size_t s = 0; s < sections_.size(); ++s) {
        if (change.mapSection(NSInteger(s)) >= 0) expected.push_back(sections_[s].rows);
    }
    applyUpdate(change, animation);
    checkRowCounts(expected);
}

void UITableView::insertRowsAtIndexPathsWithRowAnimation(const Ref<NSArray>& indexPaths,
                                                         UITableViewRowAnimation animation) {
    if (!needsReload_ && indexPaths) changeRows(true, indexPaths, animation);
}

void UITableView::deleteRowsAtIndexPathsWithRowAnimation(const Ref<NSArray>& indexPaths,
                                                         UITableViewRowAnimation animation) {
    if (!needsReload_ && indexPaths) changeRows(false, indexPaths, animation);
}

void UITableView::changeRows(bool insert, const Ref<NSArray>& indexPaths, UITableViewRowAnimation animation) {
    RowChange change{insert ? RowChange::InsertRows : RowChange::DeleteRows, {}, {}};
    // Entries that are not index paths are skipped.
    for (const Id& object : *indexPaths) {
        if (auto path = as<NSIndexPath>(object)) change.rows.push_back({path->section(), path->row()});
    }
    // Sorting is needed by rowsOfSection's binary searches and by mapRow, whose shift relies on
    // ascending rows.
    std::sort(change.rows.begin(), change.rows.end());
    // A row deleted twice goes once; one inserted twice makes two.
    if (!insert) change.rows.erase(std::unique(change.rows.begin(), change.rows.end()), change.rows.end());
    // Each old section expects its count plus or minus the rows changed in it. Example: 5 rows
    // with (0,1) and (0,3) deleted gives 3. Changed rows in sections past the old count are not
    // counted here.
    std::vector<NSInteger> expected;
    for (size_t s = 0; s < sections_.size(); ++s) {
        auto [begin, end] = change.rowsOfSection(NSInteger(s));
        auto changed = NSInteger(end - begin);
        expected.push_back(sections_[s].rows + (insert ? changed : -changed));
    }
    applyUpdate(change, animation);
    checkRowCounts(expected);
}
