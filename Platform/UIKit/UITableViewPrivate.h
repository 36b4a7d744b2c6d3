#pragma once
// What the table's source files share beside the class: the measures of the section index and of the
// header and footer titles.

#include "Platform/System/GeometryTypes.h"

// The section index's width down the right side; rows leave it free.
inline constexpr CGFloat kUITableViewIndexWidth = 15;
// How far header and footer titles stand in from the table's sides.
inline constexpr CGFloat kUITableViewTitleInset = 15;
