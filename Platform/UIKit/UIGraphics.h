#pragma once
// The stack of current drawing contexts of UIKit, and image contexts: bitmaps sized in points at a
// scale, with the y axis pointing down, whose drawing becomes a UIImage.

#include "Platform/CoreGraphics/CGContext.h"

class UIImage;

// The context on top of the stack; nil when there is none.
CGContextRef UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(const CGContextRef& context);
void UIGraphicsPopContext();

// A scale of 0 takes the main screen's. A size whose bitmap is refused (not finite, negative, past the
// bitmap bounds: CGBitmapPixelSize) begins an image context without a current context: drawing into it
// is skipped and it gives no image.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
void UIGraphicsBeginImageContext(CGSize size);
// The drawing so far, nil when the current context is not an image context.
Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

// A context of UIKit's kind over a new bitmap of size x scale pixels (y down, points as units); nil, with
// a log line, when the bitmap is refused (CGBitmapPixelSize).
CGContextRef UIGraphicsCreateBitmapContext(CGSize size, CGFloat scale);

// Fill or outline a rectangle with the current context's colours.
void UIRectFill(CGRect rect);
void UIRectFrame(CGRect rect);
