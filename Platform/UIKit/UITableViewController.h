#pragma once
// Table view controllers: a controller whose view is a table, of the style it was made with, whose
// data source and delegate are the controller itself. The table loads its data when it first appears,
// and the selected row is deselected each time the controller is about to appear (unless told not to).

#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UIViewController.h"

class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    K_CLASS(UITableViewController, UIViewController)
    static Ref<UITableViewController> controllerWithStyle(UITableViewStyle style);
    virtual void initWithStyle(UITableViewStyle style);
    // The plain style.
    void init() override { initWithStyle(UITableViewStylePlain); }

    UITableViewStyle style() const { return style_; }
    // The view, as the table it is (loading it when needed).
    Ref<UITableView> tableView();
    bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelectionOnViewWillAppear_ = clears; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // No rows, and so no cells, until a subclass says otherwise.
    NSInteger tableViewNumberOfRowsInSection(const Ref<UITableView>& tableView, NSInteger section) override;
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                        const Ref<NSIndexPath>& indexPath) override;

protected:
    UITableViewController() = default;

private:
    UITableViewStyle style_ = UITableViewStylePlain;
    bool clearsSelectionOnViewWillAppear_ = true;
    bool hasAppeared_ = false;
};
