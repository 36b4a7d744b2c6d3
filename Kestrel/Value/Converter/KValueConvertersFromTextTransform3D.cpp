// The text converter to 3D transforms: the identity's name, or sixteen numbers after "[", row by row.
#include "Kestrel/Value/Converter/KValueConvertersFromTextPrivate.h"

#include "Kestrel/Categories/NSScanner+KNSScannerEnhancements.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSScanner.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CATransform3D.h"

using kvalue_text::trimmed;

K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToCATransform3D, KValueTypeNSString, KValueTypeCATransform3D)

Id KValueConverterNSStringToCATransform3D::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    // The identity's name is compared exactly, after trimming.
    if (text->isEqualToString("CATransform3DIdentity")) return NSValue::valueWith(CATransform3DIdentity);
    // Only the first "[" counts; text before it is ignored, and a closing "]" is neither needed
    // nor checked.
    NSRange bracket = text->rangeOfString("[");
    if (bracket.location == NSUInteger(NSNotFound)) {
        NSLog("KValueConverterNSStringToCATransform3D: no \"[\" in %@", text);
        return nullptr;
    }
    auto scanner = NSScanner::scannerWithString(text->substringFromIndex(bracket.location + 1));
    CGFloat m[16];
    for (int i = 0; i < 16; ++i) {
        if (!KNSScannerEnhancements_scanCGFloat(scanner, &m[i])) {
            NSLog("KValueConverterNSStringToCATransform3D: %d numbers where sixteen are needed in %@", i, text);
            return nullptr;
        }
        // The comma after each of the first fifteen numbers is consumed when present; its absence
        // is not an error.
        if (i < 15) scanner->scanString(ns(","), nullptr);
    }
    CATransform3D t;
    // Numbers fill the matrix row by row, so m[0..3] become m11..m14 and the translation x, y and
    // z come from positions 12, 13 and 14.
    t.m11 = m[0], t.m12 = m[1], t.m13 = m[2], t.m14 = m[3];
    t.m21 = m[4], t.m22 = m[5], t.m23 = m[6], t.m24 = m[7];
    t.m31 = m[8], t.m32 = m[9], t.m33 = m[10], t.m34 = m[11];
    t.m41 = m[12], t.m42 = m[13], t.m43 = m[14], t.m44 = m[15];
    return NSValue::valueWith(t);
}
