/*
 * The switch is made with a zero frame after the table cell's own initialisation and becomes the
 * accessory view.
 */
#include "Kestrel/View/Table/Buildable/Cell/KTableViewSwitchCell.h"

#include "Platform/UIKit/UISwitch.h"

K_DEFINE_CLASS(KTableViewSwitchCell)

void KTableViewSwitchCell::initWithStyleReuseIdentifier(UITableViewCellStyle style,
                                                        const Ref<NSString>& reuseIdentifier) {
    UITableViewCell::initWithStyleReuseIdentifier(style, reuseIdentifier);
    theSwitch_ = UISwitch::switchWithFrame(CGRectZero);
    setAccessoryView(theSwitch_);
}
