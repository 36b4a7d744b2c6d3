/*
 * Builds timing curves from one of five preset names or from four control-point coordinates, and
 * maps a time fraction to a progress fraction. functionWithName turns a preset name into fixed
 * control points and passes them to functionWithControlPoints. That function clamps only the x
 * coordinates into [0, 1], which keeps the curve's x polynomial monotonic, as evaluate's bisection
 * needs. evaluate finds the curve parameter whose x equals the time fraction and returns the
 * curve's y there. getControlPointAtIndex reports the two inner points together with the fixed
 * ends (0, 0) and (1, 1).
 */
#include "Platform/QuartzCore/CAMediaTimingFunction.h"

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/NSString.h"

const Ref<NSString> kCAMediaTimingFunctionLinear = ns("linear");
const Ref<NSString> kCAMediaTimingFunctionEaseIn = ns("easeIn");
const Ref<NSString> kCAMediaTimingFunctionEaseOut = ns("easeOut");
const Ref<NSString> kCAMediaTimingFunctionEaseInEaseOut = ns("easeInEaseOut");
const Ref<NSString> kCAMediaTimingFunctionDefault = ns("default");

K_DEFINE_CLASS(CAMediaTimingFunction)

Ref<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const Ref<NSString>& name) {
    // A null name gives nil, the same as an unrecognised name.
    if (!name) return nullptr;
    if (name->isEqualToString(kCAMediaTimingFunctionLinear)) return functionWithControlPoints(0, 0, 1, 1);
    if (name->isEqualToString(kCAMediaTimingFunctionEaseIn)) return functionWithControlPoints(0.42f, 0, 1, 1);
    if (name->isEqualToString(kCAMediaTimingFunctionEaseOut)) return functionWithControlPoints(0, 0, 0.58f, 1);
    if (name->isEqualToString(kCAMediaTimingFunctionEaseInEaseOut)) {
        return functionWithControlPoints(0.42f, 0, 0.58f, 1);
    }
    if (name->isEqualToString(kCAMediaTimingFunctionDefault)) return functionWithControlPoints(0.25f, 0.1f, 0.25f, 1);
    return nullptr;
}

Ref<CAMediaTimingFunction> CAMediaTimingFunction::functionWithControlPoints(float c1x, float c1y, float c2x,
                                                                           float c2y) {
    auto function = make<CAMediaTimingFunction>();
    // Only x is clamped, so y values outside [0, 1] stay as given and the curve can overshoot or
    // undershoot.
    function->c1x_ = std::clamp(c1x, 0.0f, 1.0f);
    function->c1y_ = c1y;
    function->c2x_ = std::clamp(c2x, 0.0f, 1.0f);
    function->c2y_ = c2y;
    return function;
}

double CAMediaTimingFunction::evaluate(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    // With c1 = (a, a) and c2 = (b, b), the x and y polynomials are identical, so y equals x for
    // any such pair and not only for the linear preset.
    if (c1x_ == c1y_ && c2x_ == c2y_) return x;  // linear
    // The Bernstein form with a start value of 0 and an end value of 1: the start term drops out
    // and the end term is t³.
    auto bezier = [](double p1, double p2, double t) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // Find t with bezier_x(t) = x by bisection (the x curve is monotonic for control x in [0, 1]).
    double lo = 0, hi = 1, t = x;
    // Fifty halvings shrink the bracket to 2⁻⁵⁰, and the 1e-7 tolerance usually stops the loop
    // sooner. For easeInEaseOut at x = 0.5, the first t = 0.5 gives x = 0.1575 + 0.2175 + 0.125 =
    // 0.5, so the loop breaks at once and y = 0.375 + 0.125 = 0.5.
    for (int i = 0; i < 50; ++i) {
        t = (lo + hi) / 2;
        double value = bezier(c1x_, c2x_, t);
        if (std::fabs(value - x) < 1e-7) break;
        if (value < x) {
            lo = t;
        } else {
            hi = t;
        }
    }
    // This uses the t from the last iteration, which is within the tolerance or the final
    // midpoint.
    return bezier(c1y_, c2y_, t);
}

// Index 0 gives (0, 0), indices 1 and 2 give the stored points, and every index of 3 or more gives
// (1, 1).
void CAMediaTimingFunction::getControlPointAtIndex(size_t index, float point[2]) const {
    static const float start[2] = {0, 0}, end[2] = {1, 1};
    switch (index) {
        case 0: point[0] = start[0], point[1] = start[1]; break;
        case 1: point[0] = c1x_, point[1] = c1y_; break;
        case 2: point[0] = c2x_, point[1] = c2y_; break;
        default: point[0] = end[0], point[1] = end[1]; break;
    }
}
