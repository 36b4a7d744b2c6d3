// The multi-value row's list: the pushed screen with its grouped table of the values, rebuilt when the
// values change and relabelled with the check mark on the chosen one.

#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewMultiValueCell.h"

#include "Kestrel/View/Table/Buildable/KBuildableTableView.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIScreen.h"

// Built once and cached: a plain controller whose view takes the main screen's bounds and holds
// the values table, stretched to those bounds.
Ref<UIViewController> KBuildableTableViewMultiValueCell::valuesViewController() {
    if (!valuesViewController_) {
        auto controller = UIViewController::controller();
        auto view = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
        auto table = valuesTableView();
        table->setFrame(view->bounds());
        view->addSubview(table);
        controller->setView(view);
        valuesViewController_ = controller;
    }
    return valuesViewController_;
}

Ref<KBuildableTableView> KBuildableTableViewMultiValueCell::valuesTableView() {
    if (!valuesTableView_) {
        // Also made once; the flexible width and height let the table follow its holder view when
        // that view is resized.
        valuesTableView_ =
            KBuildableTableView::buildableTableViewWithFrame(UIScreen::mainScreen()->bounds(), UITableViewStyleGrouped);
        valuesTableView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    return valuesTableView_;
}

Ref<NSString> KBuildableTableViewMultiValueCell::labelFor(const Id& value) const {
    // Without a label block every label is null.
    return valueLabelBlock_ ? valueLabelBlock_(value) : nullptr;
}

void KBuildableTableViewMultiValueCell::updateUserInterface() {
    if (auto section = valuesTableView()->controller()->firstSection()) {
        auto cells = section->cells();
        for (const Id& object : *cells) {
            auto cell = as<KBuildableTableViewCell>(object);
            auto view = cell->cellView();
            view->textLabel()->setText(labelFor(cell->userInfo()));
            // A row is checked when its userInfo is present and isEqual to the selected value; a
            // null userInfo is never checked, and equal duplicates among the values are all
            // checked.
            bool chosen = cell->userInfo() && cell->userInfo()->isEqual(selectedValue_);
            view->setAccessoryType(chosen ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
        }
    }
    auto view = cellView();
    // The row's own detail text shows the selected value's label; with a cell style that has no
    // detail label this step is skipped.
    if (auto detail = view->detailTextLabel()) {
        detail->setText(labelFor(selectedValue_));
        view->setNeedsLayout();
    }
}

void KBuildableTableViewMultiValueCell::rebuildValues() {
    // A fresh section with one preset-1 row per value, each carrying its value as userInfo and
    // observed for its own did-select; null values leave the section empty.
    auto section = KBuildableTableViewSection::section();
    auto me = self<KBuildableTableViewMultiValueCell>();
    if (values_) {
        for (const Id& value : *values_) {
            auto cell = KBuildableTableViewCell::cell();
            cell->setupForCellStyle(1);
            cell->setUserInfo(value);
            cell->notificationCenter()->addObserver(me, &KBuildableTableViewMultiValueCell::valueCellDidSelect,
                                                    KBuildableTableViewCellDidSelectNotification, cell);
            section->addCell(cell);
        }
    }
    auto table = valuesTableView();
    // The old sections go without animation before the new one is added; the labels are then set
    // and the table reloaded.
    table->controller()->removeAllSectionsWithAnimation(UITableViewRowAnimationNone);
    table->controller()->addSection(section);
    updateUserInterface();
    table->reloadData();
}
