#pragma once
// Images with another scale or orientation over the same bitmap, images read from a URL, and images of
// one colour with a border.

#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"

// A new image over the receiver's bitmap with that scale and orientation.
Ref<UIImage> KUIImageEnhancements_imageWithScaleOrientation(const Ref<UIImage>& image, CGFloat scale,
                                                            UIImageOrientation orientation);
// The same with the receiver's orientation, or with the receiver's scale.
Ref<UIImage> KUIImageEnhancements_imageWithScale(const Ref<UIImage>& image, CGFloat scale);
Ref<UIImage> KUIImageEnhancements_imageWithOrientation(const Ref<UIImage>& image, UIImageOrientation orientation);
// The image decoded from the whole resource at the URL, read while the caller waits
// (fetchURLSynchronously); nil when it cannot be read or is no image. A picture of more than
// kCGImageOutsidePictureMaximumPixels is shrunk to them, its proportions kept, as it is decoded.
Ref<UIImage> KUIImageEnhancements_imageWithContentsOfURL(const Ref<NSURL>& url);
// An image of the size at scale 1, antialiased: the colour fills the rectangle inset by a quarter of the
// border width on every side; with a border colour and a width above 0 the whole rectangle is then
// stroked with that colour and width (half of the line falls outside the image). A nil colour fills
// nothing. nil for an empty size.
Ref<UIImage> KUIImageEnhancements_solidColorImageWithColorSizeBorderColorBorderWidth(const Ref<UIColor>& color,
                                                                                     CGSize size,
                                                                                     const Ref<UIColor>& borderColor,
                                                                                     CGFloat borderWidth);
