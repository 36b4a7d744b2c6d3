#pragma once
// Table cells: the view of one row. A cell of one of four styles holds a text label, a detail text label
// (not in the default style) and an image view in its content view, with an accessory on the right (a
// drawn disclosure indicator, detail button or check mark, or any view), a background view, a selected
// background shown while the row is selected or highlighted, indentation, and the editing controls the
// table asks for: the delete or insert control on the left, the reorder control on the right and the
// delete confirmation button that a swipe shows. The table lays the cell out and drives its states.

#include <array>

#include "Platform/UIKit/UIView.h"

class UILabel;
class UIImageView;
class UIButton;
class UITableView;

enum UITableViewCellStyle : NSInteger {
    UITableViewCellStyleDefault = 0,
    UITableViewCellStyleValue1 = 1,
    UITableViewCellStyleValue2 = 2,
    UITableViewCellStyleSubtitle = 3,
};

enum UITableViewCellSelectionStyle : NSInteger {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue = 1,
    UITableViewCellSelectionStyleGray = 2,
    UITableViewCellSelectionStyleDefault = 3,
};

enum UITableViewCellEditingStyle : NSInteger {
    UITableViewCellEditingStyleNone = 0,
    UITableViewCellEditingStyleDelete = 1,
    UITableViewCellEditingStyleInsert = 2,
};

enum UITableViewCellAccessoryType : NSInteger {
    UITableViewCellAccessoryNone = 0,
    UITableViewCellAccessoryDisclosureIndicator = 1,
    UITableViewCellAccessoryDetailDisclosureButton = 2,
    UITableViewCellAccessoryCheckmark = 3,
    UITableViewCellAccessoryDetailButton = 4,
};

// The height of a cell made without a frame, and of a table's rows unless it is told otherwise.
inline constexpr CGFloat UITableViewCellDefaultHeight = 44;

class UITableViewCell : public UIView {
    K_CLASS(UITableViewCell, UIView)
    static Ref<UITableViewCell> cellWithStyle(UITableViewCellStyle style, const Ref<NSString>& reuseIdentifier);
    // A cell 320 x 44 points of the style; the identifier names the table's reuse queue (nil: no reuse).
    virtual void initWithStyleReuseIdentifier(UITableViewCellStyle style, const Ref<NSString>& reuseIdentifier);
    // The default style without an identifier, at the frame.
    void initWithFrame(CGRect frame) override;

    UITableViewCellStyle style() const { return style_; }
    const Ref<NSString>& reuseIdentifier() const { return reuseIdentifier_; }
    // Called when the table hands the cell out again; returns it to its unselected, unedited state.
    virtual void prepareForReuse();

    const Ref<UIView>& contentView() const { return contentView_; }
    const Ref<UILabel>& textLabel() const { return textLabel_; }
    // Nil in the default style.
    const Ref<UILabel>& detailTextLabel() const { return detailTextLabel_; }
    // Made on first request; nil in the value-2 style. Shown while it has an image.
    Ref<UIImageView> imageView();

    const Ref<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(const Ref<UIView>& view);
    // Made on first need from the selection style unless one is set.
    const Ref<UIView>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(const Ref<UIView>& view);

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // A view in place of the accessory type's drawing.
    const Ref<UIView>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(const Ref<UIView>& view);

    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted, bool animated = false);

    NSInteger indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(NSInteger level);
    CGFloat indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(CGFloat width);
    bool shouldIndentWhileEditing() const { return shouldIndentWhileEditing_; }
    void setShouldIndentWhileEditing(bool indent);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    // The editing style the table gave the row, and whether its delete confirmation button shows.
    UITableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }
    // The button a swipe (or the delete control) shows; nil while none shows.
    const Ref<UIButton>& deleteConfirmationButton() const { return deleteButton_; }
    // The drawn accessory (nil for an accessory view or none), the editing control on the left and the
    // reorder control: what a person taps or drags.
    const Ref<UIView>& accessoryTypeView() const { return accessoryTypeView_; }
    const Ref<UIView>& editingControl() const { return editingControl_; }
    const Ref<UIView>& reorderControl() const { return reorderControl_; }

    // The table the cell is shown in; nil when it is not in one.
    Ref<UITableView> tableView() const;

    // Set by the table: the row's editing style and the confirmation button's title and visibility.
    void setEditingStyleForRow(UITableViewCellEditingStyle style);
    void setShowingDeleteConfirmation(bool showing, const Ref<NSString>& title);
    // Set by the table: whether the row can move, which shows the reorder control while editing.
    void setCanMoveWhileEditing(bool canMove);

    void layoutSubviews() override;
    // Lays the cell out when anything its layout depends on changed since the last time (the table calls
    // it as it hands the cell out): its size, its settings, or the text and image its labels are sized to.
    void layoutForDisplay() {
        // Only the value-1 and subtitle styles size their labels to the text, and an image view appears
        // with a layout pending: other cells' content cannot have changed since their last layout.
        if (layoutPending_ || !(bounds().size == laidOutSize_) ||
            ((style_ == UITableViewCellStyleValue1 || style_ == UITableViewCellStyleSubtitle || imageView_) &&
             contentIdentity() != laidOutContent_)) {
            layoutSubviews();
        }
    }

protected:
    UITableViewCell() = default;

private:
    void updateSelectionAppearance();
    void updateAccessory();
    void updateEditingControls();
    void layoutContent(CGRect contentBounds);
    void markForLayout();
    std::array<const void*, 5> contentIdentity() const;

    // What the table reads of every row it shows comes first, close together: the reuse, the states
    // and what the last layout was made for.
    UITableViewCellStyle style_ = UITableViewCellStyleDefault;
    Ref<NSString> reuseIdentifier_;
    Ref<UILabel> textLabel_;
    Ref<UILabel> detailTextLabel_;
    Ref<UIImageView> imageView_;
    NSInteger indentationLevel_ = 0;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool showingDeleteConfirmation_ = false;
    bool layoutPending_ = true;
    CGSize laidOutSize_{-1, -1};
    std::array<const void*, 5> laidOutContent_{};
    Ref<UIView> contentView_;
    Ref<UIView> backgroundView_;
    Ref<UIView> selectedBackgroundView_;
    bool selectedBackgroundIsOwn_ = false;
    Ref<UIView> separator_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryNone;
    Ref<UIView> accessoryView_;
    Ref<UIView> accessoryTypeView_;
    Ref<UIView> editingControl_;
    Ref<UIView> reorderControl_;
    Ref<UIButton> deleteButton_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleDefault;
    UITableViewCellEditingStyle editingStyle_ = UITableViewCellEditingStyleDelete;
    CGFloat indentationWidth_ = 10;
    bool shouldIndentWhileEditing_ = true;
    bool canMoveWhileEditing_ = false;
};
