/*
 * Keeps a per-thread stack of the current drawing contexts and builds image contexts on it. Plain
 * pushes and image-context begins both add entries. The image functions act only when the top
 * entry came from a begin, so begins and ends must nest with pushes and pops.
 */
#include "Platform/UIKit/UIGraphics.h"

#include <cairo.h>

#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"

namespace {
struct Entry {
    CGContextRef context;
    bool imageContext;
    CGFloat scale;
};

std::vector<Entry>& stack() {
    // Because the stack is thread_local, a context pushed on one thread is never current on
    // another.
    static thread_local std::vector<Entry> entries;
    return entries;
}
}  // namespace

CGContextRef UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().context; }

void UIGraphicsPushContext(const CGContextRef& context) {
    if (context) stack().push_back({context, false, 1});
}

void UIGraphicsPopContext() {
    if (!stack().empty()) stack().pop_back();
}

CGContextRef UIGraphicsCreateBitmapContext(CGSize size, CGFloat scale) {
    if (scale <= 0) scale = UIScreen::mainScreen()->scale();
    auto pixels = CGBitmapPixelSize(size, scale, "UIGraphics: a bitmap context");
    if (!pixels) return nullptr;
    // The surface counts pixels, and the scale transform makes one unit one point.
    return CGContext::contextWithSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels->width, pixels->height),
        CGAffineTransformMakeScale(scale, scale));
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool, CGFloat scale) {
    if (scale <= 0) scale = UIScreen::mainScreen()->scale();
    // An image context whose bitmap is refused is still pushed, without a context: the drawing into it is
    // skipped, it gives no image, and its end pops it rather than a context below it.
    stack().push_back({UIGraphicsCreateBitmapContext(size, scale), true, scale});
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    if (stack().empty() || !stack().back().imageContext) return nullptr;
    const Entry& entry = stack().back();
    if (!entry.context) return nullptr;
    // Cairo may hold back drawing until a flush; flushing first makes that drawing part of the
    // image.
    cairo_surface_flush(entry.context->surface());
    return UIImage::imageWithCGImage(CGImage::imageWithCopyOfSurface(entry.context->surface()), entry.scale);
}

void UIGraphicsEndImageContext() {
    // When the top entry is a pushed plain context, nothing is popped.
    if (!stack().empty() && stack().back().imageContext) stack().pop_back();
}

void UIRectFill(CGRect rect) { CGContextFillRect(UIGraphicsGetCurrentContext(), rect); }
void UIRectFrame(CGRect rect) {
    auto c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // Insetting by half a point puts a line one point wide inside rect instead of straddling its
    // edge.
    CGContextStrokeRect(c, CGRectInset(rect, 0.5f, 0.5f));
}
