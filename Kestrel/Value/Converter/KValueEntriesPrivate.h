// What the source files of the entry readers share.
#pragma once

#include "Kestrel/Value/Converter/KValueEntries.h"

// A structure kind (Point, Size, Rect, AffineTransform, Transform3D, EdgeInsets) of the entry, boxed in an
// NSValue; nil for the other kinds.
Id KValueEntryStructureValue(const Id& entry, KValueEntryKind kind);
