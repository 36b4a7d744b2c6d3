/*
 * Treats a table view's delegate and data source as one object: it reads that object back only
 * when both roles hold equal objects, and sets both roles from one object.
 */
#include "Kestrel/Categories/UITableView+KUITableViewEnhancements.h"

#include "Platform/Foundation/NSObject.h"

Id delegateAndDataSource(const Ref<UITableView>& tableView) {
    auto delegate = std::dynamic_pointer_cast<NSObject>(tableView->delegate());
    auto dataSource = std::dynamic_pointer_cast<NSObject>(tableView->dataSource());
    // Equality is isEqual on the two as NSObjects, so a nil delegate, or a role held by something
    // that is not an NSObject, gives nil.
    return delegate && delegate->isEqual(dataSource) ? delegate : nullptr;
}

void setDelegateAndDataSource(const Ref<UITableView>& tableView, const Id& object) {
    // A role whose protocol the object does not adopt gets nil from the failed cast, clearing
    // whatever was set there.
    tableView->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(object));
    tableView->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(object));
}

void deselectSelectedRow(const Ref<UITableView>& tableView, bool animated) {
    tableView->deselectRowAtIndexPath(tableView->indexPathForSelectedRow(), animated);
}
