// Drawing layers: a layer's backing bitmap drawn by its delegate, and a layer tree rendered into a
// context with the presentation values of the moment.

#include "Platform/QuartzCore/CALayer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"

// Empty rectangles are ignored; any other rectangle grows the dirty area to the bounding box of
// all marks. For example, (0,0,10,10) and (90,90,10,10) together redraw (0,0,100,100).
void CALayer::setNeedsDisplayInRect(CGRect rect) {
    if (CGRectIsEmpty(rect)) return;
    dirtyRect_ = CGRectUnion(dirtyRect_, rect);
}

void CALayer::displayIfNeeded() {
    // A change in the bounds' size since the last bitmap forces a display even when nothing was
    // marked.
    bool resized = backingImage_ && !(backingSize_ == model_.bounds.size);
    if (needsDisplay() || resized) display();
}

void CALayer::display() {
    CGRect dirty = dirtyRect_;
    // A full redraw happens when one was requested, when there is no earlier bitmap to keep, or
    // when the size changed. Otherwise only the dirty part is redrawn over a copy of the old
    // bitmap.
    bool whole = needsDisplay_ || !backingImage_ || !(backingSize_ == model_.bounds.size);
    // The flags are cleared before drawing, so a setNeedsDisplay made during the delegate's
    // drawing marks the next display.
    needsDisplay_ = false;
    dirtyRect_ = CGRectNull;
    // Marked parts outside the bounds leave the drawing as it is.
    if (!whole && CGRectIsEmpty(CGRectIntersection(dirty, model_.bounds))) return;
    CGImageRef previous = backingImage_;
    // The old bitmap is dropped first, so each early return below leaves the layer without a
    // backing image.
    backingImage_ = nullptr;
    backingSize_ = model_.bounds.size;
    if (model_.bounds.size.width <= 0 || model_.bounds.size.height <= 0) return;
    CGFloat scale = contentsScale_;
    // A layer too large (or not finite) for a bitmap has no backing store and is not drawn.
    auto pixels = CGBitmapPixelSize(model_.bounds.size, scale, "CALayer: a backing store");
    if (!pixels) return;
    auto context = CGContext::contextWithSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels->width, pixels->height),
        CGAffineTransformMakeScale(scale, scale));
    if (!context) return;
    if (!whole) {
        // The last drawing stays outside the dirty pixels, which start transparent under a clip.
        CGRect inLayer = CGRectOffset(CGRectIntersection(dirty, model_.bounds), -model_.bounds.origin.x,
                                      -model_.bounds.origin.y);
        // The dirty part is moved to the bitmap's origin, scaled to pixels and rounded outward.
        // For example, (10.2,0,5,5) at scale 2 with the bounds at the origin gives pixels
        // (20,0,11,10).
        CGRect pixels = CGRectIntegral(CGRectMake(inLayer.origin.x * scale, inLayer.origin.y * scale,
                                                  inLayer.size.width * scale, inLayer.size.height * scale));
        cairo_t* cr = context->cairo();
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // previous is non-null here, because whole is false only when a backing image exists.
        // SOURCE at identity scale copies its pixels, alpha included, one for one without
        // blending.
        cairo_set_source_surface(cr, previous->surface(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
        // The point-scale matrix is kept so that the clip can be set in pixels while the delegate
        // still draws in points.
        cairo_matrix_t base;
        cairo_get_matrix(cr, &base);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, pixels.origin.x, pixels.origin.y, pixels.size.width, pixels.size.height);
        cairo_clip(cr);
        // Inside the clip the copied pixels are cleared to transparent, and then OVER compositing
        // is restored. The clip stays, so the delegate cannot touch pixels outside the dirty part.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_matrix(cr, &base);
    }
    // With bounds origin (10,20), the layer point (10,20) lands on the bitmap's corner.
    CGContextTranslateCTM(context, -model_.bounds.origin.x, -model_.bounds.origin.y);
    bool drew = false;
    // display asks the delegate directly rather than going through drawInContext, so an override
    // of drawInContext takes no part here.
    if (auto d = delegate()) drew = d->drawLayerInContext(self<CALayer>(), context);
    // On a full redraw a delegate that drew nothing leaves no bitmap. On a partial redraw the kept
    // pixels stay, and the dirty part stays cleared.
    if (!drew && whole) return;
    // The context ends here, so the backing image takes its pixels without a copy.
    backingImage_ = CGImage::imageSharingFinishedSurface(context->surface());
}

void CALayer::drawInContext(const CGContextRef& context) {
    // The delegate's answer is ignored here.
    if (auto d = delegate()) d->drawLayerInContext(self<CALayer>(), context);
}

// ---------------------------------------------------------------------------------------------------
// Rendering

namespace {
void addRoundedRect(cairo_t* cr, CGRect r, CGFloat radius) {
    // The radius is capped at half the shorter side; 30 on a 40x100 rectangle becomes 20, giving
    // fully round ends.
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    // A new sub-path keeps the first arc from being joined to any current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Answers whether a source was set. nil, fully transparent colours, and colours that are neither
// RGBA nor a pattern answer false, so callers skip the fill or stroke.
bool setColor(cairo_t* cr, const CGColorRef& color) {
    if (!color) return false;
    CGFloat rgba[4];
    if (color->getRGBA(rgba)) {
        if (rgba[3] <= 0) return false;
        cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
        return true;
    }
    if (color->patternImage()) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(color->patternImage()->surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr, pattern);
        // cairo_set_source takes its own reference, so the pattern can be released at once.
        cairo_pattern_destroy(pattern);
        return true;
    }
    return false;
}

// The rectangle an image of the size takes in the bounds under the gravity.
CGRect gravityRect(const Ref<NSString>& gravity, CGRect bounds, CGSize image) {
    // Gravities are compared by their text. gravity is never nil here, because setContentsGravity
    // maps nil to kCAGravityResize.
    const std::string& g = gravity->utf8();
    if (g == "resize" || image.width <= 0 || image.height <= 0) return bounds;
    if (g == "resizeAspect" || g == "resizeAspectFill") {
        double sx = bounds.size.width / image.width, sy = bounds.size.height / image.height;
        // Aspect fit takes the smaller ratio and aspect fill the larger. A 50x50 image in 200x100
        // bounds becomes 100x100 when fitted and 200x200 when filled, centred either way; the
        // overflow is clipped only when masksToBounds is set.
        double s = g == "resizeAspect" ? std::min(sx, sy) : std::max(sx, sy);
        CGSize size{CGFloat(image.width * s), CGFloat(image.height * s)};
        return {{CGRectGetMidX(bounds) - size.width / 2, CGRectGetMidY(bounds) - size.height / 2}, size};
    }
    // Other gravities keep the image's size in points and centre it, then move it to an edge named
    // in the gravity. Left and right are matched anywhere in the name in either case, while top
    // and bottom count only at its start.
    CGFloat x = CGRectGetMidX(bounds) - image.width / 2, y = CGRectGetMidY(bounds) - image.height / 2;
    if (g.find("left") != std::string::npos || g.find("Left") != std::string::npos) x = bounds.origin.x;
    if (g.find("right") != std::string::npos || g.find("Right") != std::string::npos) x = CGRectGetMaxX(bounds) - image.width;
    if (g.starts_with("top")) y = bounds.origin.y;
    if (g.starts_with("bottom")) y = CGRectGetMaxY(bounds) - image.height;
    return {{x, y}, image};
}

void paintImage(cairo_t* cr, const CGImageRef& image, CGRect rect) {
    if (!image || rect.size.width <= 0 || rect.size.height <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    cairo_scale(cr, rect.size.width / double(image->width()), rect.size.height / double(image->height()));
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    // PAD repeats the edge pixels, so filtering at the border does not fade into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, double(image->width()), double(image->height()));
    cairo_fill(cr);
    cairo_restore(cr);
}
}  // namespace

void CALayer::drawOwnContent(const CGContextRef&, const CALayerState&) {}

void CALayer::renderInContext(const CGContextRef& context) {
    if (!context) return;
    // The root is drawn in its own coordinates, so its position and transform are not applied;
    // only sublayers are placed.
    renderLayer(context, CACurrentMediaTime(), false);
}

void CALayer::renderLayer(const CGContextRef& context, NSTimeInterval time, bool placeInSuperlayer) {
    // Painting order is background, contents, backing bitmap, own content, sublayers and finally
    // the border. A hidden or fully transparent layer skips its whole subtree.
    CALayerState s = presentationStateAt(time);
    if (s.hidden || s.opacity <= 0) return;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    if (placeInSuperlayer) {
        cairo_translate(cr, s.position.x, s.position.y);
        if (!CATransform3DIsIdentity(s.transform)) {
            // Only the affine part of the transform is used. A singular one, for example a scale
            // of 0, draws nothing of this layer or its sublayers, since cairo rejects
            // non-invertible matrices.
            CGAffineTransform t = CATransform3DGetAffineTransform(s.transform);
            cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
            if (t.a * t.d - t.b * t.c != 0) {
                cairo_transform(cr, &m);
            } else {
                cairo_restore(cr);  // squashed flat: nothing to see
                return;
            }
        }
        // Places the anchor point at the position. With position (100,100), bounds 40x20 and
        // anchor (0.5,0.5), the top-left corner lands at (80,90), and the transform turns about
        // the anchor.
        cairo_translate(cr, -s.anchorPoint.x * s.bounds.size.width, -s.anchorPoint.y * s.bounds.size.height);
    }
    cairo_translate(cr, -s.bounds.origin.x, -s.bounds.origin.y);
    // The layer and its subtree draw into a group that is painted once with the opacity, so
    // overlapping parts are not faded twice.
    bool group = s.opacity < 1;
    if (group) cairo_push_group(cr);

    CGRect bounds = s.bounds;
    if (setColor(cr, s.backgroundColor)) {
        cairo_new_path(cr);
        addRoundedRect(cr, bounds, s.cornerRadius);
        cairo_fill(cr);
    }
    // This inner save makes the mask clip cover contents and sublayers but not the border.
    cairo_save(cr);
    if (s.masksToBounds) {
        cairo_new_path(cr);
        addRoundedRect(cr, bounds, s.cornerRadius);
        cairo_clip(cr);
    }
    if (auto image = as<CGImage>(s.contents)) {
        // The image's size in points is its pixels divided by contentsScale; 200 pixels at scale 2
        // is 100 points.
        CGSize size{CGFloat(image->width()) / contentsScale_, CGFloat(image->height()) / contentsScale_};
        paintImage(cr, image, gravityRect(contentsGravity_, bounds, size));
    }
    // The bitmap follows the model bounds but is stretched into the presentation bounds, so an
    // animated size scales the old drawing.
    displayIfNeeded();
    if (backingImage_) paintImage(cr, backingImage_, bounds);
    drawOwnContent(context, s);
    if (!sublayers_.empty()) {
        if (!CATransform3DIsIdentity(s.sublayerTransform)) {
            CGAffineTransform t = CATransform3DGetAffineTransform(s.sublayerTransform);
            cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
            if (t.a * t.d - t.b * t.c != 0) cairo_transform(cr, &m);
        }
        // A stably sorted copy lets layers with equal zPosition keep their order without
        // reordering the real list.
        auto ordered = sublayers_;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Ref<CALayer>& a, const Ref<CALayer>& b) { return a->zPosition() < b->zPosition(); });
        // Sublayers get the same time, so the whole tree shows one instant.
        for (const auto& sublayer : ordered) sublayer->renderLayer(context, time, true);
    }
    cairo_restore(cr);
    if (s.borderWidth > 0 && setColor(cr, s.borderColor)) {
        CGFloat inset = s.borderWidth / 2;
        cairo_new_path(cr);
        // The stroke is inset by half its width so that it lies inside the bounds, and the radius
        // shrinks by the same amount. A 4-wide border with radius 10 strokes at an inset of 2 with
        // radius 8.
        addRoundedRect(cr, CGRectInset(bounds, inset, inset), std::max<CGFloat>(0, s.cornerRadius - inset));
        cairo_set_line_width(cr, s.borderWidth);
        cairo_stroke(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, s.opacity);
    }
    // Clears the path so that nothing is left over for the caller's next drawing.
    cairo_new_path(cr);
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------------------
// Shape layers

void CAShapeLayer::drawOwnContent(const CGContextRef& context, const CALayerState& s) {
    if (!s.path || s.path->isEmpty()) return;
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    CGContextAddPath(context, s.path);
    CGContextSetFillColorWithColor(context, s.fillColor);
    // Only a colour with alpha above zero fills. Drawing consumes the current path, which is why
    // the stroke begins a new one.
    bool fill = s.fillColor && s.fillColor->alpha() > 0;
    bool evenOdd = fillRule_->isEqualToString(kCAFillRuleEvenOdd);
    if (fill) {
        CGContextDrawPath(context, evenOdd ? kCGPathEOFill : kCGPathFill);
    }
    if (s.strokeColor && s.lineWidth > 0 && s.strokeEnd > s.strokeStart) {
        CGContextBeginPath(context);
        // A full stroke uses the original curves; a partial stroke is built from the flattened
        // polylines, so its curves become straight segments.
        if (s.strokeStart <= 0 && s.strokeEnd >= 1) {
            CGContextAddPath(context, s.path);
        } else {
            // Only the part of the outline between strokeStart and strokeEnd (fractions of its length).
            auto lines = s.path->flattened();
            // total is the length of all polylines together.
            double total = 0;
            for (const auto& line : lines) {
                for (size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
            }
            // The fractions are clamped to 0 to 1 and turned into distances. With a length of 200,
            // strokeStart 0.25 and strokeEnd 0.5 stroke from 50 to 150.
            double from = total * std::max<CGFloat>(0, s.strokeStart), to = total * std::min<CGFloat>(1, s.strokeEnd);
            double walked = 0;
            for (const auto& line : lines) {
                bool drawing = false;
                for (size_t i = 1; i < line.size(); ++i) {
                    double length = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
                    // [a,b] is the part of this segment inside [from,to]; zero-length segments are
                    // skipped.
                    double a = std::max(from, walked), b = std::min(to, walked + length);
                    if (b > a && length > 0) {
                        auto at = [&](double d) {
                            double t = (d - walked) / length;
                            return CGPoint{CGFloat(line[i - 1].x + (line[i].x - line[i - 1].x) * t),
                                           CGFloat(line[i - 1].y + (line[i].y - line[i - 1].y) * t)};
                        };
                        CGPoint p = at(a), q = at(b);
                        // Consecutive visible segments join one sub-path; each polyline, and each
                        // gap, starts a new one.
                        if (!drawing) CGContextMoveToPoint(context, p.x, p.y);
                        CGContextAddLineToPoint(context, q.x, q.y);
                        drawing = true;
                    } else {
                        drawing = false;
                    }
                    // walked runs on across polylines, matching how total was summed.
                    walked += length;
                }
            }
        }
        CGContextSetStrokeColorWithColor(context, s.strokeColor);
        CGContextSetLineWidth(context, s.lineWidth);
        // Unknown cap or join names fall back to butt and miter.
        CGContextSetLineCap(context, lineCap_->isEqualToString(kCALineCapRound)    ? kCGLineCapRound
                                     : lineCap_->isEqualToString(kCALineCapSquare) ? kCGLineCapSquare
                                                                                   : kCGLineCapButt);
        CGContextSetLineJoin(context, lineJoin_->isEqualToString(kCALineJoinRound)   ? kCGLineJoinRound
                                      : lineJoin_->isEqualToString(kCALineJoinBevel) ? kCGLineJoinBevel
                                                                                     : kCGLineJoinMiter);
        CGContextStrokePath(context);
    }
    // Restoring keeps the colours, width, cap and join from reaching the sublayers drawn next.
    CGContextRestoreGState(context);
}
