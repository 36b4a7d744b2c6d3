#pragma once
// A table's delegate and data source as one object, and deselecting the selected row.

#include "Platform/UIKit/UITableView.h"

// The delegate when it is the same object as the data source; nil otherwise.
Id delegateAndDataSource(const Ref<UITableView>& tableView);
// Makes the object both the delegate and the data source (each where the object adopts that protocol).
void setDelegateAndDataSource(const Ref<UITableView>& tableView, const Id& object);
// Deselects the row of indexPathForSelectedRow.
void deselectSelectedRow(const Ref<UITableView>& tableView, bool animated);
