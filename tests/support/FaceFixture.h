#pragma once
// A synthetic face drawn with Cairo, made for the face detector's cascades: a lit oval face on a darker
// background, with hair, brows, shaded eye sockets with dark irises, a nose shadow and a dark mouth.
// The picture is `width` x `height` BGRA (Cairo's ARGB32 on this machine), the face centred at
// (cx, cy), `faceWidth` wide, turned by `angle` radians clockwise.

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void drawSyntheticFace(cairo_t* cr, double cx, double cy, double faceWidth, double angle) {
    const double s = faceWidth / 200.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, s, s);
    auto ellipse = [cr](double x, double y, double rx, double ry) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
        cairo_restore(cr);
    };
    auto soft = [cr, &ellipse](double x, double y, double rx, double ry, double inner, double outer) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, rx, ry);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgb(p, 0, inner, inner, inner);
        cairo_pattern_add_color_stop_rgba(p, 1, outer, outer, outer, 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
        (void)ellipse;
    };
    // Hair behind the face, then the face, lit from the front.
    cairo_set_source_rgb(cr, 0.12, 0.1, 0.08);
    ellipse(0, -25, 112, 140);
    cairo_fill(cr);
    cairo_pattern_t* skin = cairo_pattern_create_radial(0, 0, 10, 0, 10, 130);
    cairo_pattern_add_color_stop_rgb(skin, 0, 0.93, 0.8, 0.7);
    cairo_pattern_add_color_stop_rgb(skin, 1, 0.7, 0.55, 0.45);
    cairo_set_source(cr, skin);
    ellipse(0, 15, 100, 128);
    cairo_fill(cr);
    cairo_pattern_destroy(skin);
    // Eye sockets, brows, eyes.
    for (double side : {-1.0, 1.0}) {
        soft(side * 40, -12, 36, 24, 0.25, 0.6);
        cairo_set_source_rgb(cr, 0.15, 0.1, 0.08);
        cairo_set_line_width(cr, 9);
        cairo_move_to(cr, side * 68, -34);
        cairo_curve_to(cr, side * 55, -48, side * 25, -48, side * 14, -38);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
        ellipse(side * 40, -12, 19, 9);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.3, 0.2, 0.12);
        ellipse(side * 40, -12, 10, 9);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.02, 0.02, 0.02);
        ellipse(side * 40, -12, 5, 5);
        cairo_fill(cr);
        // The upper lid.
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, side * 60, -10);
        cairo_curve_to(cr, side * 52, -24, side * 28, -24, side * 20, -10);
        cairo_stroke(cr);
    }
    // Nose: a shadow down its side and the nostrils.
    soft(8, 25, 10, 30, 0.6, 0.85);
    cairo_set_source_rgb(cr, 0.35, 0.22, 0.18);
    ellipse(-10, 48, 6, 4);
    cairo_fill(cr);
    ellipse(10, 48, 6, 4);
    cairo_fill(cr);
    // Mouth.
    cairo_set_source_rgb(cr, 0.45, 0.15, 0.15);
    ellipse(0, 82, 36, 12);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.2, 0.05, 0.05);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, -34, 82);
    cairo_curve_to(cr, -12, 88, 12, 88, 34, 82);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The picture as BGRA rows.
inline std::vector<uint8_t> syntheticFacePicture(int width, int height, double cx, double cy, double faceWidth,
                                                 double angle) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.4, 0.45, 0.5);
    cairo_paint(cr);
    drawSyntheticFace(cr, cx, cy, faceWidth, angle);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        std::memcpy(bytes.data() + size_t(y) * size_t(width) * 4, cairo_image_surface_get_data(surface) + y * stride,
                    size_t(width) * 4);
    }
    cairo_surface_destroy(surface);
    return bytes;
}
