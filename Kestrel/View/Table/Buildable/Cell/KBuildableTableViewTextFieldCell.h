#pragma once
// A buildable row of the value-1 style with a text field over the right half of its content view, no
// delete control and no selection highlight.

#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"

class UITextField;

class KBuildableTableViewTextFieldCell : public KBuildableTableViewCell {
    K_CLASS(KBuildableTableViewTextFieldCell, KBuildableTableViewCell)
    static Ref<KBuildableTableViewTextFieldCell> textFieldCell();
    void init() override;

    // Made on first request: from the middle of the content view to 10 points short of its right edge,
    // full height, right-aligned, in the detail text's colour and the label font.
    Ref<UITextField> textField();
    void setTextField(const Ref<UITextField>& textField) { textField_ = textField; }

protected:
    KBuildableTableViewTextFieldCell() = default;

private:
    Ref<UITextField> textField_;
};
