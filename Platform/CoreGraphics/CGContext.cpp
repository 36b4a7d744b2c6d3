/*
 * Implements a Core Graphics style drawing context on top of Cairo. A CGContext wraps one Cairo
 * surface and its cairo_t, and the free CGContext* functions check for a null context and forward
 * to it. Path-building calls store points already transformed by the current CTM. drawPath and
 * clip replay those device points into Cairo under the identity matrix, then empty the path.
 * Graphics state lives in two stacks that saveState and restoreState push and pop together:
 * Cairo's own (CTM, clip, dash, miter limit) and the states_ vector of State records (colours,
 * alpha, line style, blend mode, interpolation, span-clip tracking). Bitmaps whose layout differs
 * from Cairo's are converted through a separate layout buffer, and recording contexts log each
 * operation.
 */
#include "Platform/CoreGraphics/CGContext.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGPattern.h"
#include "Platform/CoreGraphics/CGSpanCompositor.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CGContext)

namespace {
// Both types map x' = a·x + c·y + tx and y' = b·x + d·y + ty, so CG's a, b, c, d, tx, ty fill
// cairo_matrix_t's xx, yx, xy, yy, x0, y0 in declaration order.
cairo_matrix_t toCairo(CGAffineTransform t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
// The inverse of toCairo, narrowing each double to CGFloat.
CGAffineTransform fromCairo(const cairo_matrix_t& m) {
    return {CGFloat(m.xx), CGFloat(m.yx), CGFloat(m.xy), CGFloat(m.yy), CGFloat(m.x0), CGFloat(m.y0)};
}

// Only blend modes with a direct Cairo operator are mapped. Every other mode, Normal included,
// falls to OVER (source-over), so an unmapped mode draws as a normal blend.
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

// High quality takes Cairo's good filter (bilinear, box-filtered when shrinking): its best one, a Lanczos
// kernel, costs twenty times as much for a shrink, which effects that draw an image a hundred times
// cannot afford.
cairo_filter_t cairoFilter(CGInterpolationQuality quality) {
    // Any quality other than None and Low, including Default, Medium and High, takes the good
    // filter.
    switch (quality) {
        case kCGInterpolationNone: return CAIRO_FILTER_NEAREST;
        case kCGInterpolationLow: return CAIRO_FILTER_FAST;
        default: return CAIRO_FILTER_GOOD;
    }
}

// A single process-wide callback run for every context that contextWithSurface builds. Its mutex
// lets one thread set the callback while another creates contexts.
struct CreationObserver {
    std::mutex mutex;
    std::function<void(const Ref<CGContext>&)> observer;
};

CreationObserver& creationObserver() {
    // Allocated once and never deleted, so the returned reference stays valid even after static
    // destructors have run.
    static auto* shared = new CreationObserver;
    return *shared;
}

// True only for R G B A ordered layouts (premultiplied-last or skip-last). Every other alpha info
// counts as alpha first.
bool alphaLast(uint32_t info) {
    uint32_t alpha = info & kCGBitmapAlphaInfoMask;
    return alpha == kCGImageAlphaPremultipliedLast || alpha == kCGImageAlphaNoneSkipLast;
}

// Any byte-order field other than 32Little, including the default of zero, is treated as
// big-endian word order.
bool littleEndian(uint32_t info) { return (info & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little; }

// Cairo keeps premultiplied alpha-first pixels as native 32-bit words.
bool isNativeLayout(uint32_t info) {
    // Example: premultiplied-first with 32Little on a little-endian host is native, so Cairo draws
    // straight into the caller's memory. The same info with default byte order on that host is not
    // native and goes through conversion.
    return !alphaLast(info) && littleEndian(info) == (std::endian::native == std::endian::little);
}

const CGColorRef& black() {
    // Created on first use and shared; it is the colour used wherever a null colour reaches
    // drawing or recording.
    static const CGColorRef color = CGColorCreateGenericGray(0, 1);
    return color;
}

// Keeps user-space points: they are transformed by the CTM when they enter the path.
CGAffineTransform ctmOf(const CGContextRef& c) { return c->CTM(); }
}  // namespace

CGContext::~CGContext() {
    // The caller's buffer gets the last drawing.
    synchronizeBitmapData();
    // Runs after synchronizeBitmapData has painted any kept draws, and releases the batch before
    // the Cairo objects below are destroyed.
    keptDraws_.reset();
    // The cairo_t holds its own reference to the surface, so the context's reference is dropped
    // first and the surface's after.
    if (cairo_) cairo_destroy(cairo_);
    if (surface_) cairo_surface_destroy(surface_);
}

// Takes ownership of surface. On a null or failed surface it destroys it and returns null. On
// success the context keeps it until its destructor. Width and height are read only from image
// surfaces. base is kept in base_ for pattern placement.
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
    context->base_ = base;
    // The observer is copied out under the lock and called after the lock is released. An observer
    // that calls setCreationObserver therefore does not block on the same non-recursive mutex.
    std::function<void(const Ref<CGContext>&)> observer;
    {
        CreationObserver& shared = creationObserver();
        std::lock_guard lock(shared.mutex);
        observer = shared.observer;
    }
    if (observer) observer(context);
    return context;
}

void CGContext::setCreationObserver(std::function<void(const Ref<CGContext>&)> observer) {
    CreationObserver& shared = creationObserver();
    std::lock_guard lock(shared.mutex);
    shared.observer = std::move(observer);
}

Ref<CGContext> CGContext::bitmapContext(void* data, size_t width, size_t height, size_t bytesPerRow,
                                        uint32_t bitmapInfo) {
    if (!CGBitmapSizeIsAllowed(width, height, "CGBitmapContextCreate: a bitmap")) return nullptr;
    int w = static_cast<int>(width), h = static_cast<int>(height);
    // Four bytes per pixel, and a bytesPerRow of zero means tightly packed rows: a width of 100
    // gives 400.
    size_t minimumRow = 4 * width;
    if (bytesPerRow == 0) bytesPerRow = minimumRow;
    // Rows shorter than one pixel per four bytes cannot hold the bitmap and are refused.
    if (bytesPerRow < minimumRow) return nullptr;
    bool native = isNativeLayout(bitmapInfo);
    cairo_surface_t* surface = nullptr;
    // Cairo draws into the caller's memory only when the layout already matches its own. Otherwise
    // Cairo owns its pixels and the caller's buffer, if any, is reached by conversion.
    if (data && native) {
        // Cairo's ARGB32 rows must start on 4-byte boundaries, so a stride that is not a multiple
        // of 4 cannot be wrapped.
        if (bytesPerRow % 4 != 0) return nullptr;
        surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, w, h,
                                                      static_cast<int>(bytesPerRow));
    } else {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    // The platform's bitmap contexts have their origin at the bottom left.
    auto context = contextWithSurface(surface, CGAffineTransformMake(1, 0, 0, -1, 0, CGFloat(height)));
    // A failed surface was already destroyed by contextWithSurface.
    if (!context) return nullptr;
    context->bitmapInfo_ = bitmapInfo;
    context->nativeLayout_ = native;
    // layoutBytesPerRow_ keeps the caller's stride, which may differ from Cairo's. Existing caller
    // pixels are copied in so that drawing composites over them.
    if (!native) {
        context->layoutBytesPerRow_ = bytesPerRow;
        // The context's own pixels are laid out only when somebody asks for them.
        if (data) {
            context->layoutData_ = static_cast<unsigned char*>(data);
            context->copyPixelsFromLayout();
        }
    }
    return context;
}

// A non-native context reports the caller's layout stride, not Cairo's. Non-image surfaces report
// 0.
size_t CGContext::bytesPerRow() const {
    if (!nativeLayout_) return layoutBytesPerRow_;
    if (!surface_ || cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
    return static_cast<size_t>(cairo_image_surface_get_stride(surface_));
}

void CGContext::setDrawsClippedImagesBySpans(bool draws) {
    // The flag stays off whenever the span compositor is disabled, whatever the caller asks for.
    drawsClippedImagesBySpans_ = draws && CGSpanCompositorEnabled();
}

// Batched span draws are painted into the surface. This must happen before any Cairo drawing or
// pixel read, or later drawing would land beneath them and reads would miss them.
void CGContext::paintKeptDraws() const {
    if (keptDraws_ && !keptDraws_->empty()) keptDraws_->paint();
}

void* CGContext::bitmapData() {
    if (!surface_ || cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    paintKeptDraws();
    cairo_surface_flush(surface_);
    if (nativeLayout_) return cairo_image_surface_get_data(surface_);
    if (!layoutData_) {
        // Without a caller buffer, the context allocates a zeroed one of stride × height bytes and
        // keeps it. From then on layoutData_ is set and later calls reuse it.
        ownLayoutData_.assign(layoutBytesPerRow_ * height_, 0);
        layoutData_ = ownLayoutData_.data();
    }
    // The buffer is refilled from the surface on every call, so it shows the drawing as of this
    // call.
    copyPixelsToLayout();
    return layoutData_;
}

// Only a caller-supplied layout buffer is refreshed here. An empty ownLayoutData_ with layoutData_
// set means the buffer came from the caller. A context-owned buffer is refreshed by bitmapData
// instead.
void CGContext::synchronizeBitmapData() {
    if (!surface_) return;
    paintKeptDraws();
    cairo_surface_flush(surface_);
    if (!nativeLayout_ && layoutData_ && ownLayoutData_.empty()) copyPixelsToLayout();
}

// A pixel as the layout's 32-bit word: alpha first (A R G B from the high byte down) or last (R G B A),
// stored with the layout's byte order.
void CGContext::copyPixelsToLayout() {
    if (!layoutData_ || !surface_) return;
    paintKeptDraws();
    cairo_surface_flush(surface_);
    const unsigned char* pixels = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    bool last = alphaLast(bitmapInfo_), little = littleEndian(bitmapInfo_);
    for (size_t y = 0; y < height_; ++y) {
        // Each side advances by its own stride, since Cairo may pad rows differently from the
        // caller's layout.
        const auto* in = reinterpret_cast<const uint32_t*>(pixels + y * stride);
        unsigned char* out = layoutData_ + y * layoutBytesPerRow_;
        for (size_t x = 0; x < width_; ++x, out += 4) {
            uint32_t argb = in[x];
            // Alpha last rotates the ARGB word left by one byte: 0x80FF0000 (A 80, R FF) becomes
            // 0xFF000080.
            uint32_t word = last ? (argb << 8) | (argb >> 24) : argb;
            // Bytes are written high byte first, so a little-endian layout swaps first.
            // Alpha-first 0x80FF0000 becomes 0x0000FF80 and is stored as 00 00 FF 80, that is B G
            // R A.
            if (little) word = __builtin_bswap32(word);
            out[0] = static_cast<unsigned char>(word >> 24);
            out[1] = static_cast<unsigned char>(word >> 16);
            out[2] = static_cast<unsigned char>(word >> 8);
            out[3] = static_cast<unsigned char>(word);
        }
    }
}

// Reverses copyPixelsToLayout: four bytes are read high byte first, byte-swapped for little-endian
// layouts, and rotated right one byte when alpha is last.
void CGContext::copyPixelsFromLayout() {
    if (!layoutData_ || !surface_) return;
    // Cairo requires a flush before its pixel memory is touched directly, and a mark_dirty
    // afterwards so that it drops any cached copy of those pixels.
    cairo_surface_flush(surface_);
    unsigned char* pixels = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    bool last = alphaLast(bitmapInfo_), little = littleEndian(bitmapInfo_);
    for (size_t y = 0; y < height_; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(pixels + y * stride);
        const unsigned char* in = layoutData_ + y * layoutBytesPerRow_;
        for (size_t x = 0; x < width_; ++x, in += 4) {
            uint32_t word = uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
            if (little) word = __builtin_bswap32(word);
            out[x] = last ? (word >> 8) | (word << 24) : word;
        }
    }
    cairo_surface_mark_dirty(surface_);
}

Ref<CGContext> CGContext::recordingContext(CGSize size) {
    // The recording has no pixels, but its size becomes the context's width and height (whole numbers).
    auto side = [](CGFloat length) {
        // Non-finite sizes become 1 and finite ones are held to 1…1e9. Example: 0.4 gives 1, NaN
        // gives 1, and 300.7 stays 300.7 in the extents.
        return std::isfinite(length) ? std::clamp<double>(length, 1, 1e9) : 1.0;
    };
    cairo_rectangle_t extents{0, 0, side(size.width), side(size.height)};
    auto context = contextWithSurface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents),
                                      CGAffineTransformIdentity);
    // The stored width and height truncate the extents: 300.7 gives 300.
    context->width_ = static_cast<size_t>(extents.width);
    context->height_ = static_cast<size_t>(extents.height);
    // Turns on logging in record and the path text built by drawPath and clip.
    context->recording_ = true;
    return context;
}

void CGContext::saveState() {
    cairo_save(cairo_);
    // The top State is copied in step with cairo_save, so both stacks keep the same depth. The
    // restore guard below keeps the bottom State, so back() always has an entry.
    states_.push_back(states_.back());
}

void CGContext::restoreState() {
    if (states_.size() < 2) return;  // unbalanced restore: ignored, as the platform does
    cairo_restore(cairo_);
    states_.pop_back();
}

// Read from Cairo, so it includes the base transform. For a bitmap it maps user space to flipped
// device pixels.
CGAffineTransform CGContext::CTM() const {
    cairo_matrix_t m;
    cairo_get_matrix(cairo_, &m);
    return fromCairo(m);
}

// Tried in order: a colour convertible to RGBA, an image-backed pattern colour, then a CGPattern.
// If none of these applies, the source is set to fully transparent.
void CGContext::applyColor(const CGColorRef& color) {
    const CGColorRef& c = color ? color : black();
    CGFloat rgba[4];
    if (c->getRGBA(rgba)) {
        // The colour's alpha is scaled by the state alpha: 0.5 under a context alpha of 0.5 paints
        // at 0.25.
        cairo_set_source_rgba(cairo_, rgba[0], rgba[1], rgba[2], rgba[3] * state().alpha);
        return;
    }
    if (c->patternImage()) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(c->patternImage()->surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_set_source(cairo_, pattern);
        // cairo_set_source takes its own reference, so releasing the local one right away leaves
        // the source alive.
        cairo_pattern_destroy(pattern);
        return;
    }
    // A new cell for every painting operation.
    if (cairo_pattern_t* pattern = c->pattern() ? c->pattern()->makeSource(CTM(), base_, c->alpha() * state().alpha)
                                                : nullptr) {
        cairo_set_source(cairo_, pattern);
        cairo_pattern_destroy(pattern);
        return;
    }
    // A pattern colour without a pattern yet, or whose cell has no area, paints nothing.
    cairo_set_source_rgba(cairo_, 0, 0, 0, 0);
}

void CGContext::applyBlendMode() { cairo_set_operator(cairo_, cairoOperator(state().blendMode)); }

// The path stores points already in device space, so it is replayed under the identity matrix. The
// saved CTM is then put back for the user-space calls that follow.
void CGContext::replayPath() {
    cairo_matrix_t saved;
    cairo_get_matrix(cairo_, &saved);
    cairo_identity_matrix(cairo_);
    cairo_new_path(cairo_);
    // Tracks the end of the last segment, which quadratic segments need as their start. It begins
    // at the origin.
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
                // A quadratic becomes a cubic with control points two thirds of the way toward q.
                // From current (0,0) with q (3,0) and end (3,3), the controls are (2,0) and (3,1).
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

// Does nothing unless the context is recording. It stamps the operation with the state at the
// moment of the call, null colours replaced by black, so the log shows how each operation was
// drawn.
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
    // An empty path draws and records nothing.
    if (path_->isEmpty()) return;
    // Kept span draws are painted first so that this path composites above them, in call order.
    paintKeptDraws();
    // Every mode but stroke fills, and only the three stroke modes stroke. kCGPathEOFillStroke
    // therefore fills even-odd and then strokes.
    bool fill = mode != kCGPathStroke;
    bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    bool stroke = mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
    // The path as text only for a log that keeps it.
    std::string text = recording_ ? path_->description()->utf8() : std::string();
    replayPath();
    // Blend mode and antialiasing live in State, not in Cairo's saved state, so they are set anew
    // for every draw.
    cairo_set_operator(cairo_, cairoOperator(state().blendMode));
    cairo_set_antialias(cairo_, state().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (fill) {
        cairo_set_fill_rule(cairo_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        applyColor(state().fillColor);
        if (stroke) {
            // Keeps Cairo's path after the fill so the stroke below can reuse it.
            cairo_fill_preserve(cairo_);
        } else {
            cairo_fill(cairo_);
        }
        record(CGContextOperation(evenOdd ? "eoFillPath" : "fillPath", text));
    }
    if (stroke) {
        cairo_set_line_width(cairo_, state().lineWidth);
        // These casts rely on CGLineCap and CGLineJoin numbering their cases as Cairo's enums do.
        cairo_set_line_cap(cairo_, static_cast<cairo_line_cap_t>(state().lineCap));
        cairo_set_line_join(cairo_, static_cast<cairo_line_join_t>(state().lineJoin));
        applyColor(state().strokeColor);
        cairo_stroke(cairo_);
        record(CGContextOperation("strokePath", text));
    }
    // Both Cairo's path and the context's path are consumed, so the next drawing starts from an
    // empty path.
    cairo_new_path(cairo_);
    path_->removeAllPoints();
}

// Cairo's state is saved and restored around the identity transform, not the transform set back: Cairo
// would invert the matrix set anew, and its inverse, which maps the draws' patterns, could differ in the
// last bits from the one its own transforms kept, and so change the pixels of the draws Cairo paints.
std::array<double, 4> CGContext::deviceClipExtents() const {
    cairo_save(cairo_);
    cairo_identity_matrix(cairo_);
    std::array<double, 4> extents{};
    // Extents come back as x1, y1, x2, y2 in device pixels. clip() stores them so that
    // drawImageBySpans can detect any clip change since.
    cairo_clip_extents(cairo_, &extents[0], &extents[1], &extents[2], &extents[3]);
    cairo_restore(cairo_);
    return extents;
}

void CGContext::trackClip(bool evenOdd) {
    State& s = state();
    // Once tracking is off in a State, it stays off until restoreState brings back an earlier
    // State, because it is re-armed only below.
    if (!s.clipTracked) return;
    s.clipTracked = false;
    s.spanClip = nullptr;
    if (!drawsClippedImagesBySpans_) return;
    // Only a first path clip over a clip of one whole-pixel rectangle (or none) on an image surface.
    if (path_->isEmpty() || !surface_ || cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_save(cairo_);
    cairo_identity_matrix(cairo_);
    // Read under identity so the rectangles are in device pixels. A clip Cairo cannot list as
    // rectangles, or lists as several, leaves tracking off.
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cairo_);
    cairo_restore(cairo_);
    if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1) {
        const cairo_rectangle_t& r = list->rectangles[0];
        // Whole numbers below 1e7 convert to int exactly: x = 10.5 or a width of 1e8 disqualifies
        // the clip.
        auto whole = [](double v) { return v == std::floor(v) && std::fabs(v) < 1e7; };
        if (whole(r.x) && whole(r.y) && whole(r.width) && whole(r.height)) {
            auto clip = std::make_shared<CGSpanClip>();
            clip->path = path_->elements();
            clip->evenOdd = evenOdd;
            clip->left = int(r.x), clip->top = int(r.y);
            clip->right = int(r.x + r.width), clip->bottom = int(r.y + r.height);
            s.spanClip = std::move(clip);
            s.clipTracked = true;
        }
    }
    // Cairo's rectangle list is freed on every outcome, including an error status.
    cairo_rectangle_list_destroy(list);
}

// Returns false to let CGContextDrawImage paint through Cairo instead. The span path needs a
// tracked clip, normal blending, full alpha and a filtering interpolation.
bool CGContext::drawImageBySpans(CGRect rect, const CGImageRef& image) {
    const State& s = state();
    if (!drawsClippedImagesBySpans_ || !s.spanClip || !s.clipTracked || s.blendMode != kCGBlendModeNormal || s.alpha != 1 ||
        s.interpolation == kCGInterpolationNone || s.interpolation == kCGInterpolationLow)
        return false;
    // A pushed group makes the group target differ from the surface. Changed extents mean the clip
    // changed after clip() recorded the span clip. Either case falls back to Cairo.
    if (cairo_get_group_target(cairo_) != surface_ || deviceClipExtents() != s.spanClipExtents) return false;
    double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    cairo_surface_get_device_offset(surface_, &offsetX, &offsetY);
    cairo_surface_get_device_scale(surface_, &scaleX, &scaleY);
    // Device coordinates equal surface pixels only with zero offset and unit scale.
    if (offsetX != 0 || offsetY != 0 || scaleX != 1 || scaleY != 1) return false;
    // The image's pixels to the rectangle, first row at its maximum y, as Cairo paints it below; the
    // pattern's matrix is Cairo's own inverse of that transform, read back through device-to-user.
    cairo_save(cairo_);
    cairo_translate(cairo_, rect.origin.x, rect.origin.y + rect.size.height);
    cairo_scale(cairo_, rect.size.width / double(image->width()), -rect.size.height / double(image->height()));
    // After the three calls, m holds xx, yx, xy, yy, x0, y0 of the device-to-image map. Example,
    // identity CTM, rect (0,0,200,100), image 100×50: scale (2,-2) plus translate (0,100) gives m
    // = {0.5, 0, 0, -0.5, 0, 50}.
    std::array<double, 6> m{1, 0, 0, 1, 0, 0};
    cairo_device_to_user_distance(cairo_, &m[0], &m[1]);
    cairo_device_to_user_distance(cairo_, &m[2], &m[3]);
    cairo_device_to_user(cairo_, &m[4], &m[5]);
    cairo_restore(cairo_);
    if (!keepsClippedImageDraws_) return CGSpanCompositeImage(surface_, *s.spanClip, image->surface(), m);
    // A bound on what is kept: a few hundred draws' coverage.
    constexpr size_t kMostKeptDraws = 256;
    // The batch is created on first use. A full batch is painted before adding, so at most
    // kMostKeptDraws draws are pending.
    if (!keptDraws_) keptDraws_ = std::make_unique<CGSpanBatch>();
    if (keptDraws_->size() >= kMostKeptDraws) keptDraws_->paint();
    // The result of add decides, like the immediate composite, whether Cairo must paint the image
    // instead.
    return keptDraws_->add(surface_, *s.spanClip, image->surface(), m);
}

void CGContext::clip(bool evenOdd) {
    // The path as text only for a log that keeps it.
    std::string text = recording_ ? path_->description()->utf8() : std::string();
    // trackClip runs before cairo_clip because it inspects the clip in effect before this path is
    // added.
    trackClip(evenOdd);
    replayPath();
    cairo_set_fill_rule(cairo_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cairo_);
    // Extents are stored after clipping, as the baseline drawImageBySpans compares against.
    if (state().spanClip) state().spanClipExtents = deviceClipExtents();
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
    // Colours are stored only in State and applied by applyColor at draw time, so they follow save
    // and restore through states_.
    if (c) c->state().fillColor = color;
}
void CGContextSetStrokeColorWithColor(const CGContextRef& c, const CGColorRef& color) {
    if (c) c->state().strokeColor = color;
}
void CGContextSetStrokeColorSpace(const CGContextRef& c, const CGColorSpaceRef& space) {
    if (!c || !space) return;
    // A pattern space yields a pattern colour with no pattern, which paints nothing until a
    // pattern is set. Other spaces get a colour with empty components.
    c->state().strokeColor = space->model() == kCGColorSpaceModelPattern
                                 ? CGColor::colorWithPattern(nullptr, 1)
                                 : CGColor::colorWithSpace(space, {});
}
void CGContextSetStrokePattern(const CGContextRef& c, const CGPatternRef& pattern, const CGFloat* components) {
    // Only the first component is passed. Without components, 1 is used.
    if (c) c->state().strokeColor = CGColor::colorWithPattern(pattern, components ? components[0] : 1);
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
    // Out-of-range values are clamped: 1.5 is stored as 1 and -0.2 as 0.
    if (c) c->state().alpha = std::clamp<CGFloat>(alpha, 0, 1);
}
void CGContextSetLineWidth(const CGContextRef& c, CGFloat width) {
    // Negative widths are ignored and the previous width kept. Zero is accepted.
    if (c && width >= 0) c->state().lineWidth = width;
}
void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap) {
    if (c) c->state().lineCap = cap;
}
void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join) {
    if (c) c->state().lineJoin = join;
}
void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit) {
    // Miter limit, dash and CTM go to the cairo_t that cairoForState returns, not to State.
    if (c) cairo_set_miter_limit(c->cairoForState(), limit);
}
void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const CGFloat* lengths, size_t count) {
    if (!c) return;
    // Null lengths give an empty dash array, which turns dashing off in Cairo.
    std::vector<double> dashes(lengths, lengths + (lengths ? count : 0));
    cairo_set_dash(c->cairoForState(), dashes.data(), static_cast<int>(dashes.size()), phase);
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
    if (c) cairo_translate(c->cairoForState(), tx, ty);
}
void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy) {
    // A zero factor would make the CTM non-invertible, so the call is ignored.
    if (c && sx != 0 && sy != 0) cairo_scale(c->cairoForState(), sx, sy);
}
void CGContextRotateCTM(const CGContextRef& c, CGFloat angle) {
    if (c) cairo_rotate(c->cairoForState(), angle);
}
void CGContextConcatCTM(const CGContextRef& c, CGAffineTransform t) {
    if (!c) return;
    // Computed in double. Example: a=1, b=2, c=2, d=4 gives 4 − 4 = 0 and the concat is skipped.
    double det = double(t.a) * t.d - double(t.b) * t.c;
    if (det == 0) return;  // Cairo refuses singular matrices; drawing through one would show nothing
    cairo_matrix_t m = toCairo(t);
    cairo_transform(c->cairoForState(), &m);
}
CGAffineTransform CGContextGetCTM(const CGContextRef& c) { return c ? c->CTM() : CGAffineTransformIdentity; }

void CGContextBeginPath(const CGContextRef& c) {
    if (c) c->currentPath()->removeAllPoints();
}
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y) {
    if (!c) return;
    // Points are transformed when added, so a CTM change after this call does not move them.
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
// A null context counts as having an empty path.
bool CGContextIsPathEmpty(const CGContextRef& c) { return !c || c->currentPath()->isEmpty(); }
CGPoint CGContextGetPathCurrentPoint(const CGContextRef& c) {
    if (!c || c->currentPath()->isEmpty()) return CGPointZero;
    // The stored point is in device space, and the inverted CTM maps it back. On a bitmap 100
    // high, device (10,90) gives user (10,10).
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
    // Starting a new path discards any path the caller was building.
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
    // Save and restore make the width change last only for this stroke.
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
    // Points are taken in pairs and a trailing odd point is ignored: 5 points give segments 0–1
    // and 2–3.
    for (size_t i = 0; i + 1 < count; i += 2) {
        CGContextMoveToPoint(c, points[i].x, points[i].y);
        CGContextAddLineToPoint(c, points[i + 1].x, points[i + 1].y);
    }
    CGContextStrokePath(c);
}
// The rectangle is built directly in Cairo under the current CTM, leaving the context's path
// untouched. It is cleared with CLEAR whatever the blend mode, and cairo_save restores the
// operator and path.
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
    // Zero-sized images and empty rectangles draw and record nothing.
    if (!c || !image || image->width() == 0 || image->height() == 0 || CGRectIsEmpty(rect)) return;
    // Through a tracked clip path only the pixels inside it are painted; otherwise Cairo paints.
    if (!c->drawImageBySpans(rect, image)) {
        cairo_t* cr = c->cairo();
        cairo_save(cr);
        cairo_new_path(cr);
        // Row 0 of the image lands at the rectangle's maximum y. For rect (10,20,200,100) and a
        // 100×50 image, pixel (0,0) maps to (10,120) and pixel (100,50) to (210,20).
        cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
        cairo_scale(cr, rect.size.width / double(image->width()), -rect.size.height / double(image->height()));
        cairo_set_source_surface(cr, image->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), cairoFilter(c->state().interpolation));
        // PAD repeats edge pixels, so filtering at the borders samples image colour rather than
        // transparency.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, double(image->width()), double(image->height()));
        // Clipping to the image bounds keeps the paint within the target rectangle.
        cairo_clip(cr);
        cairo_set_operator(cr, cairoOperator(c->state().blendMode));
        cairo_paint_with_alpha(cr, c->state().alpha);
        cairo_restore(cr);
    }
    // The draw is recorded whichever way it was painted.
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
    // The rectangle replaces any path under construction.
    CGContextBeginPath(c);
    CGContextAddRect(c, rect);
    CGContextClip(c);
}
CGRect CGContextGetClipBoundingBox(const CGContextRef& c) {
    if (!c) return CGRectNull;
    double x1, y1, x2, y2;
    // The extents are in the user space of the current CTM. Standardize makes width and height
    // non-negative.
    cairo_clip_extents(c->cairoForState(), &x1, &y1, &x2, &y2);
    return CGRectStandardize(CGRectMake(CGFloat(x1), CGFloat(y1), CGFloat(x2 - x1), CGFloat(y2 - y1)));
}
void CGContextFlush(const CGContextRef& c) {
    if (c) c->synchronizeBitmapData();
}

// Bits per component and colour space are ignored: every bitmap is 32-bit ARGB, four bytes a
// pixel, in the layout bitmapInfo selects.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t, size_t bytesPerRow,
                                   const CGColorSpaceRef&, uint32_t bitmapInfo) {
    return CGContext::bitmapContext(data, width, height, bytesPerRow, bitmapInfo);
}

CGImageRef CGBitmapContextCreateImage(const CGContextRef& c) {
    if (!c || !c->surface() || cairo_surface_get_type(c->surface()) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    // Kept draws are painted and the surface flushed before its pixels are taken, so the image
    // includes every draw made so far.
    c->synchronizeBitmapData();
    return CGImage::imageWithCopyOfSurface(c->surface());
}
size_t CGBitmapContextGetWidth(const CGContextRef& c) { return c ? c->width() : 0; }
size_t CGBitmapContextGetHeight(const CGContextRef& c) { return c ? c->height() : 0; }
void* CGBitmapContextGetData(const CGContextRef& c) { return c ? c->bitmapData() : nullptr; }
size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c) { return c ? c->bytesPerRow() : 0; }
uint32_t CGBitmapContextGetBitmapInfo(const CGContextRef& c) { return c ? c->bitmapInfo() : 0; }
