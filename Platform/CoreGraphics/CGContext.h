#pragma once
// Drawing contexts on Cairo. A context draws paths, images and colours into a Cairo surface under a
// current transformation matrix, a clip and a stack of graphics states, with the platform's calls.
//
// Three kinds exist: bitmap contexts (pixels in memory, rows from the top, the y axis pointing up as
// the platform's bitmap contexts have it), the contexts that UIKit makes (same pixels, y pointing down
// and scaled to points), and recording contexts, which draw nothing visible and keep a log of every
// drawing operation with the state it used, so that tests can check what a view drew. Any context can
// also keep that log (setRecording).

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/CoreGraphics/CoreGraphicsFwd.h"

typedef struct _cairo cairo_t;
struct CGSpanClip;
class CGSpanBatch;

enum CGLineCap : int { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 };
enum CGLineJoin : int { kCGLineJoinMiter = 0, kCGLineJoinRound = 1, kCGLineJoinBevel = 2 };
enum CGPathDrawingMode : int {
    kCGPathFill = 0,
    kCGPathEOFill = 1,
    kCGPathStroke = 2,
    kCGPathFillStroke = 3,
    kCGPathEOFillStroke = 4,
};
enum CGInterpolationQuality : int {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationMedium = 4,
    kCGInterpolationHigh = 3,
};
enum CGBlendMode : int {
    kCGBlendModeNormal = 0,
    kCGBlendModeMultiply = 1,
    kCGBlendModeScreen = 2,
    kCGBlendModeOverlay = 3,
    kCGBlendModeDarken = 4,
    kCGBlendModeLighten = 5,
    kCGBlendModeClear = 16,
    kCGBlendModeCopy = 17,
    kCGBlendModeSourceIn = 18,
    kCGBlendModeDestinationOut = 23,
};
// One drawing operation of a recording: what was drawn ("fillPath", "strokePath", "clearRect",
// "drawImage", "clip"), the path in device space as text ("M 0 0 L 10 0 ... Z"), and the state used.
struct CGContextOperation {
    explicit CGContextOperation(std::string name = {}, std::string path = {})
        : name(std::move(name)), path(std::move(path)) {}
    std::string name;
    std::string path;
    CGColorRef fillColor;
    CGColorRef strokeColor;
    CGFloat lineWidth = 1;
    CGLineCap lineCap = kCGLineCapButt;
    CGLineJoin lineJoin = kCGLineJoinMiter;
    CGFloat alpha = 1;
    CGRect rect = CGRectZero;  // the rectangle of rectangle and image operations, in user space
    CGImageRef image;
};

class CGContext : public NSObject {
    K_CLASS(CGContext, NSObject)
    ~CGContext() override;

    // A context over an image surface (takes one reference) whose user space is mapped to the surface by
    // the base transform.
    static Ref<CGContext> contextWithSurface(cairo_surface_t* surface, CGAffineTransform base);
    // A bitmap context of width x height pixels, y up, in the layout of the bitmap information. data may be
    // null (the context keeps its own pixels) or the caller's buffer of bytesPerRow x height bytes (0 means
    // 4 x width), whose pixels the context starts from and writes back to when its data is asked for, an
    // image is made of it, it is flushed, and when it goes.
    static Ref<CGContext> bitmapContext(void* data, size_t width, size_t height, size_t bytesPerRow, uint32_t bitmapInfo);
    // Tests watch the contexts that code makes for itself (to switch their recording on): the observer
    // hears every new context; nil stops it.
    static void setCreationObserver(std::function<void(const Ref<CGContext>&)> observer);
    // A context of the size (points) that draws nothing and records every operation.
    static Ref<CGContext> recordingContext(CGSize size);

    // Cairo and its surface, with every kept draw painted (see setKeepsClippedImageDraws).
    cairo_t* cairo() const {
        paintKeptDraws();
        return cairo_;
    }
    cairo_surface_t* surface() const {
        paintKeptDraws();
        return surface_;
    }
    // Cairo for changes of the state only (transform, line settings, clip extents): kept draws stay kept.
    cairo_t* cairoForState() const { return cairo_; }
    // Whether images drawn through a clip path are painted by the span compositor (CGSpanCompositor.h),
    // which paints only the pixels inside the path, rather than by Cairo: for the image commands' own
    // bitmaps, which draw a picture through a hundred clips or more. Off unless asked for, and left off
    // where the compositor is switched off (CGSpanCompositorEnabled).
    void setDrawsClippedImagesBySpans(bool draws);
    // Whether images drawn through a clip path are kept and painted together, band by band of rows,
    // when the pixels are next used (any painting, the pixels or the surface asked for, the context's
    // end) rather than one by one: for contexts that draw an image through many clips, as the effects
    // do. The pixels come out the same.
    void setKeepsClippedImageDraws(bool keeps) { keepsClippedImageDraws_ = keeps; }
    void paintKeptDraws() const;
    // The bitmap's size in pixels (the recording size for recording contexts).
    size_t width() const { return width_; }
    size_t height() const { return height_; }
    bool isRecording() const { return recording_; }
    void setRecording(bool recording) { recording_ = recording; }
    const std::vector<CGContextOperation>& operations() const { return operations_; }
    void clearOperations() { operations_.clear(); }
    // The transform from user space to the surface when the context was made: the space of patterns.
    CGAffineTransform baseTransform() const { return base_; }
    // Bitmap contexts: the pixel layout, and the pixels in it (written out from the surface first).
    uint32_t bitmapInfo() const { return bitmapInfo_; }
    size_t bytesPerRow() const;
    void* bitmapData();
    // Finishes the drawing on the surface and writes it to the caller's buffer of a foreign layout.
    void synchronizeBitmapData();

    // Graphics state not kept by Cairo itself.
    struct State {
        CGColorRef fillColor;
        CGColorRef strokeColor;
        CGFloat alpha = 1;
        CGInterpolationQuality interpolation = kCGInterpolationDefault;
        CGBlendMode blendMode = kCGBlendModeNormal;
        bool antialias = true;
        CGFloat lineWidth = 1;
        CGLineCap lineCap = kCGLineCapButt;
        CGLineJoin lineJoin = kCGLineJoinMiter;
        // The clip as the span compositor takes it: one path inside one rectangle of whole pixels, and
        // Cairo's clip extents (device space) once it was set, which a clip set on Cairo directly since
        // then changes. Nil, or not tracked, where the clip is any other.
        std::shared_ptr<const CGSpanClip> spanClip;
        bool clipTracked = true;
        std::array<double, 4> spanClipExtents{};
    };
    State& state() { return states_.back(); }
    const State& state() const { return states_.back(); }
    void saveState();
    void restoreState();

    // The current path, in device space.
    const Ref<CGMutablePath>& currentPath() const { return path_; }
    CGAffineTransform CTM() const;
    // Fills, strokes or clips with the current path, then clears it.
    void drawPath(CGPathDrawingMode mode);
    void clip(bool evenOdd);
    // Draws the image into the rectangle (user space) through the tracked clip path, span by span; false,
    // having drawn nothing, where the span compositor does not apply.
    bool drawImageBySpans(CGRect rect, const CGImageRef& image);
    void record(CGContextOperation operation);
    void applyColor(const CGColorRef& color);
    // Cairo's operator for the state's blend mode.
    void applyBlendMode();
    // Sets Cairo's path to the current path (device space), the transform kept.
    void replayPath();

protected:
    CGContext() = default;

private:
    // Before the current path becomes part of the clip: whether the clip stays one the span compositor
    // can use.
    void trackClip(bool evenOdd);
    std::array<double, 4> deviceClipExtents() const;
    // Moves the pixels between the surface and a bitmap of a foreign layout.
    void copyPixelsToLayout();
    void copyPixelsFromLayout();
    cairo_t* cairo_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    size_t width_ = 0;
    size_t height_ = 0;
    bool recording_ = false;
    std::vector<State> states_{State{}};
    Ref<CGMutablePath> path_ = CGMutablePath::path();
    std::vector<CGContextOperation> operations_;
    CGAffineTransform base_ = CGAffineTransformIdentity;
    uint32_t bitmapInfo_ = 0;
    bool nativeLayout_ = true;
    // A bitmap of a foreign layout: the caller's buffer, or storage of the context's own.
    unsigned char* layoutData_ = nullptr;
    size_t layoutBytesPerRow_ = 0;
    std::vector<unsigned char> ownLayoutData_;
    bool drawsClippedImagesBySpans_ = false;
    bool keepsClippedImageDraws_ = false;
    mutable std::unique_ptr<CGSpanBatch> keptDraws_;
};

// State.
void CGContextSaveGState(const CGContextRef& c);
void CGContextRestoreGState(const CGContextRef& c);
void CGContextSetFillColorWithColor(const CGContextRef& c, const CGColorRef& color);
void CGContextSetStrokeColorWithColor(const CGContextRef& c, const CGColorRef& color);
// The stroke colour becomes the space's default (black for RGB and grey, no pattern yet for patterns).
void CGContextSetStrokeColorSpace(const CGContextRef& c, const CGColorSpaceRef& space);
// With a pattern stroke space: strokes paint the pattern; components holds its alpha.
void CGContextSetStrokePattern(const CGContextRef& c, const CGPatternRef& pattern, const CGFloat* components);
void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat gray, CGFloat a);
void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat gray, CGFloat a);
void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha);
void CGContextSetLineWidth(const CGContextRef& c, CGFloat width);
void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap);
void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join);
void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit);
void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const CGFloat* lengths, size_t count);
void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(const CGContextRef& c);
void CGContextSetShouldAntialias(const CGContextRef& c, bool antialias);
void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode);
// Transformation matrix.
void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(const CGContextRef& c, CGFloat angle);
void CGContextConcatCTM(const CGContextRef& c, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(const CGContextRef& c);
// Path construction (points in user space).
void CGContextBeginPath(const CGContextRef& c);
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(const CGContextRef& c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y);
void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
void CGContextAddArc(const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise);
void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
void CGContextAddRect(const CGContextRef& c, CGRect rect);
void CGContextAddEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextAddLines(const CGContextRef& c, const CGPoint* points, size_t count);
void CGContextAddPath(const CGContextRef& c, const CGPathRef& path);
void CGContextClosePath(const CGContextRef& c);
bool CGContextIsPathEmpty(const CGContextRef& c);
// In user space.
CGPoint CGContextGetPathCurrentPoint(const CGContextRef& c);
// Painting.
void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode);
void CGContextFillPath(const CGContextRef& c);
void CGContextEOFillPath(const CGContextRef& c);
void CGContextStrokePath(const CGContextRef& c);
void CGContextFillRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width);
void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeLineSegments(const CGContextRef& c, const CGPoint* points, size_t count);
// Makes the rectangle fully transparent.
void CGContextClearRect(const CGContextRef& c, CGRect rect);
// Draws the image into the rectangle with its first row at the rectangle's maximum y, as the platform
// does: upright in a y-up context, upside down in a UIKit context unless the caller flips it.
void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image);
// Clipping.
void CGContextClip(const CGContextRef& c);
void CGContextEOClip(const CGContextRef& c);
void CGContextClipToRect(const CGContextRef& c, CGRect rect);
CGRect CGContextGetClipBoundingBox(const CGContextRef& c);
void CGContextFlush(const CGContextRef& c);

// Bitmap contexts: data may be null (the context owns its pixels) or a buffer of at least bytesPerRow
// times height bytes in the layout above, which the caller keeps alive.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, const CGColorSpaceRef& space, uint32_t bitmapInfo);
CGImageRef CGBitmapContextCreateImage(const CGContextRef& c);
size_t CGBitmapContextGetWidth(const CGContextRef& c);
size_t CGBitmapContextGetHeight(const CGContextRef& c);
void* CGBitmapContextGetData(const CGContextRef& c);
size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c);
uint32_t CGBitmapContextGetBitmapInfo(const CGContextRef& c);
