/*
 * Handles the table's editing interactions: whole-table editing, one swiped row with its delete
 * button, editing-control and accessory taps, commits to the data source, and row moves. State is
 * shared in swipeRow_, movingRow_, moveTarget_, swipeRowDeleted_ and selectedRow_. After each
 * change, affected cells are reconfigured through configureCell and laid out at once. A move goes
 * beginMovingRowAtIndexPath, then moveRowToProposedIndexPath, then endMovingRow, which tells the
 * data source and updates the table's own row geometry.
 */
#include <algorithm>

#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UITableViewPrivate.h"

// ---------------------------------------------------------------------------------------------------
// Editing

void UITableView::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    // The swipe ends and any move is dropped before the flag flips, so configureCell sees the new
    // mode with no swiped row.
    endSwipeEditing();
    movingRow_ = nullptr;
    moveTarget_ = nullptr;
    editing_ = editing;
    for (auto& [key, cell] : visible_) {
        if (cell->showingDeleteConfirmation()) cell->setShowingDeleteConfirmation(false, nullptr);
        // Visible keys are (section, row) pairs, hence the swapped arguments.
        configureCell(cell, NSIndexPath::indexPathForRowInSection(key.second, key.first), me(), dataSource(),
                      delegate());
        cell->layoutIfNeeded();
    }
}

bool UITableView::beginSwipeEditingRowAtIndexPath(const Ref<NSIndexPath>& indexPath) {
    if (editing_ || !rowExists(indexPath)) return false;
    // Any earlier swiped row is ended first, even when this one is then refused for lacking
    // editing permission or the Delete style.
    endSwipeEditing();
    auto source = dataSource();
    auto delegate = this->delegate();
    auto table = me();
    if (!source || !source->tableViewCanEditRowAtIndexPath(table, indexPath)) return false;
    UITableViewCellEditingStyle style =
        delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(table, indexPath)
                 : UITableViewCellEditingStyleDelete;
    if (style != UITableViewCellEditingStyleDelete) return false;
    // Set before the delegate call so the delegate sees the swipe under way. If the delegate ended
    // or replaced it (compared by pointer), the swipe counts as not begun.
    swipeRow_ = indexPath;
    if (delegate) delegate->tableViewWillBeginEditingRowAtIndexPath(table, indexPath);
    if (swipeRow_ != indexPath) return false;
    if (auto cell = cellForRowAtIndexPath(indexPath)) {
        configureCell(cell, indexPath, table, source, delegate);
        cell->layoutIfNeeded();
    }
    return true;
}

void UITableView::endSwipeEditing() {
    if (!swipeRow_) return;
    auto row = swipeRow_;
    // Cleared before the cell and delegate are told, so a nested call finds no swiped row and
    // returns at once.
    swipeRow_ = nullptr;
    if (auto cell = cellForRowAtIndexPath(row)) {
        cell->setShowingDeleteConfirmation(false, nullptr);
        cell->layoutIfNeeded();
    }
    if (auto delegate = this->delegate()) delegate->tableViewDidEndEditingRowAtIndexPath(me(), row);
}

void UITableView::editingControlTappedInCell(const Ref<UITableViewCell>& cell) {
    auto indexPath = indexPathForCell(cell);
    if (!indexPath || !editing_) return;
    // Only one delete button shows at a time.
    for (auto& [key, shown] : visible_) {
        if (shown != cell && shown->showingDeleteConfirmation())
            shown->setShowingDeleteConfirmation(false, nullptr);
    }
    auto delegate = this->delegate();
    cell->setShowingDeleteConfirmation(
        true, delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(me(), indexPath)
                       : ns("Delete"));
    cell->layoutIfNeeded();
}

void UITableView::commitEditingOfCell(const Ref<UITableViewCell>& cell, UITableViewCellEditingStyle style) {
    auto indexPath = indexPathForCell(cell);
    auto source = dataSource();
    if (!indexPath || !source) return;
    // Taken before the commit, which may change the rows.
    bool swiped = swipeRow_ && swipeRow_->isEqual(indexPath);
    if (cell->showingDeleteConfirmation()) cell->setShowingDeleteConfirmation(false, nullptr);
    swipeRowDeleted_ = false;
    // A strong reference keeps the table alive while the data source commits.
    auto keep = me();
    source->tableViewCommitEditingStyleForRowAtIndexPath(keep, style, indexPath);
    // The swiped row's editing ends, unless the commit deleted the row.
    if (swiped && !swipeRowDeleted_) endSwipeEditing();
    swipeRowDeleted_ = false;
}

void UITableView::accessoryButtonTappedInCell(const Ref<UITableViewCell>& cell) {
    auto indexPath = indexPathForCell(cell);
    auto delegate = this->delegate();
    if (indexPath && delegate) delegate->tableViewAccessoryButtonTappedForRowWithIndexPath(me(), indexPath);
}

bool UITableView::beginMovingRowAtIndexPath(const Ref<NSIndexPath>& indexPath) {
    auto source = dataSource();
    if (!editing_ || !source || !rowExists(indexPath)) return false;
    if (!source->tableViewCanMoveRowAtIndexPath(me(), indexPath)) return false;
    movingRow_ = indexPath;
    moveTarget_ = indexPath;
    return true;
}

Ref<NSIndexPath> UITableView::moveRowToProposedIndexPath(const Ref<NSIndexPath>& proposed) {
    if (!movingRow_ || !proposed || sections_.empty()) return nullptr;
    // A place among the rows as they stand without the moving one: up to the end of any section.
    auto clamp = [&](const Ref<NSIndexPath>& path) {
        // With rows [3, 2] while moving (0, 1), a proposal of (5, 9) becomes (1, 2), the end of
        // section 1, and (0, 7) becomes (0, 2).
        NSInteger s = std::clamp<NSInteger>(path->section(), 0, NSInteger(sections_.size()) - 1);
        NSInteger last = sections_[size_t(s)].rows - (s == movingRow_->section() ? 1 : 0);
        NSInteger r = std::clamp<NSInteger>(path->row(), 0, std::max<NSInteger>(0, last));
        return NSIndexPath::indexPathForRowInSection(r, s);
    };
    auto place = clamp(proposed);
    auto delegate = this->delegate();
    Ref<NSIndexPath> target =
        delegate ? delegate->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
                       me(), movingRow_, place)
                 : place;
    // The delegate's answer is clamped the same way; a null answer falls back to the clamped
    // proposal.
    moveTarget_ = target ? clamp(target) : place;
    return moveTarget_;
}

void UITableView::endMovingRow() {
    // Move state is cleared first so every outcome ends the move. A row that stays where it was
    // never reaches the data source.
    auto from = movingRow_, to = moveTarget_;
    movingRow_ = nullptr;
    moveTarget_ = nullptr;
    auto source = dataSource();
    if (!from || !to || from->isEqual(to) || !source) return;
    source->tableViewMoveRowAtIndexPathToIndexPath(me(), from, to);
    // The table moves the row itself; the data source has moved its own.
    NSInteger fs = from->section(), fr = from->row(), ts = to->section(), tr = to->row();
    if (fs >= NSInteger(sections_.size()) || ts >= NSInteger(sections_.size())) return;
    auto heights = [](const Section& section) {
        std::vector<CGFloat> h;
        // rowTops holds rows + 1 offsets, so [20, 64, 108, 152] gives heights [44, 44, 44].
        // rebuild restarts the offsets from the header height.
        for (size_t r = 0; r + 1 < section.rowTops.size(); ++r)
            h.push_back(section.rowTops[r + 1] - section.rowTops[r]);
        return h;
    };
    auto rebuild = [](Section& section, const std::vector<CGFloat>& h) {
        section.rows = NSInteger(h.size());
        section.rowTops.assign(h.size() + 1, section.headerHeight);
        for (size_t r = 0; r < h.size(); ++r) section.rowTops[r + 1] = section.rowTops[r] + h[r];
    };
    auto source_heights = heights(sections_[size_t(fs)]);
    if (fr >= NSInteger(source_heights.size())) return;
    CGFloat height = source_heights[size_t(fr)];
    source_heights.erase(source_heights.begin() + fr);
    // Moving row 0 to 2 in a three-row section erases it, leaving two heights, and reinserts it at
    // min(2, 2), the end.
    if (fs == ts) {
        source_heights.insert(
            source_heights.begin() + std::min<NSInteger>(tr, NSInteger(source_heights.size())), height);
        rebuild(sections_[size_t(fs)], source_heights);
    } else {
        rebuild(sections_[size_t(fs)], source_heights);
        auto target_heights = heights(sections_[size_t(ts)]);
        target_heights.insert(
            target_heights.begin() + std::min<NSInteger>(tr, NSInteger(target_heights.size())), height);
        rebuild(sections_[size_t(ts)], target_heights);
    }
    placeSections();
    // A data source that did not follow the move is asked again for everything, so that the table never
    // asks it for a row it does not have.
    auto table = me();
    bool agrees = source->numberOfSectionsInTableView(table) == NSInteger(sections_.size()) &&
                  source->tableViewNumberOfRowsInSection(table, fs) == sections_[size_t(fs)].rows &&
                  source->tableViewNumberOfRowsInSection(table, ts) == sections_[size_t(ts)].rows;
    if (!agrees) {
        reloadData();
        return;
    }
    RowChange move{RowChange::MoveRow, {}, {{fs, fr}, {ts, tr}}};
    // Shown cells and the selection are remapped by the same move so they stay on their rows
    // before the relayout.
    remapShown(move, nullptr);
    if (selectedRow_) {
        RowKey k = move.mapRow({selectedRow_->section(), selectedRow_->row()});
        selectedRow_ = NSIndexPath::indexPathForRowInSection(k.second, k.first);
    }
    layoutRows(bounds(), UITableViewRowAnimationAutomatic);
    layoutHeadersAndFooters(bounds());
}
