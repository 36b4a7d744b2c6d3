/*
 * Builds a table cell's subview tree and keeps it in step with the cell's state.
 * initWithStyleReuseIdentifier must run first: it creates the content view, the labels the style
 * asks for and the separator, and every later method dereferences contentView_ or textLabel_. Each
 * setter stores a field and then adds, removes or rebuilds subviews. Selection, highlight and
 * selection style all feed updateSelectionAppearance; editing, editing style and movability all
 * feed updateEditingControls. Changes that affect geometry call markForLayout, so the table's next
 * layoutForDisplay runs layoutSubviews.
 */
#include "Platform/UIKit/UITableViewCell.h"

#include "Platform/Foundation/NSLiterals.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITableViewCellPrivate.h"

K_DEFINE_CLASS(UITableViewCell)

Ref<UITableViewCell> UITableViewCell::cellWithStyle(UITableViewCellStyle style, const Ref<NSString>& reuseIdentifier) {
    // The constructor is protected, so cells are made empty and then initialised in a second step.
    auto cell = make<UITableViewCell>();
    cell->initWithStyleReuseIdentifier(style, reuseIdentifier);
    return cell;
}

void UITableViewCell::initWithFrame(CGRect frame) {
    // The styled init sets its own frame, so setFrame must come after it or the caller's frame
    // would be replaced.
    initWithStyleReuseIdentifier(UITableViewCellStyleDefault, nullptr);
    setFrame(frame);
}

void UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle style, const Ref<NSString>& reuseIdentifier) {
    // The width comes from the main screen's bounds and the height from
    // UITableViewCellDefaultHeight; a 375-point-wide screen gives 375 x 44.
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
    // Only the value-2 style restyles the main label: bold 12-point, tinted blue and
    // right-aligned.
    if (style == UITableViewCellStyleValue2) {
        textLabel_->setFont(UIFont::boldSystemFontOfSize(12));
        textLabel_->setTextColor(UITableViewCellTintBlue());
        textLabel_->setTextAlignment(NSTextAlignmentRight);
    }
    contentView_->addSubview(textLabel_);
    // Every style except the default gets a detail label. The switch's default branch covers the
    // subtitle style, the only one left among the declared values.
    if (style != UITableViewCellStyleDefault) {
        detailTextLabel_ = UILabel::labelWithFrame(CGRectZero);
        detailTextLabel_->setBackgroundColor(UIColor::clearColor());
        detailTextLabel_->setHighlightedTextColor(UIColor::whiteColor());
        switch (style) {
            case UITableViewCellStyleValue1:
                detailTextLabel_->setTextColor(UITableViewCellDetailGray());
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
    // The separator is a child of the cell, not of the content view, so content changes never
    // cover or move it.
    separator_ = UIView::viewWithFrame(CGRectZero);
    separator_->setBackgroundColor(UIColor::colorWithWhite(0.78f, 1));
    addSubview(separator_);
    // Marks the cell so the table's first layoutForDisplay lays it out.
    markForLayout();
}

Ref<UIImageView> UITableViewCell::imageView() {
    // The image view is created lazily, and the value-2 style never gets one, so it returns nil on
    // every call. Creating one marks layout, because layoutForDisplay also checks imageView_.
    if (!imageView_ && style_ != UITableViewCellStyleValue2) {
        imageView_ = UIImageView::imageViewWithFrame(CGRectZero);
        contentView_->addSubview(imageView_);
        markForLayout();
    }
    return imageView_;
}

void UITableViewCell::prepareForReuse() {
    // Each state is reset only when it is set, so a clean cell causes no redraw. The editing state
    // is not reset here.
    if (highlighted_) setHighlighted(false);
    if (selected_) setSelected(false);
    if (showingDeleteConfirmation_) setShowingDeleteConfirmation(false, nullptr);
}

void UITableViewCell::setBackgroundView(const Ref<UIView>& view) {
    // Setting the same view again returns early rather than removing and reinserting it. Index 0
    // puts the background beneath every other subview, including the content view.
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
    // A caller-supplied view is marked as not owned, so setSelectionStyle keeps it. Passing nil
    // lets the next visible selection build an owned view again.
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
    // The drawn accessory is rebuilt on every call. An accessory view takes priority over the
    // accessory type, which is only drawn when no view is set.
    if (accessoryTypeView_) accessoryTypeView_->removeFromSuperview();
    accessoryTypeView_ = nullptr;
    if (accessoryView_) {
        addSubview(accessoryView_);
    } else if (accessoryType_ != UITableViewCellAccessoryNone) {
        accessoryTypeView_ = UITableViewCellMakeAccessory(accessoryType_, weakSelf<UITableViewCell>());
        addSubview(accessoryTypeView_);
    }
    markForLayout();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
    if (style == selectionStyle_) return;
    selectionStyle_ = style;
    // Only an owned selected background is discarded, because its colour came from the old style;
    // updateSelectionAppearance rebuilds it in the new colour if it is showing.
    if (selectedBackgroundIsOwn_) {
        selectedBackgroundView_->removeFromSuperview();
        selectedBackgroundView_ = nullptr;
    }
    updateSelectionAppearance();
}

void UITableViewCell::setSelected(bool selected, bool) {
    // The animated flag is ignored. Repeating the current value does nothing.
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
    // A selected or highlighted cell with the gray style shows the background, but the None style
    // never does.
    bool shows = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
    if (shows && !selectedBackgroundView_) {
        // The owned view is blue for the Blue style and 0.85 white for the Gray and Default
        // styles.
        selectedBackgroundView_ = UIView::viewWithFrame(bounds());
        selectedBackgroundView_->setBackgroundColor(
            selectionStyle_ == UITableViewCellSelectionStyleBlue ? UITableViewCellTintBlue() : UIColor::colorWithWhite(0.85f, 1));
        selectedBackgroundIsOwn_ = true;
    }
    if (selectedBackgroundView_) {
        if (shows) {
            // The view sits below the content view so the labels draw over it. Its frame is reset
            // each time because the cell may have been resized since it was made.
            insertSubviewBelowSubview(selectedBackgroundView_, contentView_);
            selectedBackgroundView_->setFrame(bounds());
        } else {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
    // Only the blue style turns the text white.
    bool light = shows && selectionStyle_ == UITableViewCellSelectionStyleBlue;
    // Highlighted labels switch to the white highlighted text colour set in init.
    textLabel_->setHighlighted(light);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(light);
}

void UITableViewCell::setIndentationLevel(NSInteger level) {
    // Unlike the state setters, the indentation setters do not compare values first, so every call
    // marks layout.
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
    // updateEditingControls keeps an existing control rather than recreating it, so the control is
    // redrawn here to show the new style.
    if (editingControl_) editingControl_->setNeedsDisplay();
}

void UITableViewCell::setCanMoveWhileEditing(bool canMove) {
    if (canMove == canMoveWhileEditing_) return;
    canMoveWhileEditing_ = canMove;
    updateEditingControls();
}

void UITableViewCell::updateEditingControls() {
    // Editing with the Delete style shows the control; the None style removes it even while
    // editing.
    bool wantsControl = editing_ && editingStyle_ != UITableViewCellEditingStyleNone;
    if (wantsControl && !editingControl_) {
        editingControl_ = UITableViewCellMakeEditingControl(weakSelf<UITableViewCell>());
        addSubview(editingControl_);
    } else if (!wantsControl && editingControl_) {
        editingControl_->removeFromSuperview();
        editingControl_ = nullptr;
    }
    // The reorder control depends only on editing and movability, not on the editing style.
    bool wantsReorder = editing_ && canMoveWhileEditing_;
    if (wantsReorder && !reorderControl_) {
        reorderControl_ = UITableViewCellMakeReorderControl();
        addSubview(reorderControl_);
    } else if (!wantsReorder && reorderControl_) {
        reorderControl_->removeFromSuperview();
        reorderControl_ = nullptr;
    }
    markForLayout();
}

void UITableViewCell::setShowingDeleteConfirmation(bool showing, const Ref<NSString>& title) {
    // There is no early return, so each call with showing set also refreshes the title.
    showingDeleteConfirmation_ = showing;
    if (showing) {
        if (!deleteButton_) {
            deleteButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
            deleteButton_->setBackgroundColor(UITableViewCellDeleteRed());
            deleteButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
            // The action holds only a weak reference to the cell. A tap commits a delete through
            // the table, and does nothing if the cell is gone or not in a table.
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
        // A nil title falls back to "Delete".
        deleteButton_->setTitle(title ? title : ns("Delete"), UIControlStateNormal);
    } else if (deleteButton_) {
        // Hiding the confirmation discards the button, so the next show builds a new one.
        deleteButton_->removeFromSuperview();
        deleteButton_ = nullptr;
    }
    markForLayout();
}
