/*
 * Creation, settings and geometry queries of a table view. Setting the delegate, data source or
 * row height sets needsReload_ and asks for layout, so the table loads everything again. The
 * rectangle and hit queries call loadIfNeeded and read sections_, where each Section has its top
 * in content coordinates and rowTops measured from that top, with one entry more than its rows.
 * The cell queries read only visible_, the rows on screen, and never load.
 */
#include "Platform/UIKit/UITableView.h"

#include <algorithm>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIColor.h"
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
    // Stops a pending long-press menu timer along with the table.
    if (menuTimer_) menuTimer_->invalidate();
}

void UITableView::initWithFrame(CGRect frame) {
    initWithFrameStyle(frame, UITableViewStylePlain);
}

void UITableView::initWithFrameStyle(CGRect frame, UITableViewStyle style) {
    // The style is set first because the background below depends on it: grouped tables get a pale
    // grey, plain ones white.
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
// Rectangles

CGFloat UITableView::rowWidth() const {
    // Rows leave room for the section index only while it has titles.
    return bounds().size.width - (indexTitles_ ? kUITableViewIndexWidth : 0);
}

CGRect UITableView::rowRect(NSInteger s, NSInteger r) const {
    return rowRect(s, r, rowWidth());
}


CGRect UITableView::rectForSection(NSInteger s) {
    loadIfNeeded();
    if (s < 0 || s >= NSInteger(sections_.size())) return CGRectZero;
    const Section& section = sections_[size_t(s)];
    // rowTops.back() is where the last row ends, measured from the section's top, so adding the
    // footer height spans the whole section.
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
    // Section tops rise in order, so upper_bound finds the first section starting below the point,
    // and the one before it holds the point: with tops 0, 300 and 700 and y 450, section 1 is
    // picked; a point above the first top hits nothing.
    auto after = std::upper_bound(sections_.begin(), sections_.end(), point.y,
                                  [](CGFloat y, const Section& section) { return y < section.top; });
    if (after == sections_.begin()) return nullptr;
    auto s = NSInteger(after - sections_.begin()) - 1;
    const Section& section = sections_[size_t(s)];
    CGFloat y = point.y - section.top;
    // The same search runs over the rows: with rowTops 22, 66 and 110 and y 50, r is 0; y under 22
    // gives -1, and y at 110 or more gives 2, the row count, and both are refused.
    auto row = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), y);
    auto r = NSInteger(row - section.rowTops.begin()) - 1;
    if (r < 0 || r >= section.rows) return nullptr;
    return NSIndexPath::indexPathForRowInSection(r, s);
}

Ref<NSIndexPath> UITableView::indexPathForCell(const Ref<UITableViewCell>& cell) const {
    // A linear scan of the rows on screen; a queued or off-screen cell is not found.
    for (const auto& [key, shown] : visible_) {
        if (shown == cell) return NSIndexPath::indexPathForRowInSection(key.second, key.first);
    }
    return nullptr;
}

Ref<UITableViewCell> UITableView::cellForRowAtIndexPath(const Ref<NSIndexPath>& indexPath) const {
    // A null path gives nil.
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

// Reads sections_ without loading, so before the first load every section gives nil.
Ref<UIView> UITableView::headerViewForSection(NSInteger s) const {
    return s >= 0 && s < NSInteger(sections_.size()) ? sections_[size_t(s)].headerView : nullptr;
}

Ref<UIView> UITableView::footerViewForSection(NSInteger s) const {
    return s >= 0 && s < NSInteger(sections_.size()) ? sections_[size_t(s)].footerView : nullptr;
}

void UITableView::setBackgroundView(const Ref<UIView>& view) {
    // Setting the same view again does nothing; the old view leaves before the new one goes behind
    // every other subview.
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
