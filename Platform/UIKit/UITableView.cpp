#include "Platform/UIKit/UITableView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UITableViewPrivate.h"

K_DEFINE_CLASS(UITableView)

namespace {
Ref<UIColor> groupedBackground() {
    return UIColor::colorWithRed(0.94f, 0.94f, 0.96f, 1);
}
}  // namespace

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
    auto delegate = this->delegate();
    bool askHeights = delegate != nullptr;
    for (NSInteger s = 0; s < count; ++s) loadSection(sections_[size_t(s)], s, table, source, delegate, askHeights);
    indexTitles_ = source ? source->sectionIndexTitlesForTableView(table) : nullptr;
    if (indexTitles_ && indexTitles_->count() == 0) indexTitles_ = nullptr;
    placeSections();
}

void UITableView::loadSection(Section& section, NSInteger index, const Ref<UITableView>& table,
                              const Ref<UITableViewDataSource>& source, const Ref<UITableViewDelegate>& delegate,
                              bool& askHeights) {
    section.rows = std::max<NSInteger>(0, source->tableViewNumberOfRowsInSection(table, index));
    section.headerTitle = source->tableViewTitleForHeaderInSection(table, index);
    section.footerTitle = source->tableViewTitleForFooterInSection(table, index);
    section.headerView = delegate ? delegate->tableViewViewForHeaderInSection(table, index) : nullptr;
    section.footerView = delegate ? delegate->tableViewViewForFooterInSection(table, index) : nullptr;
    if (!section.headerView && section.headerTitle)
        section.headerView = makeTitleView(section.headerTitle, true);
    if (!section.footerView && section.footerTitle)
        section.footerView = makeTitleView(section.footerTitle, false);
    CGFloat header =
        delegate ? delegate->tableViewHeightForHeaderInSection(table, index) : UITableViewAutomaticDimension;
    CGFloat footer =
        delegate ? delegate->tableViewHeightForFooterInSection(table, index) : UITableViewAutomaticDimension;
    section.headerHeight = header < 0 ? automaticHeaderHeight(section, index, true) : header;
    section.footerHeight = footer < 0 ? automaticHeaderHeight(section, index, false) : footer;
    section.rowTops.resize(size_t(section.rows) + 1);
    CGFloat y = section.headerHeight;
    NSInteger r = 0;
    for (; r < section.rows && askHeights; ++r) {
        section.rowTops[size_t(r)] = y;
        CGFloat height = rowHeight_;
        auto asked =
            delegate->tableViewHeightForRowAtIndexPath(table, NSIndexPath::indexPathForRowInSection(r, index));
        if (!asked) askHeights = false;
        if (asked && *asked >= 0) height = *asked;
        y += height;
    }
    // Once the delegate gives no heights, every row has the table's. Whole numbers whose sums stay whole
    // in a CGFloat add up exactly, so the k-th top is then y + k * rowHeight, worked out without waiting
    // for the one before it; other heights are added one by one.
    CGFloat* tops = section.rowTops.data();
    auto rest = CGFloat(section.rows - r);
    constexpr auto exactLimit = CGFloat(1LL << std::numeric_limits<CGFloat>::digits);
    if (r < section.rows && std::trunc(y) == y && std::trunc(rowHeight_) == rowHeight_ &&
        std::fabs(y) + rest * std::fabs(rowHeight_) <= exactLimit) {
        CGFloat start = y;
        NSInteger first = r;
        tops[size_t(r++)] = start;
        for (; r < section.rows; ++r) tops[size_t(r)] = start + CGFloat(r - first) * rowHeight_;
        y = start + rest * rowHeight_;
    }
    for (; r < section.rows; ++r) {
        tops[size_t(r)] = y;
        y += rowHeight_;
    }
    tops[size_t(section.rows)] = y;
}

CGFloat UITableView::automaticHeaderHeight(const Section& section, NSInteger index, bool header) const {
    const Ref<UIView>& view = header ? section.headerView : section.footerView;
    const Ref<NSString>& title = header ? section.headerTitle : section.footerTitle;
    bool grouped = style_ == UITableViewStyleGrouped;
    if (view && !title) return view->frame().size.height;
    if (title) {
        if (!grouped) return 22;
        if (header) return index == 0 ? 55 : 38;
        UITextLayout layout =
            UITextLayoutMake(title, UIFont::systemFontOfSize(14),
                             bounds().size.width - 2 * kUITableViewTitleInset, 0, NSLineBreakByWordWrapping);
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

CGFloat UITableView::rowWidth() const {
    return bounds().size.width - (indexTitles_ ? kUITableViewIndexWidth : 0);
}

CGRect UITableView::rowRect(NSInteger s, NSInteger r) const {
    return rowRect(s, r, rowWidth());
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
