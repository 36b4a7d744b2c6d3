// The page renderer's drawing of what the engine asks: text, backgrounds and images, borders, list markers
// and clips.
#include <cairo.h>

#include <cmath>

#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/WebPageRendererContainer.h"

namespace {

WebPageBox box(const litehtml::position& position) {
    return WebPageBox{position.x, position.y, position.width, position.height};
}

WebPageColor color(const litehtml::web_color& color) {
    return WebPageColor{color.red, color.green, color.blue, color.alpha};
}

void addRectangle(cairo_t* cr, const litehtml::position& box) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
}

}  // namespace

// Words gather in words_. Every other drawing call below flushes them first, so text keeps its
// paint order relative to backgrounds, borders, markers and clip changes.
void WebPageRenderer::Container::draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font,
                                           litehtml::web_color color, const litehtml::position& pos) {
    auto* entry = reinterpret_cast<WebPageFont*>(font);
    // Shaping and drawing a word costs as much as many of the engine's steps.
    if (!entry || !text || !work_.afford(kTextDrawSteps)) return;
    words_.draw(reinterpret_cast<cairo_t*>(hdc), *entry, ::color(color), text, box(pos));
}

void WebPageRenderer::Container::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    words_.flush();
    // The context WebPageClipped returns is restored on each way out, which undoes the clip
    // applied for the current clip stack.
    cairo_t* cr = WebPageClipped(reinterpret_cast<cairo_t*>(hdc), clips_);
    Ref<UIImage> image = marker.image.empty() ? nullptr : resources_.image(marker.image.c_str(), marker.baseurl);
    // An image marker that has arrived is drawn instead of the shape; one not yet arrived falls
    // back to the shape.
    if (image) {
        WebPageResources::paintImage(cr, image, box(marker.pos));
        cairo_restore(cr);
        return;
    }
    WebPageSetSource(cr, ::color(marker.color));
    const litehtml::position& area = marker.pos;
    if (marker.marker_type == litehtml::list_style_type_circle || marker.marker_type == litehtml::list_style_type_disc) {
        // Circle and disc share the arc, centred in the marker area with half its width as radius:
        // a 6 by 6 area at (10, 20) gives centre (13, 23) and radius 3. A circle is stroked 1 wide
        // and a disc is filled.
        cairo_arc(cr, area.x + area.width / 2.0, area.y + area.height / 2.0, area.width / 2.0, 0, 2 * M_PI);
        if (marker.marker_type == litehtml::list_style_type_circle) {
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    } else {
        // Every other marker type fills the marker's whole rectangle.
        addRectangle(cr, area);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void WebPageRenderer::Container::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    words_.flush();
    cairo_t* cr = WebPageClipped(reinterpret_cast<cairo_t*>(hdc), clips_);
    addRectangle(cr, bg.clip_box);
    // The clip to the background's box lets cairo_paint below cover only that box.
    cairo_clip(cr);
    if (bg.color.alpha) {
        WebPageSetSource(cr, ::color(bg.color));
        cairo_paint(cr);
    }
    Ref<UIImage> image = bg.image.empty() ? nullptr : resources_.image(bg.image.c_str(), bg.baseurl.c_str());
    // An image of zero size or one that has not arrived leaves just the colour.
    if (image && bg.image_size.width > 0 && bg.image_size.height > 0) {
        WebPageBox tile{bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height};
        WebPageBox clip = box(bg.clip_box);
        if (bg.repeat == litehtml::background_repeat_no_repeat) {
            WebPageResources::paintImage(cr, image, tile);
        } else if (bg.repeat == litehtml::background_repeat_repeat_x) {
            // repeat-x tiles across the clip's full width but only along the tile's own row;
            // repeat-y does the same down a column, and repeat covers the whole clip.
            WebPageResources::paintTiles(cr, image, tile, WebPageBox{clip.x, tile.y, clip.width, tile.height});
        } else if (bg.repeat == litehtml::background_repeat_repeat_y) {
            WebPageResources::paintTiles(cr, image, tile, WebPageBox{tile.x, clip.y, tile.width, clip.height});
        } else {
            WebPageResources::paintTiles(cr, image, tile, clip);
        }
    }
    cairo_restore(cr);
}

void WebPageRenderer::Container::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                              const litehtml::position& area, bool) {
    words_.flush();
    cairo_t* cr = WebPageClipped(reinterpret_cast<cairo_t*>(hdc), clips_);
    // Each visible side is a filled band of its width, whatever its style, and neighbouring bands
    // overlap at the corners.
    auto side = [cr](const litehtml::border& border, double x, double y, double width, double height) {
        if (border.width <= 0 || border.style == litehtml::border_style_none ||
            border.style == litehtml::border_style_hidden)
            return;
        WebPageSetSource(cr, ::color(border.color));
        cairo_rectangle(cr, x, y, width, height);
        cairo_fill(cr);
    };
    side(borders.top, area.x, area.y, area.width, borders.top.width);
    // The bottom and right bands sit inside the box's far edges: a box at (0, 0), 100 by 50, with
    // a bottom border of 2 fills (0, 48, 100, 2).
    side(borders.bottom, area.x, area.bottom() - borders.bottom.width, area.width, borders.bottom.width);
    side(borders.left, area.x, area.y, borders.left.width, area.height);
    side(borders.right, area.right() - borders.right.width, area.y, borders.right.width, area.height);
    cairo_restore(cr);
}

void WebPageRenderer::Container::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
    words_.flush();
    // Only the box is kept; the radii and flags are ignored. The clip takes effect at the next
    // drawing call through WebPageClipped.
    clips_.push_back(box(pos));
}

void WebPageRenderer::Container::del_clip() {
    words_.flush();
    // Guarded so that an unmatched del_clip leaves the stack empty rather than popping it.
    if (!clips_.empty()) clips_.pop_back();
}
