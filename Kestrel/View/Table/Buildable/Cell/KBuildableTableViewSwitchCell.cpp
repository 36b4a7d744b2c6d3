/*
 * Makes the switch row on top of the buildable cell, with no delete control and no selection
 * highlight; theSwitch reaches the switch through the cell view cast to the switch cell, making
 * that view if needed.
 */
#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewSwitchCell.h"

#include "Kestrel/View/Table/Buildable/Cell/KTableViewSwitchCell.h"

K_DEFINE_CLASS(KBuildableTableViewSwitchCell)

Ref<KBuildableTableViewSwitchCell> KBuildableTableViewSwitchCell::switchCell() {
    auto cell = make<KBuildableTableViewSwitchCell>();
    cell->init();
    return cell;
}

void KBuildableTableViewSwitchCell::init() {
    KBuildableTableViewCell::init();
    // The class first: preset 3 makes the cell view.
    setCellViewClass(KTableViewSwitchCell::classObject());
    setupForCellStyle(3);
}

Ref<UISwitch> KBuildableTableViewSwitchCell::theSwitch() {
    return as<KTableViewSwitchCell>(cellView())->theSwitch();
}
