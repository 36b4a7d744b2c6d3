/*
 * Scans a CGFloat with the scanner's float scan; a nil scanner gives false.
 */
#include "Kestrel/Categories/NSScanner+KNSScannerEnhancements.h"

#include "Platform/Foundation/NSScanner.h"

bool KNSScannerEnhancements_scanCGFloat(const Ref<NSScanner>& scanner, CGFloat* result) {
    return scanner && scanner->scanFloat(result);
}
