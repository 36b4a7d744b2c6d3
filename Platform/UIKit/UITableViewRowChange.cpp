// Following a change of rows or sections: where it takes the rows and sections that stood before it,
// the rows, selection, headers and footers on screen moved to their new places, new data, and the rows
// that come and go animated.

#include <algorithm>
#include <limits>
#include <map>

#include "Platform/CoreGraphics/CGGeometry.h"

#include "Platform/UIKit/UITableViewPrivate.h"

// Maps a row's key from before the change to after it, giving a negative section when the row goes
// away. For inserted rows, each inserted index at or below the row pushes it down one; the rows
// are sorted, so later ones compare with the already-shifted index. Example: inserting rows 1 and
// 3 takes old row 2 to 3, then to 4. For deleted rows, the row drops by the number deleted above
// it: deleting 1 and 3 takes old row 4 to 2.
UITableView::RowKey UITableView::RowChange::mapRow(RowKey k) const {
    switch (kind) {
        case InsertSections:
        case DeleteSections:
            return {mapSection(k.first), k.second};
        case InsertRows: {
            auto [begin, end] = rowsOfSection(k.first);
            for (auto it = begin; it != end; ++it) {
                if (it->second <= k.second) ++k.second;
            }
            return k;
        }
        case DeleteRows: {
            auto [begin, end] = rowsOfSection(k.first);
            NSInteger before = 0;
            for (auto it = begin; it != end; ++it) {
                if (it->second == k.second) return {-1, -1};
                if (it->second < k.second) ++before;
            }
            return {k.first, k.second - before};
        }
        // rows[0] is the moved row's old key and rows[1] its new one. Other rows close the gap
        // left at the old place, then open one at the new place: moving (0,1) to (0,3) takes old
        // row 2 to 1 and old row 4 to 4.
        case MoveRow: {
            RowKey from = rows[0], to = rows[1];
            if (k == from) return to;
            if (k.first == from.first && k.second > from.second) --k.second;
            if (k.first == to.first && k.second >= to.second) ++k.second;
            return k;
        }
    }
    return k;
}

// Needs the section indexes in ascending order. Example: inserting sections 0 and 2 takes old
// sections 0 and 1 to 1 and 3, and deleting section 1 takes old section 2 to 1.
NSInteger UITableView::RowChange::mapSection(NSInteger s) const {
    if (kind == InsertSections) {
        for (NSInteger index : sections) {
            if (index <= s) ++s;
        }
    } else if (kind == DeleteSections) {
        NSInteger before = 0;
        for (NSInteger index : sections) {
            if (index == s) return -1;
            if (index < s) ++before;
        }
        s -= before;
    }
    return s;
}

// The range of changed rows in one section, found by binary search, so rows must already be
// sorted.
std::pair<std::vector<UITableView::RowKey>::const_iterator, std::vector<UITableView::RowKey>::const_iterator>
UITableView::RowChange::rowsOfSection(NSInteger section) const {
    auto begin = std::lower_bound(rows.begin(), rows.end(), RowKey{section, std::numeric_limits<NSInteger>::min()});
    return {begin, std::upper_bound(begin, rows.end(), RowKey{section, NSIntegerMax})};
}

// Every row of an inserted section counts as inserted.
bool UITableView::RowChange::inserts(RowKey key) const {
    if (kind == InsertRows) return std::binary_search(rows.begin(), rows.end(), key);
    return kind == InsertSections && std::find(sections.begin(), sections.end(), key.first) != sections.end();
}

// Rebuilds visible_ in the order of the rows' new keys, and hands the cells of rows that went away
// to gone when it is given.
void UITableView::remapShown(const RowChange& change, std::vector<Ref<UITableViewCell>>* gone) {
    // Each row goes in at its new place among those moved before it (a move takes one row out of order).
    std::vector<Shown> moved;
    for (auto& [key, cell] : visible_) {
        RowKey to = change.mapRow(key);
        // A deleted section gives a negative section here, even though the row index itself is
        // kept.
        if (to.first >= 0) {
            auto at = std::upper_bound(moved.begin(), moved.end(), to,
                                       [](RowKey k, const Shown& shown) { return k < shown.first; });
            moved.emplace(at, to, cell);
        } else if (gone) {
            gone->push_back(cell);
        }
    }
    visible_ = std::move(moved);
}

void UITableView::applyUpdate(const RowChange& change, UITableViewRowAnimation animation) {
    bool animated = animation != UITableViewRowAnimationNone;
    // The on-screen cells move to their rows' new places; those of rows that went away leave.
    std::vector<Ref<UITableViewCell>> gone;
    remapShown(change, &gone);
    // Returns true only when a path was set and its row went away.
    auto remap = [&](Ref<NSIndexPath>& path) {
        if (!path) return false;
        RowKey to = change.mapRow({path->section(), path->row()});
        path = to.first < 0 ? nullptr : NSIndexPath::indexPathForRowInSection(to.second, to.first);
        return path == nullptr;
    };
    remap(selectedRow_);
    if (remap(swipeRow_)) swipeRowDeleted_ = true;
    remap(menuRow_);
    // Menu actions are dropped whenever no menu row is left.
    if (!menuRow_) menuActions_.clear();
    movingRow_ = nullptr;
    // Headers and footers of sections that went away leave with their rows.
    for (auto* shown : {&shownHeaders_, &shownFooters_}) {
        std::map<NSInteger, Ref<UIView>> kept;
        for (auto& [s, view] : *shown) {
            NSInteger to = change.mapSection(s);
            if (to < 0) {
                if (animated) {
                    animateOut(view, animation);
                } else {
                    view->removeFromSuperview();
                }
            } else {
                kept[to] = view;
            }
        }
        *shown = std::move(kept);
    }
    // The shown rows, selection, headers and footers are remapped before the new sections load, so
    // the layout below finds cells already at their new keys.
    loadSections();
    setContentOffset(clampedContentOffset(contentOffset()));
    // Lets the loop at the end tell which cells the layout newly put on screen.
    std::vector<UITableViewCell*> before;
    for (auto& [key, cell] : visible_) before.push_back(cell.get());
    CGRect visible = bounds();
    if (hasExtraVisible_) visible = CGRectUnion(visible, extraVisible_);
    layoutRows(visible, animation);
    layoutHeadersAndFooters(visible);
    layoutSectionIndex();
    // This runs after the layout, so recycle keeps any cell that the layout shows again.
    for (auto& cell : gone) {
        if (animated) {
            animateOut(cell, animation);
        } else {
            recycle(cell);
        }
    }
    // Cells that are still queued when the layout ends are hidden.
    hideQueuedCells();
    if (!animated) return;
    // Only cells of inserted rows that were not on screen before slide in. A cell that was already
    // shown for another row keeps its place.
    for (auto& [key, cell] : visible_) {
        if (change.inserts(key) && std::find(before.begin(), before.end(), cell.get()) == before.end())
            animateIn(cell, animation);
    }
}
