// The table's model: the sections, rows, heights and titles that the data source and the delegate give,
// loaded on reload and placed one below the other.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITableViewPrivate.h"

// Each accessor below calls this first, so a pending reload runs before sections_ is read.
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
    // The cells go back through recycle from a local list. clear makes visible_ empty, since a
    // moved-from vector is left valid but unspecified.
    auto shown = std::move(visible_);
    visible_.clear();
    for (auto& [key, cell] : shown) recycle(std::move(cell));
    hideQueuedCells();
    // All header and footer views leave, so layoutHeadersAndFooters starts from empty maps after
    // the load.
    for (auto& [section, view] : shownHeaders_) view->removeFromSuperview();
    for (auto& [section, view] : shownFooters_) view->removeFromSuperview();
    shownHeaders_.clear();
    shownFooters_.clear();
    loadSections();
    setNeedsLayout();
}

void UITableView::loadSections() {
    // Cleared first, so an accessor called from inside the data source during the load starts no
    // second reload.
    needsReload_ = false;
    auto source = dataSource();
    auto table = me();
    NSInteger count = source ? std::max<NSInteger>(0, source->numberOfSectionsInTableView(table)) : 0;
    // loadSection sets every field; the sections keep the room of their row lists from the last load.
    sections_.resize(size_t(count));
    auto delegate = this->delegate();
    // Passed by reference through each loadSection. Once the delegate gives no height for one row,
    // no later row of any section is asked. Without a delegate nothing is asked.
    bool askHeights = delegate != nullptr;
    for (NSInteger s = 0; s < count; ++s) loadSection(sections_[size_t(s)], s, table, source, delegate, askHeights);
    indexTitles_ = source ? source->sectionIndexTitlesForTableView(table) : nullptr;
    if (indexTitles_ && indexTitles_->count() == 0) indexTitles_ = nullptr;
    // Runs after every section is loaded, since each top depends on the heights of all sections
    // above it.
    placeSections();
}

// Only reached with a data source, since loadSections asks for no sections without one.
void UITableView::loadSection(Section& section, NSInteger index, const Ref<UITableView>& table,
                              const Ref<UITableViewDataSource>& source, const Ref<UITableViewDelegate>& delegate,
                              bool& askHeights) {
    section.rows = std::max<NSInteger>(0, source->tableViewNumberOfRowsInSection(table, index));
    section.headerTitle = source->tableViewTitleForHeaderInSection(table, index);
    section.footerTitle = source->tableViewTitleForFooterInSection(table, index);
    section.headerView = delegate ? delegate->tableViewViewForHeaderInSection(table, index) : nullptr;
    section.footerView = delegate ? delegate->tableViewViewForFooterInSection(table, index) : nullptr;
    // A title becomes a view only when the delegate gave none for that place.
    if (!section.headerView && section.headerTitle)
        section.headerView = makeTitleView(section.headerTitle, true);
    if (!section.footerView && section.footerTitle)
        section.footerView = makeTitleView(section.footerTitle, false);
    CGFloat header =
        delegate ? delegate->tableViewHeightForHeaderInSection(table, index) : UITableViewAutomaticDimension;
    CGFloat footer =
        delegate ? delegate->tableViewHeightForFooterInSection(table, index) : UITableViewAutomaticDimension;
    // Any negative height is worked out by automaticHeaderHeight instead.
    section.headerHeight = header < 0 ? automaticHeaderHeight(section, index, true) : header;
    section.footerHeight = footer < 0 ? automaticHeaderHeight(section, index, false) : footer;
    // Holds rows + 1 tops, measured from the section's top. The first is at headerHeight and the
    // last at the end of the last row, where the footer begins.
    section.rowTops.resize(size_t(section.rows) + 1);
    CGFloat y = section.headerHeight;
    NSInteger r = 0;
    // The row whose height comes back empty still gets its top and rowHeight_ before the loop
    // stops. A negative answer also gives rowHeight_.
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
    // Whole numbers up to 2 raised to the mantissa's digit count are exact in a CGFloat, so the
    // products below equal the running sums.
    constexpr auto exactLimit = CGFloat(1LL << std::numeric_limits<CGFloat>::digits);
    // For example, header 22, rowHeight_ 44 and four rows with no height given make the tops 22,
    // 66, 110 and 154, with the end at 198.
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

// A view without a title keeps its own height. A title gives 22 in plain style. In grouped style
// it gives 55 for the first header and 38 for the others, and a footer gets its wrapped text
// height, rounded up, plus the 8 and 18 its label is inset by. Neither gives 0 in plain style, and
// in grouped style 35 for the first header and 18 otherwise.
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

// Made with a zero frame that layoutHeadersAndFooters sets. That method recognises the view by tag
// 1 or 2 to inset the label. Only a grouped footer's label wraps.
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

// Each section's height is rowTops.back(), which already includes the header, plus its footer.
// hasSectionViews_ lets layoutHeadersAndFooters skip all work when no section has a view.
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
    // A section outside the table has no rows.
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

