// Laying a table cell out: its editing controls, accessory and delete button, then its content view's
// labels and image by the style, and the separator; again only when something it depends on changed.

#include <algorithm>
#include <cmath>

#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITableViewCellPrivate.h"

// Places a cell's subviews in layoutSubviews. The background views fill the cell, and the editing
// control, reorder grip, accessory and delete button take the edges, which narrow or shift the
// content view. layoutContent then places the image and labels inside the content view by style,
// and the separator goes along the bottom. markForLayout sets layoutPending_ and requests layout.
// layoutSubviews clears that flag and records the bounds size and contentIdentity for later
// comparison.
void UITableViewCell::markForLayout() {
    layoutPending_ = true;
    setNeedsLayout();
}

// Identity is by object pointer, so a new text or font object counts as a change even when its
// content is equal. For the default and value-2 styles the label entries stay null.
std::array<const void*, 5> UITableViewCell::contentIdentity() const {
    // Only the value-1 and subtitle styles size their labels to the text; an image moves the labels.
    bool sized = style_ == UITableViewCellStyleValue1 || style_ == UITableViewCellStyleSubtitle;
    return {sized ? textLabel_->text().get() : nullptr, sized ? textLabel_->font().get() : nullptr,
            sized ? detailTextLabel_->text().get() : nullptr, sized ? detailTextLabel_->font().get() : nullptr,
            imageView_ ? imageView_->image().get() : nullptr};
}

Ref<UITableView> UITableViewCell::tableView() const {
    for (auto view = superview(); view; view = view->superview()) {
        if (auto table = as<UITableView>(view)) return table;
    }
    return nullptr;
}

void UITableViewCell::layoutSubviews() {
    CGRect b = bounds();
    CGFloat left = 0, right = b.size.width;
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
    // In a 320 by 44 cell that indents, left becomes 38. A reorder control then sets right to 282,
    // so the content is 244 wide from x = 38.
    if (editingControl_) {
        editingControl_->setFrame(CGRectMake(0, 0, kUITableViewCellEditingControlWidth, b.size.height));
        if (shouldIndentWhileEditing_) left = kUITableViewCellEditingControlWidth;
    }
    // The accessory gives way to the reorder control while editing.
    Ref<UIView> accessory = accessoryView_ ? accessoryView_ : accessoryTypeView_;
    if (reorderControl_) {
        reorderControl_->setFrame(
            CGRectMake(b.size.width - kUITableViewCellReorderControlWidth, 0, kUITableViewCellReorderControlWidth, b.size.height));
        right = b.size.width - kUITableViewCellReorderControlWidth;
        if (accessory) accessory->setHidden(true);
    } else if (accessory) {
        accessory->setHidden(false);
        CGSize size = accessory->frame().size;
        // A 14 by 11 check mark in a 320 by 44 cell lands at x = 320 - 15 - 14 = 291 and y =
        // round(16.5) = 17, and right becomes 281.
        CGFloat x = b.size.width - kUITableViewCellMargin - size.width;
        accessory->setFrame(CGRectMake(x, std::round((b.size.height - size.height) / 2), size.width, size.height));
        right = x - kUITableViewCellAccessoryGap;
    }
    // The delete button pushes the row's content to the left.
    CGFloat shift = 0;
    if (deleteButton_) {
        // The title's fitted width is rounded up and padded on both sides, so 42.3 gives 43 + 30 =
        // 73. The content then starts 73 points further left and keeps the full right edge,
        // sliding under the button rather than narrowing.
        CGFloat width =
            std::ceil(deleteButton_->titleLabel()->sizeThatFits(CGSizeZero).width) + 2 * kUITableViewCellDeleteButtonPadding;
        deleteButton_->setFrame(CGRectMake(b.size.width - width, 0, width, b.size.height));
        shift = width;
        if (accessory) accessory->setHidden(true);
        right = b.size.width;
    }
    CGRect content = CGRectMake(left - shift, 0, std::max<CGFloat>(0, right - left), b.size.height);
    if (!(contentView_->frame() == content)) contentView_->setFrame(content);
    layoutContent(contentView_->bounds());
    // One device pixel: 0.5 points at scale 2, with any scale below 1 treated as 1.
    CGFloat hairline = 1 / std::max<CGFloat>(1, contentScaleFactor());
    CGFloat inset = kUITableViewCellMargin + CGFloat(indentationLevel_) * indentationWidth_ + left;
    separator_->setFrame(
        CGRectMake(inset, b.size.height - hairline, std::max<CGFloat>(0, b.size.width - inset), hairline));
    // Keeps the separator above subviews added later, reordering only when it is not already last.
    if (subviews().back() != separator_) bringSubviewToFront(separator_);
    layoutPending_ = false;
    laidOutSize_ = b.size;
    laidOutContent_ = contentIdentity();
}

void UITableViewCell::layoutContent(CGRect c) {
    CGFloat x = kUITableViewCellMargin + CGFloat(indentationLevel_) * indentationWidth_;
    CGFloat w = c.size.width, h = c.size.height;
    if (imageView_ && imageView_->image()) {
        CGSize size = imageView_->image()->size();
        // An image keeps its width, is capped at the content height and is centred vertically; the
        // labels start one margin after it. An image view with no image gets a zero frame.
        size.height = std::min(size.height, h);
        imageView_->setFrame(CGRectMake(x, std::round((h - size.height) / 2), size.width, size.height));
        x += size.width + kUITableViewCellMargin;
    } else if (imageView_) {
        imageView_->setFrame(CGRectZero);
    }
    CGFloat available = std::max<CGFloat>(0, w - x - kUITableViewCellMargin);
    auto fit = [](const Ref<UILabel>& label) {
        CGSize s = label->sizeThatFits(CGSizeZero);
        return CGSize{std::ceil(s.width), std::ceil(s.height)};
    };
    switch (style_) {
        case UITableViewCellStyleDefault:
            textLabel_->setFrame(CGRectMake(x, 0, available, h));
            break;
        case UITableViewCellStyleValue1: {
            // With w = 300 and no image, available is 270. A 60-point detail goes at x = 225, and
            // the text gets at most 270 - 60 - 6 = 204; the 6-point gap is dropped when the detail
            // is empty.
            CGSize detail = fit(detailTextLabel_);
            CGFloat dw = std::min(detail.width, available);
            detailTextLabel_->setFrame(
                CGRectMake(w - kUITableViewCellMargin - dw, std::round((h - detail.height) / 2), dw, detail.height));
            CGSize text = fit(textLabel_);
            CGFloat tw = std::min(text.width, std::max<CGFloat>(0, available - dw - (dw > 0 ? 6 : 0)));
            textLabel_->setFrame(CGRectMake(x, std::round((h - text.height) / 2), tw, text.height));
            break;
        }
        case UITableViewCellStyleValue2: {
            CGFloat column = 67;
            // The title column is a fixed 67 points from the margin and ignores the image and
            // indentation offset x; the detail starts at 15 + 67 + 6 = 88.
            textLabel_->setFrame(CGRectMake(kUITableViewCellMargin, 0, column, h));
            CGFloat dx = kUITableViewCellMargin + column + 6;
            detailTextLabel_->setFrame(CGRectMake(dx, 0, std::max<CGFloat>(0, w - dx - kUITableViewCellMargin), h));
            break;
        }
        case UITableViewCellStyleSubtitle: {
            CGSize text = fit(textLabel_), detail = fit(detailTextLabel_);
            // The two fitted heights are stacked and centred together.
            CGFloat top = std::round((h - text.height - detail.height) / 2);
            textLabel_->setFrame(CGRectMake(x, top, available, text.height));
            detailTextLabel_->setFrame(CGRectMake(x, top + text.height, available, detail.height));
            break;
        }
    }
}
