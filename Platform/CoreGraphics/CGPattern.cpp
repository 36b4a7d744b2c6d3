/*
 * Holds a pattern's cell description and turns it, on each request, into a repeating Cairo source
 * by drawing one cell into a new bitmap. The bitmap's pixel size follows the scale from pattern
 * space to device space, so the cell is rendered at device resolution. The cell's drawing callback
 * runs against a CGContext over that bitmap, clipped to the bounds. The source's matrix then maps
 * the painting context's user space back to the tile's pixels, and the tile repeats there. The
 * info pointer is passed back to the callbacks, and the release callback runs once when the object
 * is destroyed.
 */
#include "Platform/CoreGraphics/CGPattern.h"

#include <cairo.h>

#include <cmath>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"

K_DEFINE_CLASS(CGPattern)

CGPattern::~CGPattern() {
    if (callbacks_.releaseInfo) callbacks_.releaseInfo(info_);
}

Ref<CGPattern> CGPattern::pattern(void* info, CGRect bounds, CGAffineTransform matrix, CGFloat xStep, CGFloat yStep,
                                  CGPatternTiling, bool isColored, const CGPatternCallbacks& callbacks) {
    auto pattern = make<CGPattern>();
    pattern->info_ = info;
    pattern->bounds_ = CGRectStandardize(bounds);
    pattern->matrix_ = matrix;
    pattern->xStep_ = xStep;
    pattern->yStep_ = yStep;
    pattern->colored_ = isColored;
    pattern->callbacks_ = callbacks;
    return pattern;
}

cairo_pattern_t* CGPattern::makeSource(CGAffineTransform ctm, CGAffineTransform base, CGFloat alpha) const {
    // One tile spans the steps from the bounds' origin; its bitmap has the device's resolution.
    double stepX = xStep_ > 0 ? xStep_ : bounds_.size.width, stepY = yStep_ > 0 ? yStep_ : bounds_.size.height;
    CGAffineTransform toBase = CGAffineTransformConcat(matrix_, base);
    // The square root of the absolute determinant is the average linear scale from pattern space
    // to the device. Identity under a base scaled by 2 gives a determinant of 4 and a resolution
    // of 2, so a 10-point step becomes a 20-pixel tile.
    double resolution = std::sqrt(std::fabs(double(toBase.a) * toBase.d - double(toBase.b) * toBase.c));
    // Checked while floating: a step that is huge or not finite never becomes an integer.
    double tileWidth = std::ceil(stepX * resolution), tileHeight = std::ceil(stepY * resolution);
    // Written with positive comparisons, so that a NaN fails them and returns null, as do empty
    // tiles and tiles above 4096 pixels a side.
    if (!(tileWidth > 0 && tileHeight > 0 && tileWidth <= 4096 && tileHeight <= 4096)) return nullptr;
    int width = static_cast<int>(tileWidth), height = static_cast<int>(tileHeight);

    // Pattern space to the tile's pixels.
    CGAffineTransform toTile = CGAffineTransformTranslate(
        CGAffineTransformMakeScale(CGFloat(width / stepX), CGFloat(height / stepY)), -bounds_.origin.x, -bounds_.origin.y);
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_reference(tile);
    if (auto context = CGContext::contextWithSurface(tile, toTile)) {
        CGContextClipToRect(context, bounds_);
        if (callbacks_.drawPattern) callbacks_.drawPattern(info_, context);
        cairo_surface_flush(tile);
    }
    if (alpha < 1) {
        cairo_t* cr = cairo_create(tile);
        // DEST_IN painted with alpha multiplies every pixel of the drawn tile, colour and coverage
        // alike, by alpha.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_paint_with_alpha(cr, alpha);
        cairo_destroy(cr);
    }

    cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
    // The pattern made above holds its own reference to the tile, so this one can be released.
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
    // User space -> device -> the space the context was made in -> pattern space -> the tile's pixels.
    CGAffineTransform toPattern = CGAffineTransformInvert(toBase);
    // Composes user space to device, then to pattern space, then to the tile's pixels. This is the
    // direction Cairo expects for a pattern matrix.
    CGAffineTransform userToTile = CGAffineTransformConcat(CGAffineTransformConcat(ctm, toPattern), toTile);
    cairo_matrix_t m{userToTile.a, userToTile.b, userToTile.c, userToTile.d, userToTile.tx, userToTile.ty};
    cairo_pattern_set_matrix(source, &m);
    return source;
}

CGPatternRef CGPatternCreate(void* info, CGRect bounds, CGAffineTransform matrix, CGFloat xStep, CGFloat yStep,
                             CGPatternTiling tiling, bool isColored, const CGPatternCallbacks* callbacks) {
    // With no callbacks the cell draws nothing and no release runs. The tiling value is passed on,
    // but pattern does not store it.
    return CGPattern::pattern(info, bounds, matrix, xStep, yStep, tiling, isColored,
                              callbacks ? *callbacks : CGPatternCallbacks{});
}
