#pragma once
// A table view that owns the buildable table controller it is drawn from; the controller holds the
// table view without owning it.

#include "Platform/UIKit/UITableView.h"

class KBuildableTableViewController;

class KBuildableTableView : public UITableView {
    K_CLASS(KBuildableTableView, UITableView)
    static Ref<KBuildableTableView> buildableTableViewWithFrame(CGRect frame, UITableViewStyle style);
    ~KBuildableTableView() override;
    // The table view, then its controller, whose table view it becomes.
    void initWithFrameStyle(CGRect frame, UITableViewStyle style) override;

    const Ref<KBuildableTableViewController>& controller() const { return controller_; }

protected:
    KBuildableTableView() = default;

private:
    Ref<KBuildableTableViewController> controller_;
};
