#pragma once
// A buildable row that shows the chosen one of several values on its right and, when tapped, pushes a
// list of the values (a grouped buildable table) with a check mark on the chosen one; choosing a value
// sets it and pops the list. While its list is shown the row is the navigation controller's delegate:
// it keeps the delegate it found, passes the navigation events on to it, and gives the place back when
// the list leaves, by a choice, the back button or any other pop, or when the row is destroyed.

#include <functional>

#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Platform/UIKit/UINavigationController.h"

class KBuildableTableView;

class KBuildableTableViewMultiValueCell : public KBuildableTableViewCell, public UINavigationControllerDelegate {
    K_CLASS(KBuildableTableViewMultiValueCell, KBuildableTableViewCell)
    using ValueLabelBlock = std::function<Ref<NSString>(const Id& value)>;
    static Ref<KBuildableTableViewMultiValueCell> multiValueCell();
    // Preset 9 (value-1 style, disclosure indicator, no delete control), the default label block (the
    // value's description), and the observation of its own did-select and of its three properties.
    void init() override;
    ~KBuildableTableViewMultiValueCell() override;

    // The pushed screen: a plain controller whose view (the main screen's bounds) holds the values table.
    Ref<UIViewController> valuesViewController();
    Ref<KBuildableTableView> valuesTableView();
    // Labels every row of the list and its check marks, then the row's own detail text.
    void updateUserInterface();

    const Ref<NSArray>& values() const { return values_; }
    void setValues(const Ref<NSArray>& values);
    const Id& selectedValue() const { return selectedValue_; }
    void setSelectedValue(const Id& value);
    const ValueLabelBlock& valueLabelBlock() const { return valueLabelBlock_; }
    void setValueLabelBlock(ValueLabelBlock block);
    // Where the list is pushed; must be set before the row is tapped.
    Ref<UINavigationController> navigationController() const { return navigationController_.lock(); }
    void setNavigationController(const Ref<UINavigationController>& controller) { navigationController_ = controller; }

    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                     const Ref<NSDictionary>& change, void* context) override;
    // The row's own did-select: pushes the list (asserts "You must set .navigationController").
    void selfDidSelect(const Ref<NSNotification>& notification);
    // A value's row was chosen.
    void valueCellDidSelect(const Ref<NSNotification>& notification);
    void navigationControllerWillShowViewController(const Ref<UINavigationController>& navigationController,
                                                    const Ref<UIViewController>& viewController,
                                                    bool animated) override;
    void navigationControllerDidShowViewController(const Ref<UINavigationController>& navigationController,
                                                   const Ref<UIViewController>& viewController, bool animated) override;

protected:
    KBuildableTableViewMultiValueCell() = default;

private:
    void rebuildValues();
    Ref<NSString> labelFor(const Id& value) const;
    void takeNavigationDelegate(const Ref<UINavigationController>& navigation);
    void giveBackNavigationDelegate();

    Ref<NSArray> values_;
    Id selectedValue_;
    ValueLabelBlock valueLabelBlock_;
    Weak<UINavigationController> navigationController_;
    Ref<UIViewController> valuesViewController_;
    Ref<KBuildableTableView> valuesTableView_;
    // The navigation controller's delegate before this row took the place, while it holds it.
    Weak<UINavigationControllerDelegate> previousNavigationDelegate_;
    Weak<UINavigationController> delegatedNavigation_;
    bool isNavigationDelegate_ = false;
};
