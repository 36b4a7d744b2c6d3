#include <algorithm>
#include <map>
#include <set>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSIndexSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UITableView.h"

// ---------------------------------------------------------------------------------------------------
// Changes of rows and sections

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
    if (needsReload_ || !indexes) return;
    std::vector<NSInteger> inserted(indexes->begin(), indexes->end());
    auto mapSection = [inserted](NSInteger s) {
        for (NSInteger index : inserted) {
            if (index <= s) ++s;
        }
        return s;
    };
    std::vector<NSInteger> expected(sections_.size() + inserted.size(), -1);
    for (size_t s = 0; s < sections_.size(); ++s) {
        NSInteger to = mapSection(NSInteger(s));
        if (to < NSInteger(expected.size())) expected[size_t(to)] = sections_[s].rows;
    }
    applyUpdate(
        [mapSection](RowKey k) {
            return RowKey{mapSection(k.first), k.second};
        },
        mapSection, animation, {}, inserted);
    checkRowCounts(expected);
}

void UITableView::deleteSectionsWithRowAnimation(const Ref<NSIndexSet>& indexes,
                                                 UITableViewRowAnimation animation) {
    if (needsReload_ || !indexes) return;
    std::vector<NSInteger> deleted(indexes->begin(), indexes->end());
    auto mapSection = [deleted](NSInteger s) {
        NSInteger before = 0;
        for (NSInteger index : deleted) {
            if (index == s) return NSInteger(-1);
            if (index < s) ++before;
        }
        return s - before;
    };
    std::vector<NSInteger> expected;
    for (size_t s = 0; s < sections_.size(); ++s) {
        if (mapSection(NSInteger(s)) >= 0) expected.push_back(sections_[s].rows);
    }
    applyUpdate(
        [mapSection](RowKey k) {
            return RowKey{mapSection(k.first), k.second};
        },
        mapSection, animation, {}, {});
    checkRowCounts(expected);
}

void UITableView::insertRowsAtIndexPathsWithRowAnimation(const Ref<NSArray>& indexPaths,
                                                         UITableViewRowAnimation animation) {
    if (needsReload_ || !indexPaths) return;
    std::map<NSInteger, std::vector<NSInteger>> inserted;
    std::vector<RowKey> keys;
    for (const Id& object : *indexPaths) {
        if (auto path = as<NSIndexPath>(object)) {
            inserted[path->section()].push_back(path->row());
            keys.push_back({path->section(), path->row()});
        }
    }
    for (auto& [section, rows] : inserted) std::sort(rows.begin(), rows.end());
    std::vector<NSInteger> expected;
    for (size_t s = 0; s < sections_.size(); ++s) {
        auto it = inserted.find(NSInteger(s));
        expected.push_back(sections_[s].rows + (it == inserted.end() ? 0 : NSInteger(it->second.size())));
    }
    auto mapRow = [inserted](RowKey k) {
        auto it = inserted.find(k.first);
        if (it == inserted.end()) return k;
        for (NSInteger row : it->second) {
            if (row <= k.second) ++k.second;
        }
        return k;
    };
    applyUpdate(mapRow, [](NSInteger s) { return s; }, animation, keys, {});
    checkRowCounts(expected);
}

void UITableView::deleteRowsAtIndexPathsWithRowAnimation(const Ref<NSArray>& indexPaths,
                                                         UITableViewRowAnimation animation) {
    if (needsReload_ || !indexPaths) return;
    std::map<NSInteger, std::set<NSInteger>> deleted;
    for (const Id& object : *indexPaths) {
        if (auto path = as<NSIndexPath>(object)) deleted[path->section()].insert(path->row());
    }
    std::vector<NSInteger> expected;
    for (size_t s = 0; s < sections_.size(); ++s) {
        auto it = deleted.find(NSInteger(s));
        expected.push_back(sections_[s].rows - (it == deleted.end() ? 0 : NSInteger(it->second.size())));
    }
    auto mapRow = [deleted](RowKey k) {
        auto it = deleted.find(k.first);
        if (it == deleted.end()) return k;
        if (it->second.contains(k.second)) return RowKey{-1, -1};
        NSInteger before = 0;
        for (NSInteger row : it->second) {
            if (row < k.second) ++before;
        }
        return RowKey{k.first, k.second - before};
    };
    applyUpdate(mapRow, [](NSInteger s) { return s; }, animation, {}, {});
    checkRowCounts(expected);
}

void UITableView::applyUpdate(const std::function<RowKey(RowKey)>& mapRow,
                              const std::function<NSInteger(NSInteger)>& mapSection,
                              UITableViewRowAnimation animation, const std::vector<RowKey>& insertedRows,
                              const std::vector<NSInteger>& insertedSections) {
    bool animated = animation != UITableViewRowAnimationNone;
    // The on-screen cells move to their rows' new places; those of rows that went away leave.
    std::vector<Ref<UITableViewCell>> gone;
    remapShown(mapRow, &gone);
    auto remap = [&](Ref<NSIndexPath>& path) {
        if (!path) return false;
        RowKey to = mapRow({path->section(), path->row()});
        path = to.first < 0 ? nullptr : NSIndexPath::indexPathForRowInSection(to.second, to.first);
        return path == nullptr;
    };
    remap(selectedRow_);
    if (remap(swipeRow_)) swipeRowDeleted_ = true;
    remap(menuRow_);
    if (!menuRow_) menuActions_.clear();
    movingRow_ = nullptr;
    // Headers and footers of sections that went away leave with their rows.
    for (auto* shown : {&shownHeaders_, &shownFooters_}) {
        std::map<NSInteger, Ref<UIView>> kept;
        for (auto& [s, view] : *shown) {
            NSInteger to = mapSection(s);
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
    loadSections();
    setContentOffset(clampedContentOffset(contentOffset()));
    std::set<UITableViewCell*> before;
    for (auto& [key, cell] : visible_) before.insert(cell.get());
    CGRect visible = bounds();
    if (hasExtraVisible_) visible = CGRectUnion(visible, extraVisible_);
    layoutRows(visible, animation);
    layoutHeadersAndFooters(visible);
    layoutSectionIndex();
    for (auto& cell : gone) {
        if (animated) {
            animateOut(cell, animation);
        } else {
            recycle(cell);
        }
    }
    hideQueuedCells();
    if (!animated) return;
    for (auto& [key, cell] : visible_) {
        bool isInserted =
            std::find(insertedRows.begin(), insertedRows.end(), key) != insertedRows.end() ||
            std::find(insertedSections.begin(), insertedSections.end(), key.first) != insertedSections.end();
        if (isInserted && !before.contains(cell.get())) animateIn(cell, animation);
    }
}

namespace {
// Where a row's view stands out of sight in the animation, and its alpha there: slid by its width for
// right and left (staying opaque), by its height for top and bottom, squeezed to its middle line for
// middle; the fade and the others only fade.
CGRect hiddenFrameForAnimation(CGRect frame, UITableViewRowAnimation animation, CGFloat* alpha) {
    CGRect hidden = frame;
    *alpha = 0;
    switch (animation) {
        case UITableViewRowAnimationRight:
            hidden.origin.x += frame.size.width, *alpha = 1;
            break;
        case UITableViewRowAnimationLeft:
            hidden.origin.x -= frame.size.width, *alpha = 1;
            break;
        case UITableViewRowAnimationTop:
            hidden.origin.y -= frame.size.height;
            break;
        case UITableViewRowAnimationBottom:
            hidden.origin.y += frame.size.height;
            break;
        case UITableViewRowAnimationMiddle:
            hidden = CGRectMake(frame.origin.x, CGRectGetMidY(frame), frame.size.width, 0);
            break;
        default:
            break;
    }
    return hidden;
}
}  // namespace

void UITableView::animateOut(const Ref<UIView>& view, UITableViewRowAnimation animation) {
    CGRect frame = view->frame();
    CGFloat alpha = 0;
    CGRect to = hiddenFrameForAnimation(frame, animation, &alpha);
    Weak<UITableView> weakTable = weakSelf<UITableView>();
    Ref<UIView> leaving = view;
    UIView::animateWithDuration(
        UITableViewRowAnimationDuration,
        [&] {
            leaving->setFrame(to);
            leaving->setAlpha(alpha);
        },
        [weakTable, leaving, frame](bool) {
            leaving->setAlpha(1);
            auto table = weakTable.lock();
            auto cell = as<UITableViewCell>(leaving);
            if (table && cell) {
                // Shown again meanwhile (the same cell for a new row): it stays.
                if (table->isShown(cell)) return;
                UIView::performWithoutAnimation([&] { cell->setFrame(frame); });
                table->recycle(cell);
                table->hideQueuedCells();
                return;
            }
            bool shownAgain = false;
            if (table) {
                for (auto* shown : {&table->shownHeaders_, &table->shownFooters_}) {
                    for (const auto& entry : *shown) shownAgain = shownAgain || entry.second == leaving;
                }
            }
            if (!shownAgain) leaving->removeFromSuperview();
        });
}

void UITableView::animateIn(const Ref<UIView>& view, UITableViewRowAnimation animation) {
    CGRect frame = view->frame();
    CGFloat alpha = 0;
    CGRect from = hiddenFrameForAnimation(frame, animation, &alpha);
    UIView::performWithoutAnimation([&] {
        view->setFrame(from);
        view->setAlpha(alpha);
    });
    UIView::animateWithDuration(UITableViewRowAnimationDuration, [&] {
        view->setFrame(frame);
        view->setAlpha(1);
    });
}
