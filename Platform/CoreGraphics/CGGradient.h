#pragma once
// Gradients: colours at locations from 0 to 1, drawn between two circles of a context. Before the start
// and after the end the context stays as it is unless the options extend the first or last colour there.

#include <vector>

#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/Foundation/NSObject.h"

enum CGGradientDrawingOptions : uint32_t {
    kCGGradientDrawsBeforeStartLocation = 1 << 0,
    kCGGradientDrawsAfterEndLocation = 1 << 1,
};

class CGGradient : public NSObject {
    K_CLASS(CGGradient, NSObject)

    struct Stop {
        CGFloat location;
        CGFloat rgba[4];
    };
    // components holds each stop's colour in the space (RGB or grey) followed by its alpha; null
    // locations spread the stops evenly from 0 to 1. nil for a space of another model.
    static Ref<CGGradient> gradient(const CGColorSpaceRef& space, const CGFloat* components, const CGFloat* locations,
                                    size_t count);
    const std::vector<Stop>& stops() const { return stops_; }

protected:
    CGGradient() = default;

private:
    std::vector<Stop> stops_;
};

CGGradientRef CGGradientCreateWithColorComponents(const CGColorSpaceRef& space, const CGFloat* components,
                                                  const CGFloat* locations, size_t count);
// Paints the circles from the start circle (location 0) to the end circle (location 1) under the clip,
// with the context's alpha and blend mode. The regions before the start and after the end are exact for
// circles about one centre (inside the start circle, outside the end circle when the start is smaller).
void CGContextDrawRadialGradient(const CGContextRef& c, const CGGradientRef& gradient, CGPoint startCenter,
                                 CGFloat startRadius, CGPoint endCenter, CGFloat endRadius, uint32_t options);
