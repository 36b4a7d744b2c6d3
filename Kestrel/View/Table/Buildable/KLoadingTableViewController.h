#pragma once
// A table view controller that shows one "Loading..." row, with a spinning grey indicator, until its
// content is ready: in the loading state (1) the table asks a buildable table controller that holds
// that row, in the loaded state (2) the controller itself, so a subclass's own rows show.

#include "Platform/UIKit/UITableViewController.h"

class KBuildableTableViewController;

class KLoadingTableViewController : public UITableViewController {
    K_CLASS(KLoadingTableViewController, UITableViewController)
    static Ref<KLoadingTableViewController> controllerWithStyle(UITableViewStyle style);
    // The table view controller's, then the set-up.
    void initWithStyle(UITableViewStyle style) override;
    // The loading state; it loads the view.
    void setupKLoadingTableViewController();

    // 1 loading, 2 loaded, 0 before the set-up.
    int loadingState() const { return loadingState_; }
    // Another state than 1 or 2 raises KInvalidArgumentException and changes nothing.
    void setLoadingState(int state);
    // Made on first request: the one "Loading..." row.
    Ref<KBuildableTableViewController> loadingTableViewController();

protected:
    KLoadingTableViewController() = default;

private:
    Ref<KBuildableTableViewController> loadingTableViewController_;
    int loadingState_ = 0;
};
