/*
 * Registers the Core Graphics classes, patterns and gradients included.
 */
#include "Platform/CoreGraphics/CoreGraphics.h"

void registerCoreGraphicsClasses() {
    registerClasses<CGColorSpace, CGColor, CGPath, CGMutablePath, CGImage, CGContext, CGPattern, CGGradient>();
}
