#pragma once
// What the table's source files share beside the class: the measures of the section index and of the
// header and footer titles, and the description of a change of rows or sections.

#include <vector>

#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UITableView.h"

// The section index's width down the right side; rows leave it free.
inline constexpr CGFloat kUITableViewIndexWidth = 15;
// How far header and footer titles stand in from the table's sides.
inline constexpr CGFloat kUITableViewTitleInset = 15;

// A change of rows or sections, told by where it takes the rows and sections that stood before it.
struct UITableView::RowChange {
    enum Kind { InsertSections, DeleteSections, InsertRows, DeleteRows, MoveRow };
    Kind kind;
    // The sections inserted or deleted, ascending.
    std::vector<NSInteger> sections;
    // The rows inserted (ascending, a row named twice counting twice) or deleted (ascending, once each);
    // for a move, the row and its new place.
    std::vector<RowKey> rows;

    // Where a row or a section stands after the change; a section of -1 when it went away.
    RowKey mapRow(RowKey key) const;
    NSInteger mapSection(NSInteger section) const;
    // Whether the row stands where the change inserted a row or a section.
    bool inserts(RowKey key) const;
    // The part of rows in the section.
    std::pair<std::vector<RowKey>::const_iterator, std::vector<RowKey>::const_iterator> rowsOfSection(
        NSInteger section) const;
};
