/*
 * Registers six Core Graphics classes, colour spaces, colours, paths, mutable paths, images and
 * contexts, in one registerClasses call.
 */
#include "Platform/CoreGraphics/CoreGraphicsClasses.h"

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGPath.h"

void registerCoreGraphicsClasses() {
    registerClasses<CGColorSpace, CGColor, CGPath, CGMutablePath, CGImage, CGContext>();
}
