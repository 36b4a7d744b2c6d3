#pragma once
// A table cell with a switch as its accessory view.

#include "Platform/UIKit/UITableViewCell.h"

class UISwitch;

class KTableViewSwitchCell : public UITableViewCell {
    K_CLASS(KTableViewSwitchCell, UITableViewCell)
    void initWithStyleReuseIdentifier(UITableViewCellStyle style, const Ref<NSString>& reuseIdentifier) override;

    const Ref<UISwitch>& theSwitch() const { return theSwitch_; }

protected:
    KTableViewSwitchCell() = default;

private:
    Ref<UISwitch> theSwitch_;
};
