#pragma once
// The first and the last point of a bezier path, read from its elements.

#include "Platform/UIKit/UIBezierPath.h"

// The point of the path's last move-to element; the zero point when it has none.
CGPoint startPoint(const Ref<UIBezierPath>& path);
// Where the last element leaves the pen: the point of a move-to or line-to, the end of a curve, the start
// of the subpath (the last move-to) after a close; the zero point for an empty path.
CGPoint endPoint(const Ref<UIBezierPath>& path);
