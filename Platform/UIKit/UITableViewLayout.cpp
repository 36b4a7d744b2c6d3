// Laying out the rows on screen: the rows that meet the visible rectangle get cells from the data
// source, which takes them back from the reuse queues; the cells of rows that left go back to them.

#include <algorithm>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UITableView.h"

namespace {
// More than a screenful of rows.
constexpr size_t kMaximumSparePaths = 64;
}  // namespace

namespace {
// std::upper_bound over the n ascending values that value(i) gives, without a branch to mispredict on
// every step: the number of values that y is not below.
template <class Value>
size_t upperBound(size_t n, CGFloat y, const Value& value) {
    if (n == 0) return 0;
    size_t base = 0;
    while (n > 1) {
        size_t half = n / 2;
        base = y < value(base + half) ? base : base + half;
        n -= half;
    }
    return base + (y < value(base) ? 0 : 1);
}

// The same answer, first trying where y would fall if the n values rose evenly from value(0) to
// value(n - 1) (rows of one height): one look when they do, the search above when they do not.
template <class Value>
size_t upperBoundFromGuess(size_t n, CGFloat y, const Value& value) {
    if (n > 1) {
        CGFloat low = value(0), high = value(n - 1);
        if (low <= y && y < high) {
            auto guess = size_t(CGFloat(n - 1) * ((y - low) / (high - low))) + 1;
            if (guess < n && value(guess - 1) <= y && y < value(guess)) return guess;
        }
    }
    return upperBound(n, y, value);
}
}  // namespace

// Beside the layout of the rows, which asks for one rectangle per row.
CGRect UITableView::rowRect(NSInteger s, NSInteger r, CGFloat width) const {
    const Section& section = sections_[size_t(s)];
    return CGRectMake(0, section.top + section.rowTops[size_t(r)], width,
                      section.rowTops[size_t(r) + 1] - section.rowTops[size_t(r)]);
}

Ref<UITableViewCell> UITableView::shownCell(RowKey key) const {
    auto it = std::lower_bound(visible_.begin(), visible_.end(), key,
                               [](const Shown& shown, RowKey k) { return shown.first < k; });
    return it != visible_.end() && it->first == key ? it->second : nullptr;
}

bool UITableView::isShown(const Ref<UITableViewCell>& cell) const {
    return std::any_of(visible_.begin(), visible_.end(),
                       [&](const Shown& shown) { return shown.second == cell; });
}

void UITableView::layoutRows(CGRect visible, UITableViewRowAnimation animation) {
    CGFloat minY = CGRectGetMinY(visible), maxY = CGRectGetMaxY(visible);
    // The rows on screen run in order from the first to the last that meet the rectangle.
    RowKey first{0, 0}, last{-1, -1};
    size_t after = upperBoundFromGuess(sections_.size(), minY, [&](size_t i) { return sections_[i].top; });
    auto section = sections_.begin() + std::ptrdiff_t(after);
    if (section != sections_.begin()) --section;
    for (bool searchRow = true; section != sections_.end() && section->top < maxY; ++section, searchRow = false) {
        auto s = NSInteger(section - sections_.begin());
        // The sections after the first begin below minY: their rows are searched from the first.
        const CGFloat* tops = section->rowTops.data();
        size_t row = searchRow ? upperBoundFromGuess(size_t(section->rows), minY - section->top,
                                                     [&](size_t i) { return tops[i]; })
                               : 0;
        for (NSInteger r = std::max<NSInteger>(0, NSInteger(row) - 1);
             r < section->rows && section->top + section->rowTops[size_t(r)] < maxY; ++r) {
            if (section->top + section->rowTops[size_t(r) + 1] <= minY) continue;
            if (last.first < 0) first = {s, r};
            last = {s, r};
        }
    }
    // Paths that nobody kept serve the rows of the next layouts.
    auto keepPath = [this](Ref<NSIndexPath>&& path) {
        if (path.use_count() == 1 && sparePaths_.size() < kMaximumSparePaths) sparePaths_.push_back(std::move(path));
    };
    auto onScreen = [&](RowKey key) { return last.first >= 0 && first <= key && key <= last; };
    // The lists this layout fills keep their room from one layout to the next (a layout that a delegate
    // starts from inside this one finds them taken and makes its own).
    std::vector<Shown> rows = std::move(spareRows_);
    std::vector<Ref<UITableViewCell>> leaving = std::move(spareLeaving_);
    std::vector<std::pair<size_t, Ref<NSIndexPath>>> appeared = std::move(spareAppeared_);
    rows.clear();
    leaving.clear();
    appeared.clear();
    auto keepSpares = [&] {
        rows.clear();
        leaving.clear();
        for (auto& [index, path] : appeared) keepPath(std::move(path));
        appeared.clear();
        spareRows_ = std::move(rows);
        spareLeaving_ = std::move(leaving);
        spareAppeared_ = std::move(appeared);
    };
    // Rows that left the screen give their cells back first, so that the new rows can take them.
    size_t stays = 0;
    for (auto& entry : visible_) {
        if (!onScreen(entry.first)) {
            leaving.push_back(std::move(entry.second));
        } else if (&visible_[stays++] != &entry) {
            visible_[stays - 1] = std::move(entry);
        }
    }
    visible_.resize(stays);
    for (auto& cell : leaving) recycle(std::move(cell));
    if (last.first < 0) {
        hideQueuedCells();
        keepSpares();
        return;
    }

    auto source = dataSource();
    auto delegate = this->delegate();
    auto table = me();
    bool animated = animation != UITableViewRowAnimationNone;
    // Whether the delegate hears of the rows that appear (after they all stand in place).
    bool tellDisplay = delegate && !delegate->lacksWillDisplay_;
    CGFloat width = rowWidth();
    size_t kept = 0;
    // The path the last new row was given, when it is free for the next one.
    Ref<NSIndexPath> nextPath;
    for (RowKey key = first;;) {
        CGRect frame = rowRect(key.first, key.second, width);
        while (kept < visible_.size() && visible_[kept].first < key)
            enqueue(std::move(visible_[kept++].second));
        if (kept < visible_.size() && visible_[kept].first == key) {
            const auto& cell = visible_[kept++].second;
            if (!(cell->frame() == frame)) {
                if (animated) {
                    UIView::animateWithDuration(UITableViewRowAnimationDuration,
                                                [&] { cell->setFrame(frame); });
                } else {
                    cell->setFrame(frame);
                }
            }
            rows.emplace_back(key, cell);
        } else if (source) {
            Ref<NSIndexPath> indexPath = std::move(nextPath);
            if (!indexPath && !sparePaths_.empty()) {
                indexPath.swap(sparePaths_.back());
                sparePaths_.pop_back();
            }
            NSIndexPath::reuseForRowInSection(indexPath, key.second, key.first);
            Ref<UITableViewCell> cell = source->tableViewCellForRowAtIndexPath(table, indexPath);
            if (!cell) {
                NSException::exceptionWithName(
                    NSInternalInconsistencyException,
                    NSString::stringWithFormat("The data source gave no cell for row %ld of section %ld",
                                               key.second, key.first),
                    nullptr)
                    .raise();
            }
            // A cell just taken from this table's queue is already out of it and among its subviews.
            bool dequeued = cell.get() == lastDequeued_;
            lastDequeued_ = nullptr;
            if (!dequeued) {
                for (auto& queue : reuse_) std::erase(queue.cells, cell);
            }
            cell->setFrame(frame);
            // Outside editing, with no row selected or swiped and no indentation levels asked, a cell in
            // its plain states needs nothing from configureCell.
            bool plain = !editing_ && !swipeRow_ && !selectedRow_ && (!delegate || delegate->lacksIndentationLevel_);
            if (!plain || cell->isEditing() || cell->indentationLevel() != 0 || cell->isSelected() ||
                cell->showingDeleteConfirmation()) {
                configureCell(cell, indexPath, table, source, delegate);
            }
            if (!dequeued && cell->superview().get() != this)
                insertSubviewAtIndex(cell, backgroundView_ ? 1 : 0);
            if (cell->isHidden()) cell->setHidden(false);
            if (cell->alpha() != 1) cell->setAlpha(1);
            // Laid out as it is handed out, when its content changed with its row.
            cell->layoutForDisplay();
            rows.emplace_back(key, std::move(cell));
            if (tellDisplay) {
                appeared.emplace_back(rows.size() - 1, std::move(indexPath));
            } else {
                nextPath = std::move(indexPath);
            }
        }
        if (key == last) break;
        if (++key.second >= sections_[size_t(key.first)].rows) key = {key.first + 1, 0};
        while (key.first < last.first && sections_[size_t(key.first)].rows == 0) ++key.first;
    }
    keepPath(std::move(nextPath));
    visible_.swap(rows);
    hideQueuedCells();
    if (tellDisplay && !appeared.empty()) {
        // The delegate may change the table; each row is told of the cell it got here.
        std::vector<Ref<UITableViewCell>> displayed = std::move(spareDisplayed_);
        displayed.clear();
        for (auto& [index, indexPath] : appeared) displayed.push_back(visible_[index].second);
        for (size_t i = 0; i < displayed.size(); ++i)
            delegate->tableViewWillDisplayCellForRowAtIndexPath(table, displayed[i], appeared[i].second);
        displayed.clear();
        spareDisplayed_ = std::move(displayed);
    }
    keepSpares();
}
