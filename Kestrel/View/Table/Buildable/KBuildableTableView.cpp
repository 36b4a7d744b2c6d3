/*
 * Makes the table view and its controller together: initialisation creates the controller and
 * hands it this table, and the destructor clears the controller's table view so the controller
 * keeps no reference to a destroyed table.
 */
#include "Kestrel/View/Table/Buildable/KBuildableTableView.h"

#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"

K_DEFINE_CLASS(KBuildableTableView)

Ref<KBuildableTableView> KBuildableTableView::buildableTableViewWithFrame(CGRect frame, UITableViewStyle style) {
    auto table = make<KBuildableTableView>();
    table->initWithFrameStyle(frame, style);
    return table;
}

KBuildableTableView::~KBuildableTableView() {
    if (controller_) controller_->setTableView(nullptr);
}

void KBuildableTableView::initWithFrameStyle(CGRect frame, UITableViewStyle style) {
    UITableView::initWithFrameStyle(frame, style);
    controller_ = KBuildableTableViewController::controller();
    controller_->setTableView(self<UITableView>());
}
