#pragma once
// Patterns: a cell drawn by a callback and repeated over the area that a pattern colour paints. The cell
// is drawn anew each time a drawing operation paints with the colour, into a bitmap at the resolution of
// the context being painted, in the pattern's space: the space of the context as it was made (before
// any change of its transformation matrix), mapped through the pattern's matrix. Only coloured patterns
// (whose cell sets its own colours) exist here.

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/Foundation/NSObject.h"

typedef struct _cairo_pattern cairo_pattern_t;

enum CGPatternTiling : int {
    kCGPatternTilingNoDistortion = 0,
    kCGPatternTilingConstantSpacingMinimalDistortion = 1,
    kCGPatternTilingConstantSpacing = 2,
};

// The cell's drawing and the release of the info; either may be null. The info is not retained.
struct CGPatternCallbacks {
    unsigned int version = 0;
    void (*drawPattern)(void* info, const CGContextRef& context) = nullptr;
    void (*releaseInfo)(void* info) = nullptr;
};

class CGPattern : public NSObject {
    K_CLASS(CGPattern, NSObject)
    // Calls the release callback with the info.
    ~CGPattern() override;

    static Ref<CGPattern> pattern(void* info, CGRect bounds, CGAffineTransform matrix, CGFloat xStep, CGFloat yStep,
                                  CGPatternTiling tiling, bool isColored, const CGPatternCallbacks& callbacks);

    CGRect bounds() const { return bounds_; }
    CGAffineTransform matrix() const { return matrix_; }
    CGFloat xStep() const { return xStep_; }
    CGFloat yStep() const { return yStep_; }
    bool isColored() const { return colored_; }

    // A repeating Cairo source of one newly drawn cell at alpha, for painting under the user-space to
    // device transform ctm of a context whose pattern space is base (user space to device as made). The
    // caller destroys it; null when the cell has no area.
    cairo_pattern_t* makeSource(CGAffineTransform ctm, CGAffineTransform base, CGFloat alpha) const;

protected:
    CGPattern() = default;

private:
    void* info_ = nullptr;
    CGRect bounds_ = CGRectZero;
    CGAffineTransform matrix_ = CGAffineTransformIdentity;
    CGFloat xStep_ = 0;
    CGFloat yStep_ = 0;
    bool colored_ = true;
    CGPatternCallbacks callbacks_;
};

CGPatternRef CGPatternCreate(void* info, CGRect bounds, CGAffineTransform matrix, CGFloat xStep, CGFloat yStep,
                             CGPatternTiling tiling, bool isColored, const CGPatternCallbacks* callbacks);
