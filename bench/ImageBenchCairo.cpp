// Cairo's side of the distortions that draw the photograph through clip paths (the spin, the square
// pinch and the bulge): the same draws as the commands, each painted by Cairo the library's own way,
// beside the commands, whose bitmap contexts paint them through the span compositor (see ImageBench.cpp).
//
// Cairo composites a path-clipped paint from the clip's first edge to its last on each row, which costs
// a whole disc for a thin ring; a path filled with the image as its source composites only the path's
// spans. So the draws here are the rings the commands' discs leave to be seen (each disc less what the
// next one covers wholly, kImageCommandCoveredMargin inside its edge, as the compositor leaves it out),
// which give the same picture, each painted with the image as the source pattern set up exactly as
// CGContextDrawImage sets it, in one of two ways: the ring filled with the pattern, or the ring filled
// into an A8 mask of its extents and the pattern painted through the mask (Cairo hands pixman the mask
// whole). printPictureDifferences() draws each distortion once each way and tells how far the pictures
// lie from the commands'.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Kestrel/Image/Command/Internal/KBulgeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Kestrel/Image/Command/Internal/KSpinImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSquarePinchImageCommand.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIImage.h"
#include "ImageBenchPrivate.h"

using namespace image_bench;

namespace {
CairoWay gWay = CairoWay::fill;

// Paints the image into the rectangle (user space) through the context's current path by the even-odd
// rule, then clears the path: the pattern as CGContextDrawImage sets it, and the path either filled with
// it, or filled into a mask of its extents that the pattern is painted through.
void fillPathWithImage(const CGContextRef& c, CGRect rect, const CGImageRef& image) {
    cairo_t* cr = c->cairo();
    cairo_save(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
    cairo_scale(cr, rect.size.width / double(image->width()), -rect.size.height / double(image->height()));
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_identity_matrix(cr);
    c->replayPath();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    if (gWay == CairoWay::fill) {
        cairo_fill(cr);
    } else {
        double x0, y0, x1, y1;
        cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        const int left = int(std::floor(x0)), top = int(std::floor(y0));
        const int width = int(std::ceil(x1)) - left, height = int(std::ceil(y1)) - top;
        if (width > 0 && height > 0) {
            cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
            cairo_t* m = cairo_create(mask);
            cairo_translate(m, -left, -top);
            cairo_path_t* path = cairo_copy_path(cr);
            cairo_append_path(m, path);
            cairo_path_destroy(path);
            cairo_set_fill_rule(m, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(m);
            cairo_destroy(m);
            cairo_new_path(cr);
            cairo_mask_surface(cr, mask, left, top);
            cairo_surface_destroy(mask);
        }
    }
    cairo_restore(cr);
    CGContextBeginPath(c);
}

// Each distortion's draws, on the command's own circles or squares, with the rings of fillPathWithImage.
using Distortion = Ref<UIImage> (*)(const Ref<UIImage>& photo);

Ref<UIImage> spin(const Ref<UIImage>& photo) {
    return KImageCommandDrawEffect(photo, [](const CGContextRef& context, const CGImageRef& bitmap, CGSize size) {
        CGRect rect = CGRectMake(0, 0, size.width, size.height);
        CGPoint centre = CGPointMake(size.width * 0.5f, size.height * 0.5f);
        const std::vector<KSpinCircle> circles = KSpinImageCommandCircles(size);
        const bool opaque = KImageCommandDrawsOpaquely(context, bitmap);
        // Less the part of the circle of radius `next` that it covers wholly.
        auto covered = [&](CGFloat next) { return opaque ? next - kImageCommandCoveredMargin : 0; };
        auto radius = [&](size_t i) { return i < circles.size() ? circles[i].radius : 0; };
        CGContextAddRect(context, rect);
        if (opaque) KImageCommandAddRing(context, centre, covered(radius(0)), 0);
        fillPathWithImage(context, rect, bitmap);
        for (size_t i = 0; i < circles.size(); ++i) {
            CGContextSaveGState(context);
            KImageCommandAddRing(context, centre, circles[i].radius, covered(radius(i + 1)));
            KImageCommandTurnAboutMiddle(context, size, circles[i].angle);
            fillPathWithImage(context, rect, bitmap);
            CGContextRestoreGState(context);
        }
    });
}

Ref<UIImage> squarePinch(const Ref<UIImage>& photo) {
    return KImageCommandDrawEffect(photo, [](const CGContextRef& context, const CGImageRef& bitmap, CGSize size) {
        CGFloat w = size.width, h = size.height;
        CGRect rect = CGRectMake(0, 0, w, h);
        auto side = [&](int i) { return KSquarePinchImageCommandSide(size, i); };
        auto square = [&](CGFloat s) { return CGRectMake((w - s) * 0.5f, (h - s) * 0.5f, s, s); };
        const bool opaque = KImageCommandDrawsOpaquely(context, bitmap);
        auto addLessCovered = [&](CGRect outer, int next) {
            CGContextAddRect(context, outer);
            CGFloat inner = side(next) - 2 * kImageCommandCoveredMargin;
            if (opaque && next < kSquarePinchSquares && inner > 0) CGContextAddRect(context, square(inner));
        };
        addLessCovered(rect, 0);
        fillPathWithImage(context, rect, bitmap);
        for (int i = 0; i < kSquarePinchSquares; ++i) {
            CGContextSaveGState(context);
            addLessCovered(square(side(i)), i + 1);
            KImageCommandScaleAboutMiddle(context, size, KSquarePinchImageCommandScale(i));
            fillPathWithImage(context, rect, bitmap);
            CGContextRestoreGState(context);
        }
    });
}

Ref<UIImage> bulge(const Ref<UIImage>& photo) {
    return KImageCommandDrawEffect(photo, [](const CGContextRef& context, const CGImageRef& bitmap, CGSize size) {
        CGRect rect = CGRectMake(0, 0, size.width, size.height);
        CGPoint centre = CGPointMake(size.width * 0.5f, size.height * 0.5f);
        auto radius = [&](int i) { return KBulgeImageCommandRadius(size, i); };
        const bool opaque = KImageCommandDrawsOpaquely(context, bitmap);
        auto covered = [&](int next) { return opaque && next < kBulgeCircles ? radius(next) - kImageCommandCoveredMargin : 0; };
        CGContextAddRect(context, rect);
        if (opaque) KImageCommandAddRing(context, centre, covered(0), 0);
        fillPathWithImage(context, rect, bitmap);
        for (int i = 0; i < kBulgeCircles; ++i) {
            CGContextSaveGState(context);
            KImageCommandAddRing(context, centre, radius(i), covered(i + 1));
            KImageCommandScaleAboutMiddle(context, size, KBulgeImageCommandScale(i));
            fillPathWithImage(context, rect, bitmap);
            CGContextRestoreGState(context);
        }
    });
}

void runDistortion(benchmark::State& state, Distortion distortion, CairoWay way) {
    gWay = way;
    Ref<UIImage> photo = photograph();
    for (auto _ : state) {
        Ref<UIImage> result = distortion(photo);
        if (!result) state.SkipWithError("the distortion gave no image");
        benchmark::DoNotOptimize(result);
    }
}
}  // namespace

void BM_CairoSpin(benchmark::State& state, CairoWay way) { runDistortion(state, spin, way); }
void BM_CairoSquarePinch(benchmark::State& state, CairoWay way) { runDistortion(state, squarePinch, way); }
void BM_CairoBulge(benchmark::State& state, CairoWay way) { runDistortion(state, bulge, way); }

void image_bench::printPictureDifferences() {
    Ref<UIImage> photo = photograph();
    struct Pair {
        const char* name;
        Ref<KImageCommand> command;
        Distortion cairo;
    } pairs[] = {{"spin", KSpinImageCommand::command(), spin},
                 {"square pinch", KSquarePinchImageCommand::command(), squarePinch},
                 {"bulge", KBulgeImageCommand::command(), bulge}};
    for (CairoWay way : {CairoWay::fill, CairoWay::mask}) {
        gWay = way;
        std::printf("Pictures of the commands (span compositor) against Cairo's (rings %s):\n",
                    way == CairoWay::fill ? "filled with the image" : "painted through a mask");
        for (Pair& pair : pairs) {
            pair.command->setBeforeImage(photo);
            const Ref<UIImage> commands = pair.command->afterImage(), cairos = pair.cairo(photo);
            cairo_surface_t* ours = commands->CGImage()->surface();
            cairo_surface_t* theirs = cairos->CGImage()->surface();
            cairo_surface_flush(ours), cairo_surface_flush(theirs);
            int worst = 0;
            long beyondOne = 0, pixels = 0;
            for (int y = 0; y < cairo_image_surface_get_height(ours); ++y) {
                const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ours) +
                                                                  y * cairo_image_surface_get_stride(ours));
                const auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(theirs) +
                                                                  y * cairo_image_surface_get_stride(theirs));
                for (int x = 0; x < cairo_image_surface_get_width(ours); ++x, ++pixels) {
                    int difference = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        difference =
                            std::max(difference, std::abs(int((a[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF)));
                    }
                    worst = std::max(worst, difference);
                    beyondOne += difference > 1;
                }
            }
            std::printf("  %-12s at most %3d levels apart; %ld of %ld pixels more than 1 level apart\n", pair.name,
                        worst, beyondOne, pixels);
        }
    }
}
