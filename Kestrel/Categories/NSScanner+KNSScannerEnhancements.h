#pragma once
// Scanning a CGFloat (a single-precision float).

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/Foundation.h"

bool KNSScannerEnhancements_scanCGFloat(const Ref<NSScanner>& scanner, CGFloat* result);
