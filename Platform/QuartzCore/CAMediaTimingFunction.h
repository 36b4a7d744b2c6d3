#pragma once
// Timing curves: cubic Bezier curves from (0, 0) to (1, 1) that map the fraction of elapsed time to the
// fraction of progress.

#include <cstddef>

#include "Platform/Foundation/NSObject.h"

extern const Ref<NSString> kCAMediaTimingFunctionLinear;
extern const Ref<NSString> kCAMediaTimingFunctionEaseIn;
extern const Ref<NSString> kCAMediaTimingFunctionEaseOut;
extern const Ref<NSString> kCAMediaTimingFunctionEaseInEaseOut;
extern const Ref<NSString> kCAMediaTimingFunctionDefault;

class CAMediaTimingFunction : public NSObject {
    K_CLASS(CAMediaTimingFunction, NSObject)
    // nil for an unknown name.
    static Ref<CAMediaTimingFunction> functionWithName(const Ref<NSString>& name);
    static Ref<CAMediaTimingFunction> functionWithControlPoints(float c1x, float c1y, float c2x, float c2y);

    // The progress at the time fraction (both from 0 to 1).
    double evaluate(double fraction) const;
    void getControlPointAtIndex(size_t index, float point[2]) const;

protected:
    CAMediaTimingFunction() = default;

private:
    float c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
};
