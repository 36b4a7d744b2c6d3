/*
 * Image helpers: new images over the same CGImage with another scale or orientation, an image
 * decoded from a URL's data, and a solid rectangle with an optional border drawn in a bitmap
 * context. The scale-only and orientation-only variants take the missing value from the source
 * image and call the combined one.
 */
#include "Kestrel/Categories/UIImage+KUIImageEnhancements.h"

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIGraphics.h"

Ref<UIImage> KUIImageEnhancements_imageWithScaleOrientation(const Ref<UIImage>& image, CGFloat scale,
                                                            UIImageOrientation orientation) {
    return image ? UIImage::imageWithCGImage(image->CGImage(), scale, orientation) : nullptr;
}

Ref<UIImage> KUIImageEnhancements_imageWithScale(const Ref<UIImage>& image, CGFloat scale) {
    return image ? KUIImageEnhancements_imageWithScaleOrientation(image, scale, image->imageOrientation()) : nullptr;
}

Ref<UIImage> KUIImageEnhancements_imageWithOrientation(const Ref<UIImage>& image, UIImageOrientation orientation) {
    return image ? KUIImageEnhancements_imageWithScaleOrientation(image, image->scale(), orientation) : nullptr;
}

Ref<UIImage> KUIImageEnhancements_imageWithContentsOfURL(const Ref<NSURL>& url) {
    // A URL may name any picture: it is decoded within the bound of pictures from outside, shrunk to it
    // when it is larger.
    Ref<NSData> data = fetchURLSynchronously(url);
    return data ? UIImage::imageWithDataToFill(data, CGImageDecodeTargetWithin()) : nullptr;
}

Ref<UIImage> KUIImageEnhancements_solidColorImageWithColorSizeBorderColorBorderWidth(const Ref<UIColor>& color,
                                                                                     CGSize size,
                                                                                     const Ref<UIColor>& borderColor,
                                                                                     CGFloat borderWidth) {
    // The negated test also rejects a NaN width or height, since NaN fails every comparison.
    if (!(size.width > 0 && size.height > 0)) return nullptr;
    // The context is not opaque and has scale 1, so the bitmap is size.width by size.height pixels
    // and anything left undrawn stays transparent.
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetShouldAntialias(context, true);
    CGRect whole = CGRectMake(0, 0, size.width, size.height);
    if (color) {
        CGContextSetFillColorWithColor(context, color->CGColor());
        // The stroke is centred on the rectangle's edge, so half of borderWidth lies inside, and
        // the quarter inset keeps the fill's edge under the border. For 40 by 40 with a border of
        // 4, the fill covers 38 by 38 from (1,1) and the stroke reaches 2 points inward.
        CGContextFillRect(context, CGRectInset(whole, borderWidth / 4, borderWidth / 4));
    }
    if (borderColor && borderWidth > 0) {
        CGContextSetStrokeColorWithColor(context, borderColor->CGColor());
        CGContextStrokeRectWithWidth(context, whole, borderWidth);
    }
    // The image is read while the context is still current, before it is ended.
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
