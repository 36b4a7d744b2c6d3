// Laying out the rows on screen: the rows that meet the visible rectangle get cells from the data
// source, which takes them back from the reuse queues; the cells of rows that left go back to them.

#include <algorithm>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITableViewPrivate.h"

namespace {
constexpr size_t kMaximumQueuedCells = 64;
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

void UITableView::layoutSubviews() {
    loadIfNeeded();
    CGRect visible = bounds();
    if (backgroundView_ && !(backgroundView_->frame() == visible)) backgroundView_->setFrame(visible);
    if (hasExtraVisible_) visible = CGRectUnion(visible, extraVisible_);
    layoutRows(visible, UITableViewRowAnimationNone);
    layoutHeadersAndFooters(visible);
    layoutSectionIndex();
}

void UITableView::contentOffsetDidChange(CGPoint previous, bool animated) {
    if (animated) {
        // The rows of where the table comes from stay laid out until the scroll has ended.
        CGRect from = bounds();
        from.origin = previous;
        extraVisible_ = hasExtraVisible_ ? CGRectUnion(extraVisible_, from) : from;
        hasExtraVisible_ = true;
        Weak<UITableView> weak = weakSelf<UITableView>();
        NSTimer::scheduledTimerWithTimeInterval(kUIScrollAnimationDuration, false,
                                                [weak](const Ref<NSTimer>&) {
                                                    if (auto table = weak.lock()) {
                                                        table->hasExtraVisible_ = false;
                                                        table->layoutSubviews();
                                                    }
                                                });
    }
    // Rows enter and leave the screen as the offset moves.
    layoutSubviews();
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

void UITableView::configureCell(const Ref<UITableViewCell>& cell, const Ref<NSIndexPath>& indexPath,
                                const Ref<UITableView>& table, const Ref<UITableViewDataSource>& source,
                                const Ref<UITableViewDelegate>& delegate) {
    if (editing_ || (swipeRow_ && swipeRow_->isEqual(indexPath))) {
        cell->setEditingStyleForRow(delegate
                                        ? delegate->tableViewEditingStyleForRowAtIndexPath(table, indexPath)
                                        : UITableViewCellEditingStyleDelete);
    }
    if (editing_) {
        cell->setShouldIndentWhileEditing(
            delegate ? delegate->tableViewShouldIndentWhileEditingRowAtIndexPath(table, indexPath) : true);
        cell->setCanMoveWhileEditing(source && source->tableViewCanMoveRowAtIndexPath(table, indexPath));
    }
    if (cell->isEditing() != editing_) cell->setEditing(editing_);
    NSInteger level = delegate && !delegate->lacksIndentationLevel_
                          ? delegate->tableViewIndentationLevelForRowAtIndexPath(table, indexPath)
                          : 0;
    if (level != cell->indentationLevel()) cell->setIndentationLevel(level);
    bool selected = selectedRow_ && selectedRow_->isEqual(indexPath);
    if (selected != cell->isSelected()) cell->setSelected(selected);
    bool confirming = swipeRow_ && swipeRow_->isEqual(indexPath);
    if (confirming != cell->showingDeleteConfirmation()) {
        cell->setShowingDeleteConfirmation(
            confirming,
            confirming && delegate
                ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(table, indexPath)
                : ns("Delete"));
    }
}

void UITableView::recycle(Ref<UITableViewCell> cell) {
    // A cell that still shows another row (a data source that handed one cell out twice) stays.
    if (isShown(cell)) return;
    enqueue(std::move(cell));
}

void UITableView::enqueue(Ref<UITableViewCell> cell) {
    if (cell->isHighlighted()) cell->setHighlighted(false);
    ReuseQueue* queue = queueFor(cell->reuseIdentifier(), true);
    if (!queue || queue->cells.size() >= kMaximumQueuedCells) {
        if (cell->superview().get() == this) cell->removeFromSuperview();
        return;
    }
    // Queued cells stay in the table until they are handed out again; those still queued when a layout
    // ends are hidden (hideQueuedCells), so a cell taken back at once is never hidden and shown again.
    queue->cells.push_back(std::move(cell));
}

void UITableView::hideQueuedCells() {
    for (auto& queue : reuse_) {
        for (auto& cell : queue.cells) {
            if (!cell->isHidden()) cell->setHidden(true);
        }
    }
}

UITableView::ReuseQueue* UITableView::queueFor(const Ref<NSString>& identifier, bool create) {
    // The queue found last is asked first: most tables give all their rows one identifier object.
    if (lastQueue_ < reuse_.size() && reuse_[lastQueue_].identifier == identifier) return &reuse_[lastQueue_];
    return findQueue(identifier, create);
}

UITableView::ReuseQueue* UITableView::findQueue(const Ref<NSString>& identifier, bool create) {
    if (!identifier) return nullptr;
    auto found = std::find_if(reuse_.begin(), reuse_.end(),
                              [&](const ReuseQueue& queue) { return queue.identifier == identifier; });
    if (found == reuse_.end()) {
        found = std::find_if(reuse_.begin(), reuse_.end(), [&](const ReuseQueue& queue) {
            return queue.identifier->isEqualToString(identifier);
        });
    }
    if (found == reuse_.end()) {
        if (!create) return nullptr;
        reuse_.push_back({identifier, {}});
        found = reuse_.end() - 1;
    }
    lastQueue_ = size_t(found - reuse_.begin());
    return &*found;
}

Ref<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const Ref<NSString>& identifier) {
    ReuseQueue* queue = queueFor(identifier, false);
    if (!queue || queue->cells.empty()) return nullptr;
    auto cell = std::move(queue->cells.back());
    queue->cells.pop_back();
    lastDequeued_ = cell.get();
    cell->prepareForReuse();
    return cell;
}

void UITableView::layoutHeadersAndFooters(CGRect visible) {
    if (!hasSectionViews_ && shownHeaders_.empty() && shownFooters_.empty()) return;
    auto place = [&](std::map<NSInteger, Ref<UIView>>& shown, NSInteger s, const Ref<UIView>& view,
                     CGRect frame) {
        auto it = shown.find(s);
        bool show = view && frame.size.height > 0 && CGRectIntersectsRect(frame, visible);
        if (it != shown.end() && (!show || it->second != view)) {
            it->second->removeFromSuperview();
            shown.erase(it);
        }
        if (!show) return;
        if (!(view->frame() == frame)) view->setFrame(frame);
        if (view->superview().get() != this) addSubview(view);
        shown[s] = view;
        // Title views place their label by the style's insets.
        if (view->tag() == 1 || view->tag() == 2) {
            auto label = view->subviews().empty() ? nullptr : view->subviews().front();
            if (!label) return;
            bool grouped = style_ == UITableViewStyleGrouped;
            CGRect b = view->bounds();
            CGRect inset =
                CGRectMake(kUITableViewTitleInset, 0,
                           std::max<CGFloat>(0, b.size.width - 2 * kUITableViewTitleInset), b.size.height);
            if (grouped && view->tag() == 1)
                inset = CGRectMake(kUITableViewTitleInset, b.size.height - 30, inset.size.width, 22);
            if (grouped && view->tag() == 2)
                inset = CGRectMake(kUITableViewTitleInset, 8, inset.size.width, b.size.height - 8 - 18);
            label->setFrame(inset);
        }
    };
    // The sections that meet the rectangle; the views of all others leave.
    auto after = std::upper_bound(sections_.begin(), sections_.end(), CGRectGetMinY(visible),
                                  [](CGFloat y, const Section& section) { return y < section.top; });
    auto firstSection = std::max<NSInteger>(0, NSInteger(after - sections_.begin()) - 1);
    NSInteger lastSection = firstSection - 1;
    while (lastSection + 1 < NSInteger(sections_.size()) &&
           sections_[size_t(lastSection + 1)].top < CGRectGetMaxY(visible)) {
        ++lastSection;
    }
    for (auto* shown : {&shownHeaders_, &shownFooters_}) {
        for (auto it = shown->begin(); it != shown->end();) {
            if (it->first < firstSection || it->first > lastSection) {
                it->second->removeFromSuperview();
                it = shown->erase(it);
            } else {
                ++it;
            }
        }
    }
    for (NSInteger s = firstSection; s <= lastSection; ++s) {
        const Section& section = sections_[size_t(s)];
        place(shownHeaders_, s, section.headerView, rectForHeaderInSection(s));
        place(shownFooters_, s, section.footerView, rectForFooterInSection(s));
    }
}
