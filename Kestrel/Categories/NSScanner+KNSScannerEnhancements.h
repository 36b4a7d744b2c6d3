#pragma once
// Scanning a CGFloat (a single-precision float).

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSScanner.h"
#include "Platform/System/GeometryTypes.h"

bool KNSScannerEnhancements_scanCGFloat(const Ref<NSScanner>& scanner, CGFloat* result);
