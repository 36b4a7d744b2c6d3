/*
 * Creates the controller with a style and builds its table in loadView, using the style stored by
 * initWithStyle. It makes the controller the table's data source and delegate. On appearance, the
 * first time reloads the data and later times may clear the selection.
 */
#include "Platform/UIKit/UITableViewController.h"

#include "Platform/UIKit/UIScreen.h"

K_DEFINE_CLASS(UITableViewController)

Ref<UITableViewController> UITableViewController::controllerWithStyle(UITableViewStyle style) {
    auto controller = make<UITableViewController>();
    controller->initWithStyle(style);
    return controller;
}

void UITableViewController::initWithStyle(UITableViewStyle style) {
    style_ = style;
    UIViewController::initWithNibName(nullptr, nullptr);
}

Ref<UITableView> UITableViewController::tableView() {
    return as<UITableView>(view());
}

void UITableViewController::loadView() {
    // The table fills the main screen's application frame and resizes with its superview.
    auto table = UITableView::tableViewWithFrame(UIScreen::mainScreen()->applicationFrame(), style_);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The controller inherits both protocols, so both casts find the controller itself.
    table->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(self()));
    table->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(self()));
    setView(table);
}

void UITableViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    auto table = tableView();
    if (!table) return;
    // The first appearance loads the data instead of deselecting; later appearances deselect only
    // when clearsSelectionOnViewWillAppear_ is set.
    if (!hasAppeared_) {
        hasAppeared_ = true;
        table->reloadData();
    } else if (clearsSelectionOnViewWillAppear_) {
        table->deselectRowAtIndexPath(table->indexPathForSelectedRow(), animated);
    }
}

NSInteger UITableViewController::tableViewNumberOfRowsInSection(const Ref<UITableView>&, NSInteger) {
    return 0;
}

Ref<UITableViewCell> UITableViewController::tableViewCellForRowAtIndexPath(const Ref<UITableView>&,
                                                                           const Ref<NSIndexPath>&) {
    return nullptr;
}
