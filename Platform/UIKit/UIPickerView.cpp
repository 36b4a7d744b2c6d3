/*
 * Shows a fixed-size picker that takes its component and row counts from a weakly held data source
 * and its row titles from a weakly held delegate. selected_ holds one selected row per component
 * and is resized and clamped on each reload, and its size sets how many columns are drawn. Each
 * layout rebuilds labels for the selected row and up to two rows on either side, and drawRect
 * draws the selection lines. Only pickRow tells the delegate of a selection; selectRowInComponent
 * changes it without a call.
 */
#include "Platform/UIKit/UIPickerView.h"

#include <algorithm>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UILabel.h"

K_DEFINE_CLASS(UIPickerView)

namespace {
// Rows shown above and below the selected one.
constexpr NSInteger kNeighbours = 2;
}  // namespace

Ref<NSString> UIPickerViewDelegate::pickerViewTitleForRowForComponent(const Ref<UIPickerView>&, NSInteger, NSInteger) {
    return nullptr;
}
void UIPickerViewDelegate::pickerViewDidSelectRowInComponent(const Ref<UIPickerView>&, NSInteger, NSInteger) {}

Ref<UIPickerView> UIPickerView::pickerViewWithFrame(CGRect frame) {
    auto view = make<UIPickerView>();
    view->initWithFrame(frame);
    return view;
}

void UIPickerView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // This class's setFrame keeps only the origin and forces the size to kWidth by kHeight.
    setFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
}

void UIPickerView::setFrame(CGRect frame) { UIView::setFrame({frame.origin, {kWidth, kHeight}}); }

CGSize UIPickerView::sizeThatFits(CGSize) const { return {kWidth, kHeight}; }

void UIPickerView::setDataSource(const Weak<UIPickerViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // Setting a data source or a delegate reloads, so selected_ matches the new component count.
    reloadAllComponents();
}

void UIPickerView::setDelegate(const Weak<UIPickerViewDelegate>& delegate) {
    delegate_ = delegate;
    reloadAllComponents();
}

NSInteger UIPickerView::numberOfComponents() const {
    auto source = dataSource();
    // A negative count from the data source is treated as zero.
    return source ? std::max<NSInteger>(0, source->numberOfComponentsInPickerView(self<UIPickerView>())) : 0;
}

NSInteger UIPickerView::numberOfRowsInComponent(NSInteger component) const {
    auto source = dataSource();
    if (!source || component < 0 || component >= numberOfComponents()) return 0;
    return std::max<NSInteger>(0, source->pickerViewNumberOfRowsInComponent(self<UIPickerView>(), component));
}

NSInteger UIPickerView::selectedRowInComponent(NSInteger component) const {
    // Returns -1 for an unknown component or for one with no rows.
    if (component < 0 || component >= static_cast<NSInteger>(selected_.size())) return -1;
    return selected_[component];
}

void UIPickerView::selectRowInComponent(NSInteger row, NSInteger component, bool) {
    if (component < 0 || component >= static_cast<NSInteger>(selected_.size())) return;
    // Rows out of range are ignored without notifying the delegate.
    if (row < 0 || row >= numberOfRowsInComponent(component)) return;
    selected_[component] = row;
    setNeedsLayout();
}

void UIPickerView::reloadAllComponents() {
    NSInteger components = numberOfComponents();
    // New components start at row 0, and shrinking drops the trailing selections.
    selected_.resize(components, 0);
    for (NSInteger c = 0; c < components; ++c) reloadComponent(c);
    setNeedsLayout();
}

void UIPickerView::reloadComponent(NSInteger component) {
    if (component < 0 || component >= static_cast<NSInteger>(selected_.size())) return;
    NSInteger rows = numberOfRowsInComponent(component);
    // An empty component stores -1, and any other selection is clamped: with 3 rows a stored 5
    // becomes 2.
    selected_[component] = rows == 0 ? -1 : std::clamp<NSInteger>(selected_[component], 0, rows - 1);
    setNeedsLayout();
}

bool UIPickerView::pickRow(NSInteger row, NSInteger component) {
    // Refused while hidden or non-interactive, returning false so the caller knows nothing
    // changed.
    if (!isUserInteractionEnabled() || isHidden()) return false;
    if (component < 0 || component >= static_cast<NSInteger>(selected_.size())) return false;
    if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
    selected_[component] = row;
    setNeedsLayout();
    if (auto d = delegate()) d->pickerViewDidSelectRowInComponent(self<UIPickerView>(), row, component);
    return true;
}

Ref<NSString> UIPickerView::titleFor(NSInteger row, NSInteger component) const {
    Ref<NSString> title;
    if (auto d = delegate()) title = d->pickerViewTitleForRowForComponent(self<UIPickerView>(), row, component);
    // A missing delegate or a null title shows a question mark.
    return title ? title : ns("?");
}

void UIPickerView::layoutSubviews() {
    for (const auto& label : rowLabels_) label->removeFromSuperview();
    rowLabels_.clear();
    // The column count comes from selected_, so it stays as of the last reload even if the data
    // source changed since.
    NSInteger components = static_cast<NSInteger>(selected_.size());
    if (components == 0) return;
    // Columns split the width evenly, and the middle row is centred vertically.
    CGFloat width = bounds().size.width / components;
    CGFloat middle = bounds().size.height / 2;
    for (NSInteger c = 0; c < components; ++c) {
        NSInteger rows = numberOfRowsInComponent(c);
        for (NSInteger offset = -kNeighbours; offset <= kNeighbours; ++offset) {
            NSInteger row = selected_[c] + offset;
            // Rows outside the range are skipped, so fewer than five labels show near the ends:
            // with row 0 of 10 selected, rows 0 to 2 are drawn.
            if (selected_[c] < 0 || row < 0 || row >= rows) continue;
            // At offset 0 the label is centred on the middle, and each neighbour sits one row
            // height further up or down.
            CGFloat y = middle - kRowHeight / 2 + offset * kRowHeight;
            auto label = UILabel::labelWithFrame(CGRectMake(c * width, y, width, kRowHeight));
            label->setText(titleFor(row, c));
            label->setTextAlignment(NSTextAlignmentCenter);
            // The selected row is larger and black, and its neighbours are smaller and grey.
            label->setFont(UIFont::systemFontOfSize(offset == 0 ? 21 : 17));
            label->setTextColor(offset == 0 ? UIColor::blackColor() : UIColor::colorWithWhite(0.6f, 1));
            label->setBackgroundColor(UIColor::clearColor());
            addSubview(label);
            rowLabels_.push_back(label);
        }
    }
}

// The selection band: two thin lines around the middle row.
void UIPickerView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGFloat middle = bounds().size.height / 2;
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite(0.8f, 1)->CGColor());
    // The half-point lines mark the top and bottom edges of the middle row.
    CGContextFillRect(context, CGRectMake(0, middle - kRowHeight / 2, bounds().size.width, 0.5f));
    CGContextFillRect(context, CGRectMake(0, middle + kRowHeight / 2, bounds().size.width, 0.5f));
}
