#include "Platform/CoreGraphics/CGContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CGContext)

namespace {
cairo_matrix_t toCairo(CGAffineTransform t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
CGAffineTransform fromCairo(const cairo_matrix_t& m) {
    return {CGFloat(m.xx), CGFloat(m.yx), CGFloat(m.xy), CGFloat(m.yy), CGFloat(m.x0), CGFloat(m.y0)};
}

cairo_operator_t cairoOperator(CGBlendMode mode) {
    switch (mode) {
        case kCGBlendModeMultiply: return CAIRO_OPERATOR_MULTIPLY;
        case kCGBlendModeScreen: return CAIRO_OPERATOR_SCREEN;
        case kCGBlendModeOverlay: return CAIRO_OPERATOR_OVERLAY;
        case kCGBlendModeDarken: return CAIRO_OPERATOR_DARKEN;
        case kCGBlendModeLighten: return CAIRO_OPERATOR_LIGHTEN;
        case kCGBlendModeClear: return CAIRO_OPERATOR_CLEAR;
        case kCGBlendModeCopy: return CAIRO_OPERATOR_SOURCE;
        case kCGBlendModeSourceIn: return CAIRO_OPERATOR_IN;
        case kCGBlendModeDestinationOut: return CAIRO_OPERATOR_DEST_OUT;
        default: return CAIRO_OPERATOR_OVER;
    }
}

cairo_filter_t cairoFilter(CGInterpolationQuality quality) {
    switch (quality) {
        case kCGInterpolationNone: return CAIRO_FILTER_NEAREST;
        case kCGInterpolationLow: return CAIRO_FILTER_FAST;
        case kCGInterpolationHigh: return CAIRO_FILTER_BEST;
        default: return CAIRO_FILTER_GOOD;
    }
}

const CGColorRef& black() {
    static const CGColorRef color = CGColorCreateGenericGray(0, 1);
    return color;
}

// Keeps user-space points: they are transformed by the CTM when they enter the path.
CGAffineTransform ctmOf(const CGContextRef& c) { return c->CTM(); }
}  // namespace

CGContext::~CGContext() {
    if (cairo_) cairo_destroy(cairo_);
    if (surface_) cairo_surface_destroy(surface_);
}

Ref<CGContext> CGContext::contextWithSurface(cairo_surface_t* surface, CGAffineTransform base) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    auto context = make<CGContext>();
    context->surface_ = surface;
    context->cairo_ = cairo_create(surface);
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        context->width_ = static_cast<size_t>(cairo_image_surface_get_width(surface));
        context->height_ = static_cast<size_t>(cairo_image_surface_get_height(surface));
    }
    cairo_matrix_t m = toCairo(base);
    cairo_set_matrix(context->cairo_, &m);
    return context;
}

Ref<CGContext> CGContext::recordingContext(CGSize size) {
    cairo_rectangle_t extents{0, 0, std::max<double>(1, size.width), std::max<double>(1, size.height)};
    auto context = contextWithSurface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents),
                                      CGAffineTransformIdentity);
    context->width_ = static_cast<size_t>(extents.width);
    context->height_ = static_cast<size_t>(extents.height);
    context->recording_ = true;
    return context;
}

void CGContext::saveState() {
    cairo_save(cairo_);
    states_.push_back(states_.back());
}

void CGContext::restoreState() {
    if (states_.size() < 2) return;  // unbalanced restore: ignored, as the platform does
    cairo_restore(cairo_);
    states_.pop_back();
}

CGAffineTransform CGContext::CTM() const {
    cairo_matrix_t m;
    cairo_get_matrix(cairo_, &m);
    return fromCairo(m);
}

void CGContext::applyColor(const CGColorRef& color) {
    const CGColorRef& c = color ? color : black();
    CGFloat rgba[4];
    if (c->getRGBA(rgba)) {
        cairo_set_source_rgba(cairo_, rgba[0], rgba[1], rgba[2], rgba[3] * state().alpha);
        return;
    }
    if (c->patternImage()) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(c->patternImage()->surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_set_source(cairo_, pattern);
        cairo_pattern_destroy(pattern);
    }
}

void CGContext::replayPath() {
    cairo_matrix_t saved;
    cairo_get_matrix(cairo_, &saved);
    cairo_identity_matrix(cairo_);
    cairo_new_path(cairo_);
    CGPoint current{};
    for (const auto& e : path_->elements()) {
        switch (e.type) {
            case kCGPathElementMoveToPoint:
                cairo_move_to(cairo_, e.points[0].x, e.points[0].y);
                current = e.points[0];
                break;
            case kCGPathElementAddLineToPoint:
                cairo_line_to(cairo_, e.points[0].x, e.points[0].y);
                current = e.points[0];
                break;
            case kCGPathElementAddQuadCurveToPoint: {
                CGPoint q = e.points[0], end = e.points[1];
                cairo_curve_to(cairo_, current.x + 2.0 / 3 * (q.x - current.x), current.y + 2.0 / 3 * (q.y - current.y),
                               end.x + 2.0 / 3 * (q.x - end.x), end.y + 2.0 / 3 * (q.y - end.y), end.x, end.y);
                current = end;
                break;
            }
            case kCGPathElementAddCurveToPoint:
                cairo_curve_to(cairo_, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                current = e.points[2];
                break;
            case kCGPathElementCloseSubpath: cairo_close_path(cairo_); break;
        }
    }
    cairo_set_matrix(cairo_, &saved);
}

void CGContext::record(CGContextOperation operation) {
    if (!recording_) return;
    operation.fillColor = state().fillColor ? state().fillColor : black();
    operation.strokeColor = state().strokeColor ? state().strokeColor : black();
    operation.lineWidth = state().lineWidth;
    operation.lineCap = state().lineCap;
    operation.lineJoin = state().lineJoin;
    operation.alpha = state().alpha;
    operations_.push_back(std::move(operation));
}

void CGContext::drawPath(CGPathDrawingMode mode) {
    if (path_->isEmpty()) return;
    bool fill = mode != kCGPathStroke;
    bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    bool stroke = mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
    std::string text = path_->description()->utf8();
    replayPath();
    cairo_set_operator(cairo_, cairoOperator(state().blendMode));
    cairo_set_antialias(cairo_, state().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (fill) {
        cairo_set_fill_rule(cairo_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        applyColor(state().fillColor);
        if (stroke) {
            cairo_fill_preserve(cairo_);
        } else {
            cairo_fill(cairo_);
        }
        record(CGContextOperation(evenOdd ? "eoFillPath" : "fillPath", text));
    }
    if (stroke) {
        cairo_set_line_width(cairo_, state().lineWidth);
        cairo_set_line_cap(cairo_, static_cast<cairo_line_cap_t>(state().lineCap));
        cairo_set_line_join(cairo_, static_cast<cairo_line_join_t>(state().lineJoin));
        applyColor(state().strokeColor);
        cairo_stroke(cairo_);
        record(CGContextOperation("strokePath", text));
    }
    cairo_new_path(cairo_);
    path_->removeAllPoints();
}

void CGContext::clip(bool evenOdd) {
    std::string text = path_->description()->utf8();
    replayPath();
    cairo_set_fill_rule(cairo_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cairo_);
    record(CGContextOperation("clip", text));
    path_->removeAllPoints();
}

void CGContextSaveGState(const CGContextRef& c) {
    if (c) c->saveState();
}
void CGContextRestoreGState(const CGContextRef& c) {
    if (c) c->restoreState();
}
void CGContextSetFillColorWithColor(const CGContextRef& c, const CGColorRef& color) {
    if (c) c->state().fillColor = color;
}
void CGContextSetStrokeColorWithColor(const CGContextRef& c, const CGColorRef& color) {
    if (c) c->state().strokeColor = color;
}
void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGContextSetFillColorWithColor(c, CGColorCreateGenericRGB(r, g, b, a));
}
void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGContextSetStrokeColorWithColor(c, CGColorCreateGenericRGB(r, g, b, a));
}
void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat gray, CGFloat a) {
    CGContextSetFillColorWithColor(c, CGColorCreateGenericGray(gray, a));
}
void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat gray, CGFloat a) {
    CGContextSetStrokeColorWithColor(c, CGColorCreateGenericGray(gray, a));
}
void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha) {
    if (c) c->state().alpha = std::clamp<CGFloat>(alpha, 0, 1);
}
void CGContextSetLineWidth(const CGContextRef& c, CGFloat width) {
    if (c && width >= 0) c->state().lineWidth = width;
}
void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap) {
    if (c) c->state().lineCap = cap;
}
void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join) {
    if (c) c->state().lineJoin = join;
}
void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit) {
    if (c) cairo_set_miter_limit(c->cairo(), limit);
}
void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const CGFloat* lengths, size_t count) {
    if (!c) return;
    std::vector<double> dashes(lengths, lengths + (lengths ? count : 0));
    cairo_set_dash(c->cairo(), dashes.data(), static_cast<int>(dashes.size()), phase);
}
void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality quality) {
    if (c) c->state().interpolation = quality;
}
CGInterpolationQuality CGContextGetInterpolationQuality(const CGContextRef& c) {
    return c ? c->state().interpolation : kCGInterpolationDefault;
}
void CGContextSetShouldAntialias(const CGContextRef& c, bool antialias) {
    if (c) c->state().antialias = antialias;
}
void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode) {
    if (c) c->state().blendMode = mode;
}

void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty) {
    if (c) cairo_translate(c->cairo(), tx, ty);
}
void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy) {
    if (c && sx != 0 && sy != 0) cairo_scale(c->cairo(), sx, sy);
}
void CGContextRotateCTM(const CGContextRef& c, CGFloat angle) {
    if (c) cairo_rotate(c->cairo(), angle);
}
void CGContextConcatCTM(const CGContextRef& c, CGAffineTransform t) {
    if (!c) return;
    double det = double(t.a) * t.d - double(t.b) * t.c;
    if (det == 0) return;  // Cairo refuses singular matrices; drawing through one would show nothing
    cairo_matrix_t m = toCairo(t);
    cairo_transform(c->cairo(), &m);
}
CGAffineTransform CGContextGetCTM(const CGContextRef& c) { return c ? c->CTM() : CGAffineTransformIdentity; }

void CGContextBeginPath(const CGContextRef& c) {
    if (c) c->currentPath()->removeAllPoints();
}
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y) {
    if (!c) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->moveToPoint(&m, {x, y});
}
void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y) {
    if (!c) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->addLineToPoint(&m, {x, y});
}
void CGContextAddCurveToPoint(const CGContextRef& c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y) {
    if (!c) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->addCurveToPoint(&m, {cp1x, cp1y}, {cp2x, cp2y}, {x, y});
}
void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
    if (!c) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->addQuadCurveToPoint(&m, {cpx, cpy}, {x, y});
}
void CGContextAddArc(const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
    if (!c) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->addArc(&m, {x, y}, radius, startAngle, endAngle, clockwise != 0);
}
void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
    if (!c) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->addArcToPoint(&m, {x1, y1}, {x2, y2}, radius);
}
void CGContextAddRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->addRect(&m, rect);
}
void CGContextAddEllipseInRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->addEllipseInRect(&m, rect);
}
void CGContextAddLines(const CGContextRef& c, const CGPoint* points, size_t count) {
    if (!c || !points) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->addLines(&m, std::vector<CGPoint>(points, points + count));
}
void CGContextAddPath(const CGContextRef& c, const CGPathRef& path) {
    if (!c) return;
    CGAffineTransform m = ctmOf(c);
    c->currentPath()->addPath(&m, path);
}
void CGContextClosePath(const CGContextRef& c) {
    if (c) c->currentPath()->closeSubpath();
}
bool CGContextIsPathEmpty(const CGContextRef& c) { return !c || c->currentPath()->isEmpty(); }
CGPoint CGContextGetPathCurrentPoint(const CGContextRef& c) {
    if (!c || c->currentPath()->isEmpty()) return CGPointZero;
    return CGPointApplyAffineTransform(c->currentPath()->currentPoint(), CGAffineTransformInvert(c->CTM()));
}

void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode) {
    if (c) c->drawPath(mode);
}
void CGContextFillPath(const CGContextRef& c) { CGContextDrawPath(c, kCGPathFill); }
void CGContextEOFillPath(const CGContextRef& c) { CGContextDrawPath(c, kCGPathEOFill); }
void CGContextStrokePath(const CGContextRef& c) { CGContextDrawPath(c, kCGPathStroke); }

void CGContextFillRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    CGContextBeginPath(c);
    CGContextAddRect(c, rect);
    CGContextFillPath(c);
}
void CGContextStrokeRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    CGContextBeginPath(c);
    CGContextAddRect(c, rect);
    CGContextStrokePath(c);
}
void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width) {
    if (!c) return;
    CGContextSaveGState(c);
    CGContextSetLineWidth(c, width);
    CGContextStrokeRect(c, rect);
    CGContextRestoreGState(c);
}
void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextFillPath(c);
}
void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextStrokePath(c);
}
void CGContextStrokeLineSegments(const CGContextRef& c, const CGPoint* points, size_t count) {
    if (!c || !points) return;
    CGContextBeginPath(c);
    for (size_t i = 0; i + 1 < count; i += 2) {
        CGContextMoveToPoint(c, points[i].x, points[i].y);
        CGContextAddLineToPoint(c, points[i + 1].x, points[i + 1].y);
    }
    CGContextStrokePath(c);
}
void CGContextClearRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    cairo_t* cr = c->cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
    CGContextOperation op("clearRect");
    op.rect = rect;
    c->record(std::move(op));
}

void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image) {
    if (!c || !image || image->width() == 0 || image->height() == 0 || CGRectIsEmpty(rect)) return;
    cairo_t* cr = c->cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
    cairo_scale(cr, rect.size.width / double(image->width()), -rect.size.height / double(image->height()));
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), cairoFilter(c->state().interpolation));
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, double(image->width()), double(image->height()));
    cairo_clip(cr);
    cairo_set_operator(cr, cairoOperator(c->state().blendMode));
    cairo_paint_with_alpha(cr, c->state().alpha);
    cairo_restore(cr);
    CGContextOperation op("drawImage");
    op.rect = rect;
    op.image = image;
    c->record(std::move(op));
}

void CGContextClip(const CGContextRef& c) {
    if (c) c->clip(false);
}
void CGContextEOClip(const CGContextRef& c) {
    if (c) c->clip(true);
}
void CGContextClipToRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    CGContextBeginPath(c);
    CGContextAddRect(c, rect);
    CGContextClip(c);
}
CGRect CGContextGetClipBoundingBox(const CGContextRef& c) {
    if (!c) return CGRectNull;
    double x1, y1, x2, y2;
    cairo_clip_extents(c->cairo(), &x1, &y1, &x2, &y2);
    return CGRectStandardize(CGRectMake(CGFloat(x1), CGFloat(y1), CGFloat(x2 - x1), CGFloat(y2 - y1)));
}
void CGContextFlush(const CGContextRef& c) {
    if (c) cairo_surface_flush(c->surface());
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t, size_t bytesPerRow,
                                   const CGColorSpaceRef&, uint32_t) {
    if (width == 0 || height == 0) return nullptr;
    int w = static_cast<int>(width), h = static_cast<int>(height);
    cairo_surface_t* surface = nullptr;
    if (data) {
        int stride = bytesPerRow ? static_cast<int>(bytesPerRow) : cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
        if (stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w)) return nullptr;
        surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, w, h,
                                                      stride);
    } else {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    // The platform's bitmap contexts have their origin at the bottom left.
    return CGContext::contextWithSurface(surface, CGAffineTransformMake(1, 0, 0, -1, 0, CGFloat(height)));
}

CGImageRef CGBitmapContextCreateImage(const CGContextRef& c) {
    if (!c || !c->surface() || cairo_surface_get_type(c->surface()) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    cairo_surface_flush(c->surface());
    return CGImage::imageWithCopyOfSurface(c->surface());
}
size_t CGBitmapContextGetWidth(const CGContextRef& c) { return c ? c->width() : 0; }
size_t CGBitmapContextGetHeight(const CGContextRef& c) { return c ? c->height() : 0; }
void* CGBitmapContextGetData(const CGContextRef& c) {
    if (!c || !c->surface() || cairo_surface_get_type(c->surface()) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    cairo_surface_flush(c->surface());
    return cairo_image_surface_get_data(c->surface());
}
size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c) {
    if (!c || !c->surface() || cairo_surface_get_type(c->surface()) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
    return static_cast<size_t>(cairo_image_surface_get_stride(c->surface()));
}
