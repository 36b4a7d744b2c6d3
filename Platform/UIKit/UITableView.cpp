#include "Platform/UIKit/UITableView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSIndexSet.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIStringDrawing.h"

K_DEFINE_CLASS(UITableView)

// ---------------------------------------------------------------------------------------------------
// The protocols' defaults: what the table does when the data source or delegate lacks a method.

NSInteger UITableViewDataSource::numberOfSectionsInTableView(const Ref<UITableView>&) {
    return 1;
}
Ref<NSString> UITableViewDataSource::tableViewTitleForHeaderInSection(const Ref<UITableView>&, NSInteger) {
    return nullptr;
}
Ref<NSString> UITableViewDataSource::tableViewTitleForFooterInSection(const Ref<UITableView>&, NSInteger) {
    return nullptr;
}
bool UITableViewDataSource::tableViewCanEditRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {
    return true;
}
bool UITableViewDataSource::tableViewCanMoveRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {
    return false;
}
Ref<NSArray> UITableViewDataSource::sectionIndexTitlesForTableView(const Ref<UITableView>&) {
    return nullptr;
}
NSInteger UITableViewDataSource::tableViewSectionForSectionIndexTitleAtIndex(const Ref<UITableView>&,
                                                                             const Ref<NSString>&, NSInteger index) {
    return index;
}
void UITableViewDataSource::tableViewCommitEditingStyleForRowAtIndexPath(const Ref<UITableView>&,
                                                                         UITableViewCellEditingStyle,
                                                                         const Ref<NSIndexPath>&) {}
void UITableViewDataSource::tableViewMoveRowAtIndexPathToIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&,
                                                                   const Ref<NSIndexPath>&) {}

std::optional<CGFloat> UITableViewDelegate::tableViewHeightForRowAtIndexPath(const Ref<UITableView>&,
                                                                             const Ref<NSIndexPath>&) {
    return std::nullopt;
}
CGFloat UITableViewDelegate::tableViewHeightForHeaderInSection(const Ref<UITableView>&, NSInteger) {
    return UITableViewAutomaticDimension;
}
CGFloat UITableViewDelegate::tableViewHeightForFooterInSection(const Ref<UITableView>&, NSInteger) {
    return UITableViewAutomaticDimension;
}
Ref<UIView> UITableViewDelegate::tableViewViewForHeaderInSection(const Ref<UITableView>&, NSInteger) {
    return nullptr;
}
Ref<UIView> UITableViewDelegate::tableViewViewForFooterInSection(const Ref<UITableView>&, NSInteger) {
    return nullptr;
}
void UITableViewDelegate::tableViewWillDisplayCellForRowAtIndexPath(const Ref<UITableView>&,
                                                                    const Ref<UITableViewCell>&,
                                                                    const Ref<NSIndexPath>&) {}
void UITableViewDelegate::tableViewAccessoryButtonTappedForRowWithIndexPath(const Ref<UITableView>&,
                                                                            const Ref<NSIndexPath>&) {}
Ref<NSIndexPath> UITableViewDelegate::tableViewWillSelectRowAtIndexPath(const Ref<UITableView>&,
                                                                        const Ref<NSIndexPath>& indexPath) {
    return indexPath;
}
Ref<NSIndexPath> UITableViewDelegate::tableViewWillDeselectRowAtIndexPath(const Ref<UITableView>&,
                                                                          const Ref<NSIndexPath>& indexPath) {
    return indexPath;
}
void UITableViewDelegate::tableViewDidSelectRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {}
void UITableViewDelegate::tableViewDidDeselectRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {}
UITableViewCellEditingStyle UITableViewDelegate::tableViewEditingStyleForRowAtIndexPath(const Ref<UITableView>&,
                                                                                        const Ref<NSIndexPath>&) {
    return UITableViewCellEditingStyleDelete;
}
Ref<NSString> UITableViewDelegate::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(const Ref<UITableView>&,
                                                                                              const Ref<NSIndexPath>&) {
    return ns("Delete");
}
bool UITableViewDelegate::tableViewShouldIndentWhileEditingRowAtIndexPath(const Ref<UITableView>&,
                                                                          const Ref<NSIndexPath>&) {
    return true;
}
NSInteger UITableViewDelegate::tableViewIndentationLevelForRowAtIndexPath(const Ref<UITableView>&,
                                                                          const Ref<NSIndexPath>&) {
    return 0;
}
void UITableViewDelegate::tableViewWillBeginEditingRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {}
void UITableViewDelegate::tableViewDidEndEditingRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {}
Ref<NSIndexPath> UITableViewDelegate::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>&, const Ref<NSIndexPath>& proposed) {
    return proposed;
}
bool UITableViewDelegate::tableViewShouldShowMenuForRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {
    return false;
}
bool UITableViewDelegate::tableViewCanPerformActionForRowAtIndexPathWithSender(const Ref<UITableView>&, const SEL&,
                                                                               const Ref<NSIndexPath>&, const Id&) {
    return false;
}
void UITableViewDelegate::tableViewPerformActionForRowAtIndexPathWithSender(const Ref<UITableView>&, const SEL&,
                                                                            const Ref<NSIndexPath>&, const Id&) {}

// ---------------------------------------------------------------------------------------------------
// The section index down the right side: its titles, one under the other in the middle; a tap on a
// title asks the table to scroll to its section.

namespace {
constexpr CGFloat kIndexWidth = 15;
constexpr CGFloat kIndexTitleHeight = 14;
constexpr CGFloat kTitleInset = 15;
constexpr size_t kMaximumQueuedCells = 64;
const SEL kMenuActions[] = {SEL("cut:"), SEL("copy:"), SEL("paste:")};

Ref<UIColor> groupedBackground() {
    return UIColor::colorWithRed(0.94f, 0.94f, 0.96f, 1);
}
}  // namespace

class UITableViewIndex : public UIView {
    K_CLASS(UITableViewIndex, UIView)
    static Ref<UITableViewIndex> indexForTable(const Weak<UITableView>& table) {
        auto view = make<UITableViewIndex>();
        view->initWithFrame(CGRectZero);
        view->setBackgroundColor(UIColor::clearColor());
        view->table_ = table;
        return view;
    }
    void setTitles(const Ref<NSArray>& titles) {
        titles_ = titles;
        setNeedsDisplay();
    }
    CGFloat firstTitleTop() const {
        NSUInteger count = titles_ ? titles_->count() : 0;
        return std::round((bounds().size.height - CGFloat(count) * kIndexTitleHeight) / 2);
    }
    void drawRect(CGRect) override {
        auto context = UIGraphicsGetCurrentContext();
        if (!context || !titles_) return;
        auto font = UIFont::boldSystemFontOfSize(11);
        CGFloat y = firstTitleTop();
        for (const Id& object : *titles_) {
            auto title = as<NSString>(object);
            if (title) {
                UITextLayout layout = UITextLayoutMake(title, font, 0, 1, NSLineBreakByClipping);
                UITextLayoutDraw(context, layout, font, tintColor(),
                                 CGRectMake(0, y, bounds().size.width, kIndexTitleHeight), NSTextAlignmentCenter, true);
            }
            y += kIndexTitleHeight;
        }
    }
    void touchesBegan(const Ref<NSSet>&, const Ref<UIEvent>&) override {}
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) override {
        auto touch = as<UITouch>(touches->anyObject());
        auto table = table_.lock();
        if (!touch || !table || !titles_) return;
        CGFloat y = touch->locationInView(self<UIView>()).y - firstTitleTop();
        if (y < 0) return;
        auto index = NSInteger(y / kIndexTitleHeight);
        if (index < NSInteger(titles_->count())) table->tapSectionIndexTitleAtIndex(index);
    }

protected:
    UITableViewIndex() = default;

private:
    Weak<UITableView> table_;
    Ref<NSArray> titles_;
};
K_DEFINE_CLASS(UITableViewIndex)

// ---------------------------------------------------------------------------------------------------
// Creation and settings

Ref<UITableView> UITableView::tableViewWithFrame(CGRect frame, UITableViewStyle style) {
    auto table = make<UITableView>();
    table->initWithFrameStyle(frame, style);
    return table;
}

UITableView::~UITableView() {
    if (menuTimer_) menuTimer_->invalidate();
}

void UITableView::initWithFrame(CGRect frame) {
    initWithFrameStyle(frame, UITableViewStylePlain);
}

void UITableView::initWithFrameStyle(CGRect frame, UITableViewStyle style) {
    style_ = style;
    UIScrollView::initWithFrame(frame);
    setBackgroundColor(style == UITableViewStyleGrouped ? groupedBackground() : UIColor::whiteColor());
}

void UITableView::setDelegate(const Weak<UITableViewDelegate>& delegate) {
    delegate_ = delegate;
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setDataSource(const Weak<UITableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setRowHeight(CGFloat height) {
    rowHeight_ = height;
    needsReload_ = true;
    setNeedsLayout();
}

// ---------------------------------------------------------------------------------------------------
// Loading what the data source and the delegate say

void UITableView::loadIfNeeded() {
    if (needsReload_) reloadData();
}

void UITableView::reloadData() {
    endSwipeEditing();
    menuRow_ = nullptr;
    menuActions_.clear();
    movingRow_ = nullptr;
    moveTarget_ = nullptr;
    selectedRow_ = nullptr;
    auto shown = std::move(visible_);
    visible_.clear();
    for (auto& [key, cell] : shown) recycle(std::move(cell));
    hideQueuedCells();
    for (auto& [section, view] : shownHeaders_) view->removeFromSuperview();
    for (auto& [section, view] : shownFooters_) view->removeFromSuperview();
    shownHeaders_.clear();
    shownFooters_.clear();
    loadSections();
    setNeedsLayout();
}

void UITableView::loadSections() {
    needsReload_ = false;
    auto source = dataSource();
    auto table = me();
    NSInteger count = source ? std::max<NSInteger>(0, source->numberOfSectionsInTableView(table)) : 0;
    // loadSection sets every field; the sections keep the room of their row lists from the last load.
    sections_.resize(size_t(count));
    bool askHeights = delegate() != nullptr;
    for (NSInteger s = 0; s < count; ++s) loadSection(sections_[size_t(s)], s, askHeights);
    indexTitles_ = source ? source->sectionIndexTitlesForTableView(table) : nullptr;
    if (indexTitles_ && indexTitles_->count() == 0) indexTitles_ = nullptr;
    placeSections();
}

void UITableView::loadSection(Section& section, NSInteger index, bool& askHeights) {
    auto source = dataSource();
    auto delegate = this->delegate();
    auto table = me();
    section.rows = std::max<NSInteger>(0, source->tableViewNumberOfRowsInSection(table, index));
    section.headerTitle = source->tableViewTitleForHeaderInSection(table, index);
    section.footerTitle = source->tableViewTitleForFooterInSection(table, index);
    section.headerView = delegate ? delegate->tableViewViewForHeaderInSection(table, index) : nullptr;
    section.footerView = delegate ? delegate->tableViewViewForFooterInSection(table, index) : nullptr;
    if (!section.headerView && section.headerTitle) section.headerView = makeTitleView(section.headerTitle, true);
    if (!section.footerView && section.footerTitle) section.footerView = makeTitleView(section.footerTitle, false);
    CGFloat header =
        delegate ? delegate->tableViewHeightForHeaderInSection(table, index) : UITableViewAutomaticDimension;
    CGFloat footer =
        delegate ? delegate->tableViewHeightForFooterInSection(table, index) : UITableViewAutomaticDimension;
    section.headerHeight = header < 0 ? automaticHeaderHeight(section, index, true) : header;
    section.footerHeight = footer < 0 ? automaticHeaderHeight(section, index, false) : footer;
    section.rowTops.resize(size_t(section.rows) + 1);
    CGFloat y = section.headerHeight;
    for (NSInteger r = 0; r < section.rows; ++r) {
        section.rowTops[size_t(r)] = y;
        CGFloat height = rowHeight_;
        if (askHeights) {
            auto asked =
                delegate->tableViewHeightForRowAtIndexPath(table, NSIndexPath::indexPathForRowInSection(r, index));
            if (!asked) askHeights = false;
            if (asked && *asked >= 0) height = *asked;
        }
        y += height;
    }
    section.rowTops[size_t(section.rows)] = y;
}

CGFloat UITableView::automaticHeaderHeight(const Section& section, NSInteger index, bool header) const {
    const Ref<UIView>& view = header ? section.headerView : section.footerView;
    const Ref<NSString>& title = header ? section.headerTitle : section.footerTitle;
    bool grouped = style_ == UITableViewStyleGrouped;
    if (view && !title) return view->frame().size.height;
    if (title) {
        if (!grouped) return 22;
        if (header) return index == 0 ? 55 : 38;
        UITextLayout layout = UITextLayoutMake(title, UIFont::systemFontOfSize(14),
                                               bounds().size.width - 2 * kTitleInset, 0, NSLineBreakByWordWrapping);
        return std::ceil(layout.size.height) + 8 + 18;
    }
    if (!grouped) return 0;
    return header && index == 0 ? 35 : 18;
}

Ref<UIView> UITableView::makeTitleView(const Ref<NSString>& title, bool header) const {
    bool grouped = style_ == UITableViewStyleGrouped;
    auto view = UIView::viewWithFrame(CGRectZero);
    view->setBackgroundColor(grouped ? UIColor::clearColor() : UIColor::colorWithWhite(0.97f, 1));
    auto label = UILabel::labelWithFrame(CGRectZero);
    label->setText(title);
    label->setBackgroundColor(UIColor::clearColor());
    label->setNumberOfLines(grouped && !header ? 0 : 1);
    label->setFont(grouped ? UIFont::systemFontOfSize(14) : UIFont::boldSystemFontOfSize(14));
    label->setTextColor(grouped ? UIColor::colorWithWhite(0.43f, 1) : UIColor::darkGrayColor());
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->addSubview(label);
    view->setTag(header ? 1 : 2);
    return view;
}

void UITableView::placeSections() {
    CGFloat y = 0;
    hasSectionViews_ = false;
    for (auto& section : sections_) {
        section.top = y;
        y += section.rowTops.back() + section.footerHeight;
        hasSectionViews_ = hasSectionViews_ || section.headerView || section.footerView;
    }
    setContentSize(CGSizeMake(bounds().size.width, y));
}

NSInteger UITableView::numberOfSections() {
    loadIfNeeded();
    return NSInteger(sections_.size());
}

NSInteger UITableView::numberOfRowsInSection(NSInteger section) {
    loadIfNeeded();
    if (section < 0 || section >= NSInteger(sections_.size())) return 0;
    return sections_[size_t(section)].rows;
}

Ref<NSArray> UITableView::sectionIndexTitles() {
    loadIfNeeded();
    return indexTitles_;
}

bool UITableView::rowExists(const Ref<NSIndexPath>& indexPath) {
    loadIfNeeded();
    if (!indexPath || indexPath->length() != 2) return false;
    NSInteger s = indexPath->section(), r = indexPath->row();
    return s >= 0 && s < NSInteger(sections_.size()) && r >= 0 && r < sections_[size_t(s)].rows;
}

// ---------------------------------------------------------------------------------------------------
// Rectangles

CGRect UITableView::rowRect(NSInteger s, NSInteger r) const {
    const Section& section = sections_[size_t(s)];
    CGFloat width = bounds().size.width - (indexTitles_ ? kIndexWidth : 0);
    return CGRectMake(0, section.top + section.rowTops[size_t(r)], width,
                      section.rowTops[size_t(r) + 1] - section.rowTops[size_t(r)]);
}

CGRect UITableView::rectForSection(NSInteger s) {
    loadIfNeeded();
    if (s < 0 || s >= NSInteger(sections_.size())) return CGRectZero;
    const Section& section = sections_[size_t(s)];
    return CGRectMake(0, section.top, bounds().size.width, section.rowTops.back() + section.footerHeight);
}

CGRect UITableView::rectForHeaderInSection(NSInteger s) {
    loadIfNeeded();
    if (s < 0 || s >= NSInteger(sections_.size())) return CGRectZero;
    const Section& section = sections_[size_t(s)];
    return CGRectMake(0, section.top, bounds().size.width, section.headerHeight);
}

CGRect UITableView::rectForFooterInSection(NSInteger s) {
    loadIfNeeded();
    if (s < 0 || s >= NSInteger(sections_.size())) return CGRectZero;
    const Section& section = sections_[size_t(s)];
    return CGRectMake(0, section.top + section.rowTops.back(), bounds().size.width, section.footerHeight);
}

CGRect UITableView::rectForRowAtIndexPath(const Ref<NSIndexPath>& indexPath) {
    if (!rowExists(indexPath)) return CGRectZero;
    return rowRect(indexPath->section(), indexPath->row());
}

Ref<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    loadIfNeeded();
    auto after = std::upper_bound(sections_.begin(), sections_.end(), point.y,
                                  [](CGFloat y, const Section& section) { return y < section.top; });
    if (after == sections_.begin()) return nullptr;
    auto s = NSInteger(after - sections_.begin()) - 1;
    const Section& section = sections_[size_t(s)];
    CGFloat y = point.y - section.top;
    auto row = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), y);
    auto r = NSInteger(row - section.rowTops.begin()) - 1;
    if (r < 0 || r >= section.rows) return nullptr;
    return NSIndexPath::indexPathForRowInSection(r, s);
}

Ref<NSIndexPath> UITableView::indexPathForCell(const Ref<UITableViewCell>& cell) const {
    for (const auto& [key, shown] : visible_) {
        if (shown == cell) return NSIndexPath::indexPathForRowInSection(key.second, key.first);
    }
    return nullptr;
}

Ref<UITableViewCell> UITableView::shownCell(RowKey key) const {
    auto it = std::lower_bound(visible_.begin(), visible_.end(), key,
                               [](const Shown& shown, RowKey k) { return shown.first < k; });
    return it != visible_.end() && it->first == key ? it->second : nullptr;
}

bool UITableView::isShown(const Ref<UITableViewCell>& cell) const {
    return std::any_of(visible_.begin(), visible_.end(), [&](const Shown& shown) { return shown.second == cell; });
}

void UITableView::remapShown(const std::function<RowKey(RowKey)>& mapRow, std::vector<Ref<UITableViewCell>>* gone) {
    std::vector<Shown> moved;
    for (auto& [key, cell] : visible_) {
        RowKey to = mapRow(key);
        if (to.first >= 0) {
            moved.emplace_back(to, cell);
        } else if (gone) {
            gone->push_back(cell);
        }
    }
    std::sort(moved.begin(), moved.end(), [](const Shown& a, const Shown& b) { return a.first < b.first; });
    visible_ = std::move(moved);
}

Ref<UITableViewCell> UITableView::cellForRowAtIndexPath(const Ref<NSIndexPath>& indexPath) const {
    return indexPath ? shownCell({indexPath->section(), indexPath->row()}) : nullptr;
}

Ref<NSArray> UITableView::indexPathsForVisibleRows() const {
    std::vector<Id> paths;
    for (const auto& [key, cell] : visible_)
        paths.push_back(NSIndexPath::indexPathForRowInSection(key.second, key.first));
    return NSArray::arrayWithVector(std::move(paths));
}

Ref<NSArray> UITableView::visibleCells() const {
    std::vector<Id> cells;
    for (const auto& [key, cell] : visible_) cells.push_back(cell);
    return NSArray::arrayWithVector(std::move(cells));
}

Ref<UIView> UITableView::headerViewForSection(NSInteger s) const {
    return s >= 0 && s < NSInteger(sections_.size()) ? sections_[size_t(s)].headerView : nullptr;
}

Ref<UIView> UITableView::footerViewForSection(NSInteger s) const {
    return s >= 0 && s < NSInteger(sections_.size()) ? sections_[size_t(s)].footerView : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Laying out the rows on screen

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
        NSTimer::scheduledTimerWithTimeInterval(kUIScrollAnimationDuration, false, [weak](const Ref<NSTimer>&) {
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
    auto section = std::upper_bound(sections_.begin(), sections_.end(), minY,
                                    [](CGFloat y, const Section& s) { return y < s.top; });
    if (section != sections_.begin()) --section;
    for (; section != sections_.end() && section->top < maxY; ++section) {
        auto s = NSInteger(section - sections_.begin());
        auto row = std::upper_bound(section->rowTops.begin(), section->rowTops.end() - 1, minY - section->top);
        for (NSInteger r = std::max<NSInteger>(0, NSInteger(row - section->rowTops.begin()) - 1);
             r < section->rows && section->top + section->rowTops[size_t(r)] < maxY; ++r) {
            if (section->top + section->rowTops[size_t(r) + 1] <= minY) continue;
            if (last.first < 0) first = {s, r};
            last = {s, r};
        }
    }
    auto onScreen = [&](RowKey key) { return last.first >= 0 && first <= key && key <= last; };
    // The lists this layout fills keep their room from one layout to the next (a layout that a delegate
    // starts from inside this one finds them taken and makes its own).
    std::vector<Shown> rows = std::move(spareRows_);
    std::vector<Ref<UITableViewCell>> leaving = std::move(spareLeaving_);
    std::vector<std::pair<Ref<UITableViewCell>, Ref<NSIndexPath>>> appeared = std::move(spareAppeared_);
    rows.clear();
    leaving.clear();
    appeared.clear();
    auto keepSpares = [&] {
        rows.clear();
        leaving.clear();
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
    size_t kept = 0;
    for (RowKey key = first;;) {
        CGRect frame = rowRect(key.first, key.second);
        while (kept < visible_.size() && visible_[kept].first < key) enqueue(std::move(visible_[kept++].second));
        if (kept < visible_.size() && visible_[kept].first == key) {
            const auto& cell = visible_[kept++].second;
            if (!(cell->frame() == frame)) {
                if (animated) {
                    UIView::animateWithDuration(UITableViewRowAnimationDuration, [&] { cell->setFrame(frame); });
                } else {
                    cell->setFrame(frame);
                }
            }
            rows.emplace_back(key, cell);
        } else if (source) {
            auto indexPath = NSIndexPath::indexPathForRowInSection(key.second, key.first);
            Ref<UITableViewCell> cell = source->tableViewCellForRowAtIndexPath(table, indexPath);
            if (!cell) {
                NSException::exceptionWithName(
                    NSInternalInconsistencyException,
                    NSString::stringWithFormat("The data source gave no cell for row %ld of section %ld", key.second,
                                               key.first),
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
            configureCell(cell, indexPath, table, source, delegate);
            if (!dequeued && cell->superview().get() != this) insertSubviewAtIndex(cell, backgroundView_ ? 1 : 0);
            if (cell->isHidden()) cell->setHidden(false);
            if (cell->alpha() != 1) cell->setAlpha(1);
            // Laid out as it is handed out, when its content changed with its row.
            cell->layoutForDisplay();
            rows.emplace_back(key, cell);
            appeared.emplace_back(std::move(cell), std::move(indexPath));
        }
        if (key == last) break;
        if (++key.second >= sections_[size_t(key.first)].rows) key = {key.first + 1, 0};
        while (key.first < last.first && sections_[size_t(key.first)].rows == 0) ++key.first;
    }
    visible_.swap(rows);
    hideQueuedCells();
    if (delegate) {
        for (auto& [cell, indexPath] : appeared)
            delegate->tableViewWillDisplayCellForRowAtIndexPath(table, cell, indexPath);
    }
    keepSpares();
}

void UITableView::configureCell(const Ref<UITableViewCell>& cell, const Ref<NSIndexPath>& indexPath,
                                const Ref<UITableView>& table, const Ref<UITableViewDataSource>& source,
                                const Ref<UITableViewDelegate>& delegate) {
    if (editing_ || (swipeRow_ && swipeRow_->isEqual(indexPath))) {
        cell->setEditingStyleForRow(delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(table, indexPath)
                                             : UITableViewCellEditingStyleDelete);
    }
    if (editing_) {
        cell->setShouldIndentWhileEditing(
            delegate ? delegate->tableViewShouldIndentWhileEditingRowAtIndexPath(table, indexPath) : true);
        cell->setCanMoveWhileEditing(source && source->tableViewCanMoveRowAtIndexPath(table, indexPath));
    }
    cell->setEditing(editing_);
    NSInteger level = delegate ? delegate->tableViewIndentationLevelForRowAtIndexPath(table, indexPath) : 0;
    if (level != cell->indentationLevel()) cell->setIndentationLevel(level);
    cell->setSelected(selectedRow_ && selectedRow_->isEqual(indexPath));
    bool confirming = swipeRow_ && swipeRow_->isEqual(indexPath);
    if (confirming != cell->showingDeleteConfirmation()) {
        cell->setShowingDeleteConfirmation(
            confirming, confirming && delegate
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
    cell->setHighlighted(false);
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
    if (!identifier) return nullptr;
    for (auto& queue : reuse_) {
        if (queue.identifier == identifier) return &queue;
    }
    for (auto& queue : reuse_) {
        if (queue.identifier->isEqualToString(identifier)) return &queue;
    }
    if (!create) return nullptr;
    reuse_.push_back({identifier, {}});
    return &reuse_.back();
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
    auto place = [&](std::map<NSInteger, Ref<UIView>>& shown, NSInteger s, const Ref<UIView>& view, CGRect frame) {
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
                CGRectMake(kTitleInset, 0, std::max<CGFloat>(0, b.size.width - 2 * kTitleInset), b.size.height);
            if (grouped && view->tag() == 1) inset = CGRectMake(kTitleInset, b.size.height - 30, inset.size.width, 22);
            if (grouped && view->tag() == 2)
                inset = CGRectMake(kTitleInset, 8, inset.size.width, b.size.height - 8 - 18);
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

void UITableView::layoutSectionIndex() {
    if (!indexTitles_) {
        if (indexView_) indexView_->removeFromSuperview();
        return;
    }
    if (!indexView_) indexView_ = UITableViewIndex::indexForTable(weakSelf<UITableView>());
    auto index = as<UITableViewIndex>(indexView_);
    index->setTitles(indexTitles_);
    CGRect b = bounds();
    CGRect frame = CGRectMake(CGRectGetMaxX(b) - kIndexWidth, b.origin.y, kIndexWidth, b.size.height);
    if (!(index->frame() == frame)) index->setFrame(frame);
    addSubview(index);
}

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
                    "Invalid update: section %ld has %ld rows after the change, the table expected %ld", long(s),
                    sections_[s].rows, expected[s]),
                nullptr)
                .raise();
        }
    }
}

void UITableView::insertSectionsWithRowAnimation(const Ref<NSIndexSet>& indexes, UITableViewRowAnimation animation) {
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

void UITableView::deleteSectionsWithRowAnimation(const Ref<NSIndexSet>& indexes, UITableViewRowAnimation animation) {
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
                              const std::function<NSInteger(NSInteger)>& mapSection, UITableViewRowAnimation animation,
                              const std::vector<RowKey>& insertedRows, const std::vector<NSInteger>& insertedSections) {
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

// ---------------------------------------------------------------------------------------------------
// Scrolling and selection

void UITableView::scrollToRowAtIndexPath(const Ref<NSIndexPath>& indexPath, UITableViewScrollPosition position,
                                         bool animated) {
    if (!rowExists(indexPath)) {
        UIKitLog("scrollToRowAtIndexPath: no row at %@", indexPath);
        return;
    }
    CGRect rect = rowRect(indexPath->section(), indexPath->row());
    CGFloat height = bounds().size.height;
    CGPoint offset = contentOffset();
    switch (position) {
        case UITableViewScrollPositionTop:
            offset.y = rect.origin.y;
            break;
        case UITableViewScrollPositionMiddle:
            offset.y = CGRectGetMidY(rect) - height / 2;
            break;
        case UITableViewScrollPositionBottom:
            offset.y = CGRectGetMaxY(rect) - height;
            break;
        case UITableViewScrollPositionNone:
            scrollRectToVisible(rect, animated);
            return;
    }
    setContentOffset(clampedContentOffset(offset), animated);
}

void UITableView::setBackgroundView(const Ref<UIView>& view) {
    if (view == backgroundView_) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        // Behind the rows, over the visible part of the table: it does not scroll with them.
        view->setFrame(bounds());
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        insertSubviewAtIndex(view, 0);
    }
}

void UITableView::selectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool animated,
                                       UITableViewScrollPosition position) {
    if (!indexPath) {
        deselectRowAtIndexPath(selectedRow_, animated);
        return;
    }
    if (!rowExists(indexPath)) {
        UIKitLog("selectRowAtIndexPath: no row at %@", indexPath);
        return;
    }
    if (selectedRow_ && !selectedRow_->isEqual(indexPath)) deselectRowAtIndexPath(selectedRow_, animated);
    selectedRow_ = indexPath;
    if (auto cell = cellForRowAtIndexPath(indexPath)) {
        cell->setSelected(true, animated);
        cell->setHighlighted(false);
    }
    if (position != UITableViewScrollPositionNone) scrollToRowAtIndexPath(indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool animated) {
    if (!selectedRow_ || !selectedRow_->isEqual(indexPath)) return;
    if (auto cell = cellForRowAtIndexPath(selectedRow_)) cell->setSelected(false, animated);
    selectedRow_ = nullptr;
}

void UITableView::selectRowByUser(const Ref<NSIndexPath>& indexPath) {
    if (!rowExists(indexPath)) return;
    if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    auto delegate = this->delegate();
    auto table = me();
    Ref<NSIndexPath> target = delegate ? delegate->tableViewWillSelectRowAtIndexPath(table, indexPath) : indexPath;
    if (!target) return;
    if (!rowExists(target)) {
        UIKitLog("tableView:willSelectRowAtIndexPath: answered %@, which is no row", target);
        return;
    }
    if (selectedRow_ && !selectedRow_->isEqual(target)) {
        auto old = selectedRow_;
        Ref<NSIndexPath> deselect = delegate ? delegate->tableViewWillDeselectRowAtIndexPath(table, old) : old;
        if (deselect && selectedRow_ && selectedRow_->isEqual(deselect)) {
            deselectRowAtIndexPath(deselect, false);
            if (delegate) delegate->tableViewDidDeselectRowAtIndexPath(table, deselect);
        }
    }
    selectRowAtIndexPath(target, false, UITableViewScrollPositionNone);
    if (delegate) delegate->tableViewDidSelectRowAtIndexPath(table, target);
}

// ---------------------------------------------------------------------------------------------------
// Editing

void UITableView::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    endSwipeEditing();
    movingRow_ = nullptr;
    moveTarget_ = nullptr;
    editing_ = editing;
    for (auto& [key, cell] : visible_) {
        if (cell->showingDeleteConfirmation()) cell->setShowingDeleteConfirmation(false, nullptr);
        configureCell(cell, NSIndexPath::indexPathForRowInSection(key.second, key.first), me(), dataSource(),
                      delegate());
        cell->layoutIfNeeded();
    }
}

bool UITableView::beginSwipeEditingRowAtIndexPath(const Ref<NSIndexPath>& indexPath) {
    if (editing_ || !rowExists(indexPath)) return false;
    endSwipeEditing();
    auto source = dataSource();
    auto delegate = this->delegate();
    auto table = me();
    if (!source || !source->tableViewCanEditRowAtIndexPath(table, indexPath)) return false;
    UITableViewCellEditingStyle style = delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(table, indexPath)
                                                 : UITableViewCellEditingStyleDelete;
    if (style != UITableViewCellEditingStyleDelete) return false;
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
    for (auto& [key, shown] : visible_) {
        if (shown != cell && shown->showingDeleteConfirmation()) shown->setShowingDeleteConfirmation(false, nullptr);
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
    bool swiped = swipeRow_ && swipeRow_->isEqual(indexPath);
    if (cell->showingDeleteConfirmation()) cell->setShowingDeleteConfirmation(false, nullptr);
    swipeRowDeleted_ = false;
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
        NSInteger s = std::clamp<NSInteger>(path->section(), 0, NSInteger(sections_.size()) - 1);
        NSInteger last = sections_[size_t(s)].rows - (s == movingRow_->section() ? 1 : 0);
        NSInteger r = std::clamp<NSInteger>(path->row(), 0, std::max<NSInteger>(0, last));
        return NSIndexPath::indexPathForRowInSection(r, s);
    };
    auto place = clamp(proposed);
    auto delegate = this->delegate();
    Ref<NSIndexPath> target = delegate ? delegate->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
                                             me(), movingRow_, place)
                                       : place;
    moveTarget_ = target ? clamp(target) : place;
    return moveTarget_;
}

void UITableView::endMovingRow() {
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
    if (fs == ts) {
        source_heights.insert(source_heights.begin() + std::min<NSInteger>(tr, NSInteger(source_heights.size())),
                              height);
        rebuild(sections_[size_t(fs)], source_heights);
    } else {
        rebuild(sections_[size_t(fs)], source_heights);
        auto target_heights = heights(sections_[size_t(ts)]);
        target_heights.insert(target_heights.begin() + std::min<NSInteger>(tr, NSInteger(target_heights.size())),
                              height);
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
    auto mapRow = [=](RowKey k) {
        if (k == RowKey{fs, fr}) return RowKey{ts, tr};
        if (k.first == fs && k.second > fr) --k.second;
        if (k.first == ts && k.second >= tr) ++k.second;
        return k;
    };
    remapShown(mapRow, nullptr);
    if (selectedRow_) {
        RowKey k = mapRow({selectedRow_->section(), selectedRow_->row()});
        selectedRow_ = NSIndexPath::indexPathForRowInSection(k.second, k.first);
    }
    layoutRows(bounds(), UITableViewRowAnimationAutomatic);
    layoutHeadersAndFooters(bounds());
}

// ---------------------------------------------------------------------------------------------------
// The edit menu and the section index

bool UITableView::showMenuForRowAtIndexPath(const Ref<NSIndexPath>& indexPath) {
    menuRow_ = nullptr;
    menuActions_.clear();
    auto delegate = this->delegate();
    if (!delegate || !rowExists(indexPath)) return false;
    auto table = me();
    if (!delegate->tableViewShouldShowMenuForRowAtIndexPath(table, indexPath)) return false;
    std::vector<SEL> actions;
    for (const SEL& action : kMenuActions) {
        if (delegate->tableViewCanPerformActionForRowAtIndexPathWithSender(table, action, indexPath, table)) {
            actions.push_back(action);
        }
    }
    if (actions.empty()) return false;
    menuRow_ = indexPath;
    menuActions_ = std::move(actions);
    return true;
}

bool UITableView::chooseMenuAction(const SEL& action) {
    if (!menuRow_ || std::find(menuActions_.begin(), menuActions_.end(), action) == menuActions_.end()) return false;
    auto row = menuRow_;
    menuRow_ = nullptr;
    menuActions_.clear();
    auto table = me();
    if (auto delegate = this->delegate())
        delegate->tableViewPerformActionForRowAtIndexPathWithSender(table, action, row, table);
    return true;
}

bool UITableView::tapSectionIndexTitleAtIndex(NSInteger index) {
    loadIfNeeded();
    auto source = dataSource();
    if (!indexTitles_ || !source || index < 0 || index >= NSInteger(indexTitles_->count())) return false;
    NSInteger section = source->tableViewSectionForSectionIndexTitleAtIndex(
        me(), as<NSString>(indexTitles_->objectAtIndex(NSUInteger(index))), index);
    if (section < 0 || section >= NSInteger(sections_.size())) return false;
    setContentOffset(clampedContentOffset(CGPointMake(contentOffset().x, sections_[size_t(section)].top)));
    return true;
}

CGRect UITableView::rectForSectionIndexTitleAtIndex(NSInteger index) {
    loadIfNeeded();
    layoutSectionIndex();
    auto view = as<UITableViewIndex>(indexView_);
    if (!indexTitles_ || !view || index < 0 || index >= NSInteger(indexTitles_->count())) return CGRectZero;
    CGRect frame = view->frame();
    return CGRectMake(frame.origin.x, frame.origin.y + view->firstTitleTop() + CGFloat(index) * kIndexTitleHeight,
                      frame.size.width, kIndexTitleHeight);
}

// ---------------------------------------------------------------------------------------------------
// Touches: a tap selects, a swipe to the left shows the delete button, a long press the edit menu.

Ref<UITableViewCell> UITableView::cellForTouch(const Ref<UITouch>& touch) const {
    for (auto view = touch ? touch->view() : nullptr; view && view.get() != this; view = view->superview()) {
        if (auto cell = as<UITableViewCell>(view)) return isShown(cell) ? cell : nullptr;
    }
    return nullptr;
}

void UITableView::cancelMenuPress() {
    if (menuTimer_) menuTimer_->invalidate();
    menuTimer_ = nullptr;
}

void UITableView::touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    auto touch = as<UITouch>(touches->anyObject());
    if (!touch) return;
    touchDismissesSwipe_ = swipeRow_ != nullptr;
    menuRow_ = nullptr;
    menuActions_.clear();
    touchedCell_ = cellForTouch(touch);
    touchStart_ = touch->locationInView(self<UIView>());
    touchIsTap_ = touchedCell_ != nullptr;
    if (!touchedCell_) return;
    if (!touchDismissesSwipe_ && allowsSelection_ && (!editing_ || allowsSelectionDuringEditing_)) {
        touchedCell_->setHighlighted(true);
    }
    cancelMenuPress();
    Weak<UITableView> weak = weakSelf<UITableView>();
    menuTimer_ =
        NSTimer::scheduledTimerWithTimeInterval(UITableViewMenuPressDuration, false, [weak](const Ref<NSTimer>&) {
            auto table = weak.lock();
            if (!table) return;
            table->menuTimer_ = nullptr;
            if (!table->touchIsTap_ || !table->touchedCell_) return;
            if (table->showMenuForRowAtIndexPath(table->indexPathForCell(table->touchedCell_))) {
                table->touchIsTap_ = false;
                table->touchedCell_->setHighlighted(false);
            }
        });
}

void UITableView::touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    auto touch = as<UITouch>(touches->anyObject());
    if (!touch || !touchIsTap_ || !touchedCell_) return;
    CGPoint at = touch->locationInView(self<UIView>());
    CGFloat dx = at.x - touchStart_.x, dy = at.y - touchStart_.y;
    if (std::fabs(dx) < 10 && std::fabs(dy) < 10) return;
    touchIsTap_ = false;
    cancelMenuPress();
    touchedCell_->setHighlighted(false);
    if (dx < -30 && std::fabs(dy) < 20 && !touchDismissesSwipe_) {
        beginSwipeEditingRowAtIndexPath(indexPathForCell(touchedCell_));
    }
}

void UITableView::touchesEnded(const Ref<NSSet>&, const Ref<UIEvent>&) {
    cancelMenuPress();
    auto cell = touchedCell_;
    bool tap = touchIsTap_;
    touchedCell_ = nullptr;
    touchIsTap_ = false;
    if (touchDismissesSwipe_) {
        // A touch while the delete button shows only hides it.
        touchDismissesSwipe_ = false;
        endSwipeEditing();
        return;
    }
    if (!cell) return;
    cell->setHighlighted(false);
    if (tap) selectRowByUser(indexPathForCell(cell));
}

void UITableView::touchesCancelled(const Ref<NSSet>&, const Ref<UIEvent>&) {
    cancelMenuPress();
    if (touchedCell_) touchedCell_->setHighlighted(false);
    touchedCell_ = nullptr;
    touchIsTap_ = false;
    touchDismissesSwipe_ = false;
}
