/*
 * Points the table's delegate and data source either at a cached buildable controller that holds a
 * single "Loading..." row or at this controller itself, then reloads. Construction runs the
 * set-up, which moves the state from 0 to 1, so a new table starts by showing the loading row. A
 * subclass then sets state 2 so that its own rows show.
 */
#include "Kestrel/View/Table/Buildable/KLoadingTableViewController.h"

#include "Kestrel/Categories/UITableView+KUITableViewEnhancements.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KEnhancedUIActivityIndicatorView.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UILabel.h"

K_DEFINE_CLASS(KLoadingTableViewController)

Ref<KLoadingTableViewController> KLoadingTableViewController::controllerWithStyle(UITableViewStyle style) {
    auto controller = make<KLoadingTableViewController>();
    controller->initWithStyle(style);
    return controller;
}

void KLoadingTableViewController::initWithStyle(UITableViewStyle style) {
    UITableViewController::initWithStyle(style);
    setupKLoadingTableViewController();
}

void KLoadingTableViewController::setupKLoadingTableViewController() {
    setLoadingState(1);
}

void KLoadingTableViewController::setLoadingState(int state) {
    // Setting the current state again does nothing and does not reload; loadingState_ starts at 0,
    // so the set-up's first change to 1 always goes through.
    if (state == loadingState_) return;
    auto table = tableView();
    if (state == 2) {
        setDelegateAndDataSource(table, self());
    } else if (state == 1) {
        setDelegateAndDataSource(table, loadingTableViewController());
    } else {
        // This raises before loadingState_ is written, so a bad state leaves both the stored state
        // and the table's data source as they were.
        KInvalidArgumentException::exceptionWithArgumentName("loadingState", NSNumber::numberWithInt(state), this,
                                                             "setLoadingState:", nullptr)
            .raise();
    }
    loadingState_ = state;
    // The reload makes the table ask its new data source for rows at once.
    table->reloadData();
}

Ref<KBuildableTableViewController> KLoadingTableViewController::loadingTableViewController() {
    // The controller is built once and kept in the field, so each switch back to loading reuses
    // the same row.
    if (!loadingTableViewController_) {
        auto controller = KBuildableTableViewController::controller();
        auto section = controller->sectionAfterAdding();
        auto cell = section->cellAfterAdding();
        cell->setupForCellStyle(3);
        // The row shows a UIKit cell built here, with its label set to grey text and an activity
        // indicator as its accessory view.
        auto view = UITableViewCell::cellWithStyle(UITableViewCellStyleValue1, nullptr);
        view->setSelectionStyle(UITableViewCellSelectionStyleNone);
        view->textLabel()->setText(ns("Loading..."));
        view->textLabel()->setTextColor(colorWithRGBAHex(0x888888FF));
        view->setAccessoryView(KEnhancedUIActivityIndicatorView::activityIndicatorViewWithStyle(
            UIActivityIndicatorViewStyleGray, false, nullptr, true));
        cell->setCellView(view);
        loadingTableViewController_ = controller;
    }
    return loadingTableViewController_;
}
