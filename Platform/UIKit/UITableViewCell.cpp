#include "Platform/UIKit/UITableViewCell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITableView.h"

K_DEFINE_CLASS(UITableViewCell)

namespace {
constexpr CGFloat kMargin = 15;
constexpr CGFloat kEditingControlWidth = 38;
constexpr CGFloat kReorderControlWidth = 38;
constexpr CGFloat kAccessoryGap = 10;
constexpr CGFloat kDeleteButtonPadding = 15;

Ref<UIColor> detailGray() {
    return UIColor::colorWithWhite(0.56f, 1);
}
Ref<UIColor> tintBlue() {
    return UIColor::colorWithRed(0, 0.478f, 1, 1);
}
Ref<UIColor> deleteRed() {
    return UIColor::colorWithRed(1, 0.23f, 0.19f, 1);
}
}  // namespace

// The drawn accessory of a type: the chevron, the check mark, or the detail button (a circled "i"),
// with the chevron after it for the detail disclosure button. The detail types are buttons.
class UITableViewCellAccessory : public UIControl {
    K_CLASS(UITableViewCellAccessory, UIControl)
    static Ref<UITableViewCellAccessory> accessoryOfType(UITableViewCellAccessoryType type,
                                                         const Weak<UITableViewCell>& cell) {
        auto view = make<UITableViewCellAccessory>();
        view->type_ = type;
        view->cell_ = cell;
        CGSize size = sizeOf(type);
        view->initWithFrame(CGRectMake(0, 0, size.width, size.height));
        view->setBackgroundColor(UIColor::clearColor());
        view->setUserInteractionEnabled(isButton(type));
        view->addAction(
            [cell](const Id&) {
                auto c = cell.lock();
                if (!c) return;
                if (auto table = c->tableView()) table->accessoryButtonTappedInCell(c);
            },
            UIControlEventTouchUpInside);
        return view;
    }
    static bool isButton(UITableViewCellAccessoryType type) {
        return type == UITableViewCellAccessoryDetailDisclosureButton || type == UITableViewCellAccessoryDetailButton;
    }
    static CGSize sizeOf(UITableViewCellAccessoryType type) {
        switch (type) {
            case UITableViewCellAccessoryDisclosureIndicator:
                return {8, 13};
            case UITableViewCellAccessoryCheckmark:
                return {14, 11};
            case UITableViewCellAccessoryDetailButton:
                return {22, 22};
            case UITableViewCellAccessoryDetailDisclosureButton:
                return {22 + kMargin + 8, 22};
            default:
                return {0, 0};
        }
    }
    UITableViewCellAccessoryType type() const { return type_; }

    void drawRect(CGRect rect) override {
        auto c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGRect b = bounds();
        CGContextSetLineWidth(c, 2);
        CGContextSetLineCap(c, kCGLineCapRound);
        CGContextSetLineJoin(c, kCGLineJoinRound);
        auto chevron = [&](CGFloat x) {
            CGContextSetStrokeColorWithColor(c, UIColor::colorWithWhite(0.78f, 1)->CGColor());
            CGFloat mid = b.size.height / 2;
            CGContextMoveToPoint(c, x + 1, mid - 5.5f);
            CGContextAddLineToPoint(c, x + 7, mid);
            CGContextAddLineToPoint(c, x + 1, mid + 5.5f);
            CGContextStrokePath(c);
        };
        switch (type_) {
            case UITableViewCellAccessoryDisclosureIndicator:
                chevron(0);
                break;
            case UITableViewCellAccessoryCheckmark:
                CGContextSetStrokeColorWithColor(c, tintColor()->CGColor());
                CGContextMoveToPoint(c, 1, 6);
                CGContextAddLineToPoint(c, 5, 10);
                CGContextAddLineToPoint(c, 13, 1);
                CGContextStrokePath(c);
                break;
            case UITableViewCellAccessoryDetailDisclosureButton:
            case UITableViewCellAccessoryDetailButton: {
                CGContextSetStrokeColorWithColor(c, tintColor()->CGColor());
                CGContextSetFillColorWithColor(c, tintColor()->CGColor());
                CGContextSetLineWidth(c, 1);
                CGContextStrokeEllipseInRect(c, CGRectMake(0.5f, 0.5f, 21, 21));
                CGContextFillEllipseInRect(c, CGRectMake(10, 5, 2, 2));
                CGContextFillRect(c, CGRectMake(10, 9, 2, 8));
                if (type_ == UITableViewCellAccessoryDetailDisclosureButton) chevron(22 + kMargin);
                break;
            }
            default:
                break;
        }
        (void)rect;
    }

protected:
    UITableViewCellAccessory() = default;

private:
    UITableViewCellAccessoryType type_ = UITableViewCellAccessoryNone;
    Weak<UITableViewCell> cell_;
};
K_DEFINE_CLASS(UITableViewCellAccessory)

// The control on the left of an editing row: a red circle with a bar (delete), whose tap shows the
// delete button, or a green circle with a cross (insert), whose tap commits the insertion.
class UITableViewCellEditingControl : public UIControl {
    K_CLASS(UITableViewCellEditingControl, UIControl)
    static Ref<UITableViewCellEditingControl> controlForCell(const Weak<UITableViewCell>& cell) {
        auto control = make<UITableViewCellEditingControl>();
        control->initWithFrame(CGRectMake(0, 0, kEditingControlWidth, UITableViewCellDefaultHeight));
        control->setBackgroundColor(UIColor::clearColor());
        control->addAction(
            [cell](const Id&) {
                auto c = cell.lock();
                auto table = c ? c->tableView() : nullptr;
                if (!table) return;
                if (c->editingStyle() == UITableViewCellEditingStyleInsert) {
                    table->commitEditingOfCell(c, UITableViewCellEditingStyleInsert);
                } else {
                    table->editingControlTappedInCell(c);
                }
            },
            UIControlEventTouchUpInside);
        control->cell_ = cell;
        return control;
    }
    void drawRect(CGRect) override {
        auto c = UIGraphicsGetCurrentContext();
        auto cell = cell_.lock();
        if (!c || !cell) return;
        bool insert = cell->editingStyle() == UITableViewCellEditingStyleInsert;
        CGFloat mid = bounds().size.height / 2;
        CGRect circle = CGRectMake(kMargin - 5, mid - 11, 22, 22);
        CGContextSetFillColorWithColor(
            c, (insert ? UIColor::colorWithRed(0.3f, 0.85f, 0.39f, 1) : deleteRed())->CGColor());
        CGContextFillEllipseInRect(c, circle);
        CGContextSetFillColorWithColor(c, UIColor::whiteColor()->CGColor());
        CGContextFillRect(c, CGRectMake(circle.origin.x + 5, mid - 1, 12, 2));
        if (insert) CGContextFillRect(c, CGRectMake(circle.origin.x + 10, mid - 6, 2, 12));
    }

protected:
    UITableViewCellEditingControl() = default;

private:
    Weak<UITableViewCell> cell_;
};
K_DEFINE_CLASS(UITableViewCellEditingControl)

// The grip on the right of a row that can move: three grey lines.
class UITableViewCellReorderControl : public UIView {
    K_CLASS(UITableViewCellReorderControl, UIView)
    static Ref<UITableViewCellReorderControl> control() {
        auto view = make<UITableViewCellReorderControl>();
        view->initWithFrame(CGRectMake(0, 0, kReorderControlWidth, UITableViewCellDefaultHeight));
        view->setBackgroundColor(UIColor::clearColor());
        return view;
    }
    void drawRect(CGRect) override {
        auto c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGFloat mid = bounds().size.height / 2;
        CGContextSetFillColorWithColor(c, UIColor::colorWithWhite(0.73f, 1)->CGColor());
        for (int i = -1; i <= 1; ++i) CGContextFillRect(c, CGRectMake(8, mid + CGFloat(i) * 5 - 0.5f, 22, 1.5f));
    }

protected:
    UITableViewCellReorderControl() = default;
};
K_DEFINE_CLASS(UITableViewCellReorderControl)

Ref<UITableViewCell> UITableViewCell::cellWithStyle(UITableViewCellStyle style, const Ref<NSString>& reuseIdentifier) {
    auto cell = make<UITableViewCell>();
    cell->initWithStyleReuseIdentifier(style, reuseIdentifier);
    return cell;
}

void UITableViewCell::initWithFrame(CGRect frame) {
    initWithStyleReuseIdentifier(UITableViewCellStyleDefault, nullptr);
    setFrame(frame);
}

void UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle style, const Ref<NSString>& reuseIdentifier) {
    UIView::initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, UITableViewCellDefaultHeight));
    style_ = style;
    reuseIdentifier_ = reuseIdentifier;
    setBackgroundColor(UIColor::whiteColor());
    contentView_ = UIView::viewWithFrame(bounds());
    contentView_->setBackgroundColor(UIColor::clearColor());
    addSubview(contentView_);
    textLabel_ = UILabel::labelWithFrame(CGRectZero);
    textLabel_->setBackgroundColor(UIColor::clearColor());
    textLabel_->setHighlightedTextColor(UIColor::whiteColor());
    if (style == UITableViewCellStyleValue2) {
        textLabel_->setFont(UIFont::boldSystemFontOfSize(12));
        textLabel_->setTextColor(tintBlue());
        textLabel_->setTextAlignment(NSTextAlignmentRight);
    }
    contentView_->addSubview(textLabel_);
    if (style != UITableViewCellStyleDefault) {
        detailTextLabel_ = UILabel::labelWithFrame(CGRectZero);
        detailTextLabel_->setBackgroundColor(UIColor::clearColor());
        detailTextLabel_->setHighlightedTextColor(UIColor::whiteColor());
        switch (style) {
            case UITableViewCellStyleValue1:
                detailTextLabel_->setTextColor(detailGray());
                detailTextLabel_->setTextAlignment(NSTextAlignmentRight);
                break;
            case UITableViewCellStyleValue2:
                detailTextLabel_->setFont(UIFont::systemFontOfSize(15));
                break;
            default:
                detailTextLabel_->setFont(UIFont::systemFontOfSize(12));
                break;
        }
        contentView_->addSubview(detailTextLabel_);
    }
    separator_ = UIView::viewWithFrame(CGRectZero);
    separator_->setBackgroundColor(UIColor::colorWithWhite(0.78f, 1));
    addSubview(separator_);
    markForLayout();
}

Ref<UIImageView> UITableViewCell::imageView() {
    if (!imageView_ && style_ != UITableViewCellStyleValue2) {
        imageView_ = UIImageView::imageViewWithFrame(CGRectZero);
        contentView_->addSubview(imageView_);
        markForLayout();
    }
    return imageView_;
}

void UITableViewCell::prepareForReuse() {
    if (highlighted_) setHighlighted(false);
    if (selected_) setSelected(false);
    if (showingDeleteConfirmation_) setShowingDeleteConfirmation(false, nullptr);
}

void UITableViewCell::setBackgroundView(const Ref<UIView>& view) {
    if (view == backgroundView_) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) insertSubviewAtIndex(view, 0);
    markForLayout();
}

void UITableViewCell::setSelectedBackgroundView(const Ref<UIView>& view) {
    if (view == selectedBackgroundView_) return;
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    selectedBackgroundIsOwn_ = false;
    updateSelectionAppearance();
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    updateAccessory();
}

void UITableViewCell::setAccessoryView(const Ref<UIView>& view) {
    if (view == accessoryView_) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    updateAccessory();
}

void UITableViewCell::updateAccessory() {
    if (accessoryTypeView_) accessoryTypeView_->removeFromSuperview();
    accessoryTypeView_ = nullptr;
    if (accessoryView_) {
        addSubview(accessoryView_);
    } else if (accessoryType_ != UITableViewCellAccessoryNone) {
        accessoryTypeView_ = UITableViewCellAccessory::accessoryOfType(accessoryType_, weakSelf<UITableViewCell>());
        addSubview(accessoryTypeView_);
    }
    markForLayout();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
    if (style == selectionStyle_) return;
    selectionStyle_ = style;
    if (selectedBackgroundIsOwn_) {
        selectedBackgroundView_->removeFromSuperview();
        selectedBackgroundView_ = nullptr;
    }
    updateSelectionAppearance();
}

void UITableViewCell::setSelected(bool selected, bool) {
    if (selected == selected_) return;
    selected_ = selected;
    updateSelectionAppearance();
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateSelectionAppearance();
}

void UITableViewCell::updateSelectionAppearance() {
    bool shows = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
    if (shows && !selectedBackgroundView_) {
        selectedBackgroundView_ = UIView::viewWithFrame(bounds());
        selectedBackgroundView_->setBackgroundColor(
            selectionStyle_ == UITableViewCellSelectionStyleBlue ? tintBlue() : UIColor::colorWithWhite(0.85f, 1));
        selectedBackgroundIsOwn_ = true;
    }
    if (selectedBackgroundView_) {
        if (shows) {
            insertSubviewBelowSubview(selectedBackgroundView_, contentView_);
            selectedBackgroundView_->setFrame(bounds());
        } else {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
    // Only the blue style turns the text white.
    bool light = shows && selectionStyle_ == UITableViewCellSelectionStyleBlue;
    textLabel_->setHighlighted(light);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(light);
}

void UITableViewCell::setIndentationLevel(NSInteger level) {
    indentationLevel_ = level;
    markForLayout();
}

void UITableViewCell::setIndentationWidth(CGFloat width) {
    indentationWidth_ = width;
    markForLayout();
}

void UITableViewCell::setShouldIndentWhileEditing(bool indent) {
    shouldIndentWhileEditing_ = indent;
    markForLayout();
}

void UITableViewCell::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    editing_ = editing;
    updateEditingControls();
}

void UITableViewCell::setEditingStyleForRow(UITableViewCellEditingStyle style) {
    if (style == editingStyle_) return;
    editingStyle_ = style;
    updateEditingControls();
    if (editingControl_) editingControl_->setNeedsDisplay();
}

void UITableViewCell::setCanMoveWhileEditing(bool canMove) {
    if (canMove == canMoveWhileEditing_) return;
    canMoveWhileEditing_ = canMove;
    updateEditingControls();
}

void UITableViewCell::updateEditingControls() {
    bool wantsControl = editing_ && editingStyle_ != UITableViewCellEditingStyleNone;
    if (wantsControl && !editingControl_) {
        editingControl_ = UITableViewCellEditingControl::controlForCell(weakSelf<UITableViewCell>());
        addSubview(editingControl_);
    } else if (!wantsControl && editingControl_) {
        editingControl_->removeFromSuperview();
        editingControl_ = nullptr;
    }
    bool wantsReorder = editing_ && canMoveWhileEditing_;
    if (wantsReorder && !reorderControl_) {
        reorderControl_ = UITableViewCellReorderControl::control();
        addSubview(reorderControl_);
    } else if (!wantsReorder && reorderControl_) {
        reorderControl_->removeFromSuperview();
        reorderControl_ = nullptr;
    }
    markForLayout();
}

void UITableViewCell::setShowingDeleteConfirmation(bool showing, const Ref<NSString>& title) {
    showingDeleteConfirmation_ = showing;
    if (showing) {
        if (!deleteButton_) {
            deleteButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
            deleteButton_->setBackgroundColor(deleteRed());
            deleteButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
            Weak<UITableViewCell> weak = weakSelf<UITableViewCell>();
            deleteButton_->addAction(
                [weak](const Id&) {
                    auto cell = weak.lock();
                    if (auto table = cell ? cell->tableView() : nullptr) {
                        table->commitEditingOfCell(cell, UITableViewCellEditingStyleDelete);
                    }
                },
                UIControlEventTouchUpInside);
            addSubview(deleteButton_);
        }
        deleteButton_->setTitle(title ? title : ns("Delete"), UIControlStateNormal);
    } else if (deleteButton_) {
        deleteButton_->removeFromSuperview();
        deleteButton_ = nullptr;
    }
    markForLayout();
}

void UITableViewCell::markForLayout() {
    layoutPending_ = true;
    setNeedsLayout();
}

std::array<const void*, 5> UITableViewCell::contentIdentity() const {
    // Only the value-1 and subtitle styles size their labels to the text; an image moves the labels.
    bool sized = style_ == UITableViewCellStyleValue1 || style_ == UITableViewCellStyleSubtitle;
    return {sized ? textLabel_->text().get() : nullptr, sized ? textLabel_->font().get() : nullptr,
            sized ? detailTextLabel_->text().get() : nullptr, sized ? detailTextLabel_->font().get() : nullptr,
            imageView_ ? imageView_->image().get() : nullptr};
}

void UITableViewCell::layoutForDisplay() {
    if (layoutPending_ || !(bounds().size == laidOutSize_) || contentIdentity() != laidOutContent_) layoutSubviews();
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
    if (editingControl_) {
        editingControl_->setFrame(CGRectMake(0, 0, kEditingControlWidth, b.size.height));
        if (shouldIndentWhileEditing_) left = kEditingControlWidth;
    }
    // The accessory gives way to the reorder control while editing.
    Ref<UIView> accessory = accessoryView_ ? accessoryView_ : accessoryTypeView_;
    if (reorderControl_) {
        reorderControl_->setFrame(
            CGRectMake(b.size.width - kReorderControlWidth, 0, kReorderControlWidth, b.size.height));
        right = b.size.width - kReorderControlWidth;
        if (accessory) accessory->setHidden(true);
    } else if (accessory) {
        accessory->setHidden(false);
        CGSize size = accessory->frame().size;
        CGFloat x = b.size.width - kMargin - size.width;
        accessory->setFrame(CGRectMake(x, std::round((b.size.height - size.height) / 2), size.width, size.height));
        right = x - kAccessoryGap;
    }
    // The delete button pushes the row's content to the left.
    CGFloat shift = 0;
    if (deleteButton_) {
        CGFloat width =
            std::ceil(deleteButton_->titleLabel()->sizeThatFits(CGSizeZero).width) + 2 * kDeleteButtonPadding;
        deleteButton_->setFrame(CGRectMake(b.size.width - width, 0, width, b.size.height));
        shift = width;
        if (accessory) accessory->setHidden(true);
        right = b.size.width;
    }
    CGRect content = CGRectMake(left - shift, 0, std::max<CGFloat>(0, right - left), b.size.height);
    if (!(contentView_->frame() == content)) contentView_->setFrame(content);
    layoutContent(contentView_->bounds());
    CGFloat hairline = 1 / std::max<CGFloat>(1, contentScaleFactor());
    CGFloat inset = kMargin + CGFloat(indentationLevel_) * indentationWidth_ + left;
    separator_->setFrame(
        CGRectMake(inset, b.size.height - hairline, std::max<CGFloat>(0, b.size.width - inset), hairline));
    if (subviews().back() != separator_) bringSubviewToFront(separator_);
    layoutPending_ = false;
    laidOutSize_ = b.size;
    laidOutContent_ = contentIdentity();
}

void UITableViewCell::layoutContent(CGRect c) {
    CGFloat x = kMargin + CGFloat(indentationLevel_) * indentationWidth_;
    CGFloat w = c.size.width, h = c.size.height;
    if (imageView_ && imageView_->image()) {
        CGSize size = imageView_->image()->size();
        size.height = std::min(size.height, h);
        imageView_->setFrame(CGRectMake(x, std::round((h - size.height) / 2), size.width, size.height));
        x += size.width + kMargin;
    } else if (imageView_) {
        imageView_->setFrame(CGRectZero);
    }
    CGFloat available = std::max<CGFloat>(0, w - x - kMargin);
    auto fit = [](const Ref<UILabel>& label) {
        CGSize s = label->sizeThatFits(CGSizeZero);
        return CGSize{std::ceil(s.width), std::ceil(s.height)};
    };
    switch (style_) {
        case UITableViewCellStyleDefault:
            textLabel_->setFrame(CGRectMake(x, 0, available, h));
            break;
        case UITableViewCellStyleValue1: {
            CGSize detail = fit(detailTextLabel_);
            CGFloat dw = std::min(detail.width, available);
            detailTextLabel_->setFrame(
                CGRectMake(w - kMargin - dw, std::round((h - detail.height) / 2), dw, detail.height));
            CGSize text = fit(textLabel_);
            CGFloat tw = std::min(text.width, std::max<CGFloat>(0, available - dw - (dw > 0 ? 6 : 0)));
            textLabel_->setFrame(CGRectMake(x, std::round((h - text.height) / 2), tw, text.height));
            break;
        }
        case UITableViewCellStyleValue2: {
            CGFloat column = 67;
            textLabel_->setFrame(CGRectMake(kMargin, 0, column, h));
            CGFloat dx = kMargin + column + 6;
            detailTextLabel_->setFrame(CGRectMake(dx, 0, std::max<CGFloat>(0, w - dx - kMargin), h));
            break;
        }
        case UITableViewCellStyleSubtitle: {
            CGSize text = fit(textLabel_), detail = fit(detailTextLabel_);
            CGFloat top = std::round((h - text.height - detail.height) / 2);
            textLabel_->setFrame(CGRectMake(x, top, available, text.height));
            detailTextLabel_->setFrame(CGRectMake(x, top + text.height, available, detail.height));
            break;
        }
    }
}
