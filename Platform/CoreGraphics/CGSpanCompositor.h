#pragma once
// Draws an image through a clip path span by span: the path's coverage is worked out row by row, and
// only the pixels it covers are sampled and blended. Cairo composites each row of a path-clipped draw
// from the clip's first edge to its last, which costs the whole of a ring's disc for a thin ring.
//
// The result is Cairo's own within a level or two per channel: bilinear sampling with 7-bit weights
// and the edge pixels padded (the filter Cairo's good filter comes to while an image is shrunk to no
// less than 3/4), premultiplied over with the coverage times the alpha as the mask.

#include <array>
#include <vector>

#include "Platform/CoreGraphics/CGPath.h"

typedef struct _cairo_surface cairo_surface_t;

// A clip of one path (device space) inside one rectangle of whole pixels.
struct CGSpanClip {
    std::vector<CGPathElement> path;
    bool evenOdd = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Paints the image surface (RGB24 or ARGB32), mapped into the target (an ARGB32 image surface) by the
// transform (xx, yx, xy, yy, x0, y0 as Cairo's matrices hold it), through the clip, faded by alpha. Answers false, having painted nothing, where it would not
// paint as Cairo does: a transform that is not a rotation with one scale of at least 0.76, a path
// reaching outside the image, or surfaces of other formats.
bool CGSpanCompositeImage(cairo_surface_t* target, const CGSpanClip& clip, cairo_surface_t* image,
                          const std::array<double, 6>& imageToDevice, double alpha);
