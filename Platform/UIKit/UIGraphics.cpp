#include "Platform/UIKit/UIGraphics.h"

#include <cairo.h>

#include <cmath>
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
    int w = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
    return CGContext::contextWithSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h),
                                         CGAffineTransformMakeScale(scale, scale));
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool, CGFloat scale) {
    if (scale <= 0) scale = UIScreen::mainScreen()->scale();
    if (auto context = UIGraphicsCreateBitmapContext(size, scale)) stack().push_back({context, true, scale});
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    if (stack().empty() || !stack().back().imageContext) return nullptr;
    const Entry& entry = stack().back();
    cairo_surface_flush(entry.context->surface());
    return UIImage::imageWithCGImage(CGImage::imageWithCopyOfSurface(entry.context->surface()), entry.scale);
}

void UIGraphicsEndImageContext() {
    if (!stack().empty() && stack().back().imageContext) stack().pop_back();
}

void UIRectFill(CGRect rect) { CGContextFillRect(UIGraphicsGetCurrentContext(), rect); }
void UIRectFrame(CGRect rect) {
    auto c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextStrokeRect(c, CGRectInset(rect, 0.5f, 0.5f));
}
