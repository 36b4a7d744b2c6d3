#pragma once
// A buildable row with a switch (its cell view is a KTableViewSwitchCell), no delete control and no
// selection highlight.

#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"

class UISwitch;

class KBuildableTableViewSwitchCell : public KBuildableTableViewCell {
    K_CLASS(KBuildableTableViewSwitchCell, KBuildableTableViewCell)
    static Ref<KBuildableTableViewSwitchCell> switchCell();
    void init() override;

    // The cell view's switch (asking makes the cell view).
    Ref<UISwitch> theSwitch();

protected:
    KBuildableTableViewSwitchCell() = default;
};
