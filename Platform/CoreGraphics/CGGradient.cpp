/*
 * Turns colour components into gradient stops and paints radial gradients with Cairo. Stops hold
 * RGBA whatever the space, grey being copied into all three channels. Drawing builds a Cairo
 * radial pattern from the stops, paints it through the clip with the context's alpha and blend
 * mode inside a saved Cairo state, then records the operation. Because Cairo pads both ends or
 * neither, a one-sided extension pads both and then clips the unwanted side away.
 */
#include "Platform/CoreGraphics/CGGradient.h"

#include <cairo.h>

#include <numbers>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGContext.h"

K_DEFINE_CLASS(CGGradient)

Ref<CGGradient> CGGradient::gradient(const CGColorSpaceRef& space, const CGFloat* components, const CGFloat* locations,
                                     size_t count) {
    if (!space || !components || count == 0) return nullptr;
    // Each stop takes the space's colour components followed by one alpha value.
    size_t perStop = space->numberOfComponents() + 1;
    bool grey = space->model() == kCGColorSpaceModelMonochrome;
    if (!grey && space->model() != kCGColorSpaceModelRGB) return nullptr;
    auto gradient = make<CGGradient>();
    for (size_t i = 0; i < count; ++i) {
        const CGFloat* c = components + i * perStop;
        Stop stop{};
        // Example: three stops without locations fall at 0, 0.5 and 1; a single stop falls at 0.
        stop.location = locations ? locations[i] : (count == 1 ? 0 : CGFloat(i) / CGFloat(count - 1));
        // Grey spaces copy their one value into red, green and blue; the alpha is always the last
        // value of the stop.
        for (int k = 0; k < 3; ++k) stop.rgba[k] = grey ? c[0] : c[k];
        stop.rgba[3] = c[perStop - 1];
        gradient->stops_.push_back(stop);
    }
    return gradient;
}

CGGradientRef CGGradientCreateWithColorComponents(const CGColorSpaceRef& space, const CGFloat* components,
                                                  const CGFloat* locations, size_t count) {
    return CGGradient::gradient(space, components, locations, count);
}

void CGContextDrawRadialGradient(const CGContextRef& c, const CGGradientRef& gradient, CGPoint startCenter,
                                 CGFloat startRadius, CGPoint endCenter, CGFloat endRadius, uint32_t options) {
    if (!c || !gradient || gradient->stops().empty()) return;
    cairo_t* cr = c->cairo();
    // The save lets the restore at the end undo the clip, fill rule, source and operator set
    // below.
    cairo_save(cr);
    // Clears Cairo's path so the clip shapes built below start from nothing.
    cairo_new_path(cr);
    cairo_pattern_t* source =
        cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius);
    for (const CGGradient::Stop& stop : gradient->stops()) {
        cairo_pattern_add_color_stop_rgba(source, stop.location, stop.rgba[0], stop.rgba[1], stop.rgba[2], stop.rgba[3]);
    }
    bool before = options & kCGGradientDrawsBeforeStartLocation, after = options & kCGGradientDrawsAfterEndLocation;
    cairo_pattern_set_extend(source, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    // Cairo extends both ends or neither: the side that is not asked for is cut away.
    if (before != after) {
        // About one centre, the region before the start and the one after the end are the inside of the
        // smaller circle and the outside of the larger one, in the order of the radii.
        bool startSmaller = startRadius <= endRadius;
        CGPoint smallCentre = startSmaller ? startCenter : endCenter, largeCentre = startSmaller ? endCenter : startCenter;
        CGFloat smallRadius = startSmaller ? startRadius : endRadius, largeRadius = startSmaller ? endRadius : startRadius;
        // Trace: with the start smaller and only the end side asked for, the outside of the larger
        // circle is kept and the inside of the smaller one is cut, so the clip is everything but
        // that circle; in the other three one-sided cases the clip is the inside of the larger
        // circle.
        if (after == startSmaller) {
            // Everything but the smaller circle.
            double x1, y1, x2, y2;
            cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
            // A rectangle over the whole clip extents plus the circle as a sub-path, filled
            // even-odd, turns the circle into a hole.
            cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
            cairo_new_sub_path(cr);
            cairo_arc(cr, smallCentre.x, smallCentre.y, smallRadius, 0, 2 * std::numbers::pi);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        } else {
            cairo_arc(cr, largeCentre.x, largeCentre.y, largeRadius, 0, 2 * std::numbers::pi);
        }
        cairo_clip(cr);
    }
    cairo_set_source(cr, source);
    // Cairo holds its own reference to the source once set, so this only drops the local one.
    cairo_pattern_destroy(source);
    c->applyBlendMode();
    cairo_paint_with_alpha(cr, c->state().alpha);
    cairo_restore(cr);
    CGContextOperation op("drawRadialGradient");
    // The recorded rectangle is the end circle's bounding square: centre (50, 50) with radius 20
    // gives {{30, 30}, {40, 40}}.
    op.rect = CGRectMake(endCenter.x - endRadius, endCenter.y - endRadius, 2 * endRadius, 2 * endRadius);
    c->record(std::move(op));
}
