#pragma once
// What the table cell's source files share: its measures and colours, and the controls it draws
// beside its content (UITableViewCellControls.cpp).

#include "Platform/UIKit/UITableViewCell.h"

inline constexpr CGFloat kUITableViewCellMargin = 15;
inline constexpr CGFloat kUITableViewCellEditingControlWidth = 38;
inline constexpr CGFloat kUITableViewCellReorderControlWidth = 38;
inline constexpr CGFloat kUITableViewCellAccessoryGap = 10;
inline constexpr CGFloat kUITableViewCellDeleteButtonPadding = 15;

Ref<UIColor> UITableViewCellDetailGray();
Ref<UIColor> UITableViewCellTintBlue();
Ref<UIColor> UITableViewCellDeleteRed();

// The drawn accessory of a type; the detail types are buttons that tell the cell's table.
Ref<UIView> UITableViewCellMakeAccessory(UITableViewCellAccessoryType type, const Weak<UITableViewCell>& cell);
// The delete or insert control on the left of an editing row.
Ref<UIView> UITableViewCellMakeEditingControl(const Weak<UITableViewCell>& cell);
// The grip on the right of a row that can move.
Ref<UIView> UITableViewCellMakeReorderControl();
