#pragma once
// Draws an image through a clip path span by span: the path's coverage is worked out row by row, and
// only the pixels it covers are sampled and blended. Cairo composites each row of a path-clipped draw
// from the clip's first edge to its last, which costs the whole of a ring's disc for a thin ring.
//
// The pixels are Cairo's own. The path is flattened as Cairo flattens it (its fixed point, its
// tolerance of a tenth of a pixel); the image is sampled through the fixed-point transform Cairo hands
// to pixman, with the filter Cairo's good filter comes to (bilinear with 7-bit weights down to a scale
// of 3/4, a box filter of the scale below that), the edge pixels padded; the samples are blended with
// premultiplied over and the coverage as the mask, rounded as pixman rounds. A pixel wholly inside the
// clip matches Cairo's within a level per channel. The coverage of a pixel the path's edge crosses
// follows Cairo's scan converter (fifteen sampled sub-rows where a vertex lies in the row or two edges
// cross in it, each edge's height in each pixel in fifteenths of the row elsewhere, the exact area for
// rectangles) but not bit for bit: such a pixel may differ from Cairo's by up to kCGSpanEdgeTolerance
// levels per channel at each of its two sides that an outline of the path (a ring's two circles, say)
// crosses, so by twice that for each outline crossing it.

#include <array>
#include <memory>
#include <vector>

#include "Platform/CoreGraphics/CGPath.h"

typedef struct _cairo_surface cairo_surface_t;

// How far a pixel on the clip path's edge may differ from Cairo's, in levels of 255 per channel, for each
// side of it that an edge crosses: where an edge crosses the side between two pixels within a 1/256th of
// a pixel of a fifteenth of the row, the fifteenth may fall in the other pixel (9 levels less in one, 9
// more in the other). A nearly level edge may cross both sides of a pixel in one row.
inline constexpr int kCGSpanEdgeTolerance = 9;

// Whether bitmap contexts that ask for it may paint by spans: false where the environment variable
// KESTREL_SPAN_COMPOSITOR is "off" or "0", which leaves every draw to Cairo. Read when asked (a context
// asks once, when it is set up), so that a program or a test can switch it.
bool CGSpanCompositorEnabled();

// How the compositor samples the image: in plain arithmetic, with SSE2, or with AVX2 (with SSE2 where
// AVX2 has no path). The pictures are the same each way (a box-filtered sample of an image without alpha
// may differ by a level).
enum class CGSpanSampling { scalar, sse2, avx2 };
// The best way this processor has, which the compositor uses unless told otherwise.
CGSpanSampling CGSpanBestSampling();
CGSpanSampling CGSpanSamplingInUse();
// Makes the compositor sample the given way from its next draw on, for tests and measurements; false,
// changing nothing, for a way this processor lacks.
bool CGSpanUseSampling(CGSpanSampling sampling);

// A clip of one path (device space) inside one rectangle of whole pixels.
struct CGSpanClip {
    std::vector<CGPathElement> path;
    bool evenOdd = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Paints the image surface (RGB24 or ARGB32) into the target (an ARGB32 image surface) through the clip,
// unfaded, with the operator over. deviceToImage is the source pattern's matrix as Cairo keeps it (xx, yx,
// xy, yy, x0, y0): the inverse of the current transform at the draw. Answers false, having painted
// nothing, where it would not paint as Cairo does: a transform that is not a rotation (or reflection) with
// one scale, a turned reflection, a turned image shrunk below 3/4 (box-filtered), a path reaching outside
// the image, a subpath of straight lines with a slanted one (a polygon other than rectangles), a path
// that crosses itself or has two edges passing from pixel to pixel through one pixel in a row that neither
// begins nor ends in (a sliver), a path with curves or slanted edges reaching past the left or right of
// the clip or the target or coming within a pixel of it or onto it, or past the target's top or bottom, a
// path whose flat subpaths reach past its polygon's pixels, a path of horizontal and vertical lines other
// than rectangles apart or one inside another by whole pixels, or surfaces of other formats.
bool CGSpanCompositeImage(cairo_surface_t* target, const CGSpanClip& clip, cairo_surface_t* image,
                          const std::array<double, 6>& deviceToImage);

struct CGSpanDraw;
struct CGSpanCoverage;

// Draws into one target kept to be painted together: each is prepared (its clip's coverage worked out)
// when it is added, and paint() paints them all in their order, band by band of rows, so that the rows
// of a band stay in the cache from one draw to the next where one draw after another would fetch the
// whole target each time. Each pixel gets the same draws in the same order, and so the same value;
// a pixel that a later draw covers wholly with an image without alpha (sampled nearest or bilinear)
// takes that draw's sample whatever lay under it, and is left out of the earlier draws.
class CGSpanBatch {
public:
    CGSpanBatch();
    ~CGSpanBatch();
    CGSpanBatch(const CGSpanBatch&) = delete;
    CGSpanBatch& operator=(const CGSpanBatch&) = delete;

    // Keeps the draw (the image is referenced until it is painted); false, keeping nothing, where
    // CGSpanCompositeImage would answer false, or for another target than the kept draws'.
    bool add(cairo_surface_t* target, const CGSpanClip& clip, cairo_surface_t* image,
             const std::array<double, 6>& deviceToImage);
    bool empty() const { return draws_.empty(); }
    size_t size() const { return draws_.size(); }
    // Paints the kept draws into their target, then forgets them.
    void paint();
    // Forgets the kept draws without painting them.
    void discard();

private:
    std::vector<CGSpanDraw*> draws_;
    // The draws' coverage, one after another.
    std::unique_ptr<CGSpanCoverage> coverage_;
    cairo_surface_t* target_ = nullptr;
};
