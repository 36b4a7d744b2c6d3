/*
 * Makes the text-field row: the value-1 style is set before preset 3 creates the cell view, and
 * init then adds the field to that view's content view.
 */
#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewTextFieldCell.h"

#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITableViewCell.h"
#include "Platform/UIKit/UITextField.h"

K_DEFINE_CLASS(KBuildableTableViewTextFieldCell)

Ref<KBuildableTableViewTextFieldCell> KBuildableTableViewTextFieldCell::textFieldCell() {
    auto cell = make<KBuildableTableViewTextFieldCell>();
    cell->init();
    return cell;
}

void KBuildableTableViewTextFieldCell::init() {
    KBuildableTableViewCell::init();
    setCellViewStyle(UITableViewCellStyleValue1);
    setupForCellStyle(3);
    cellView()->contentView()->addSubview(textField());
}

Ref<UITextField> KBuildableTableViewTextFieldCell::textField() {
    if (!textField_) {
        auto view = cellView();
        CGSize size = view->contentView()->bounds().size;
        CGFloat w = size.width, h = size.height;
        // For a content view 320 wide and 44 high, the field starts at x 160 and is 150 wide,
        // ending 10 points short of the right edge.
        auto field = UITextField::textFieldWithFrame(CGRectMake(w / 2, 0, w - 10 - w / 2, h));
        field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        field->setContentVerticalAlignment(UIControlContentVerticalAlignmentCenter);
        field->setTextAlignment(NSTextAlignmentRight);
        // Takes the detail label's colour only when this style has a detail label.
        if (auto detail = view->detailTextLabel()) field->setTextColor(detail->textColor());
        field->setFont(UIFont::systemFontOfSize(UIFont::labelFontSize()));
        textField_ = field;
    }
    return textField_;
}
