#include "Kestrel/Categories/NSScanner+KNSScannerEnhancements.h"

bool KNSScannerEnhancements_scanCGFloat(const Ref<NSScanner>& scanner, CGFloat* result) {
    return scanner && scanner->scanFloat(result);
}
