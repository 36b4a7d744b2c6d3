/*
 * Draws the zigzag. The bitmap is cut into 20 equal vertical strips. Each strip is clipped,
 * sheared up or down, and drawn with the whole picture, and the graphics state is restored before
 * the next strip, so no clip or shear carries over.
 */
#include "Kestrel/Image/Command/Internal/KConcertinaImageCommand.h"

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KConcertinaImageCommand)

void KConcertinaImageCommand::applyCommand() {
    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        CGRect rect = CGRectMake(0, 0, size.width, size.height);
        // A 200-point wide picture gives 10-point strips.
        CGFloat strip = size.width / 20;
        for (int n = 0; n < 20; ++n) {
            CGContextSaveGState(context);
            CGContextClipToRect(context, CGRectMake(strip * CGFloat(n), 0, strip, size.height));
            // Even strips shear by 0.4 and odd strips by −0.4. At the edge of a 10-point strip, 5
            // points from its middle, the picture moves 2 points.
            CGFloat k = n % 2 == 0 ? 0.4f : -0.4f;
            // A vertical shear, moved so that the strip's middle stays in place.
            CGContextConcatCTM(context, CGAffineTransformMake(1, k, 0, 1, 0, 0));
            // Strip 3 of width 10 has its middle at x 35, with k −0.4: the translation is 14, and
            // the shear moves x 35 by −14, which cancels it.
            CGContextTranslateCTM(context, 0, -k * strip * (CGFloat(n) + 0.5f));
            CGContextDrawImage(context, rect, bitmap);
            CGContextRestoreGState(context);
        }
    }));
}
