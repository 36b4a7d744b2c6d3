// The page renderer's drawing of the page: directly at its first drawing, then through a recording.
#include "Platform/UIKit/WebPageRendererContainer.h"

#include <cairo.h>
#include <litehtml/document.h>

#include <algorithm>
#include <cmath>

WebPageRenderer::Container::~Container() { forgetDrawing(); }

void WebPageRenderer::Container::draw(cairo_t* cr, CGPoint offset, CGRect clip) {
    if (!cr) return;
    layOut();  // which drops a page whose layout passes its budget
    if (!document_) return;
    if (!drawing_ && !drawnOnce_) {
        drawnOnce_ = true;
        return drawDirectly(cr, offset, clip);
    }
    if (!drawing_) record();
    cairo_save(cr);
    cairo_rectangle(cr, clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, drawing_, offset.x, offset.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

void WebPageRenderer::Container::record() {
    drawing_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* recorder = cairo_create(drawing_);
    // Everything near the page is drawn: content may stand out of the page's box.
    constexpr int kMargin = 1 << 20;
    litehtml::position everything(-kMargin, -kMargin, 2 * kMargin + std::max(width(), width_),
                                  2 * kMargin + std::max(height(), 1));
    clips_.clear();
    WebPageWork::Job job(work_, kDrawSteps, false);
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(recorder), 0, 0, &everything);
    words_.flush();
    cairo_destroy(recorder);
}

void WebPageRenderer::Container::forgetDrawing() {
    if (drawing_) cairo_surface_destroy(drawing_);
    drawing_ = nullptr;
    drawnOnce_ = false;
}

void WebPageRenderer::Container::drawDirectly(cairo_t* cr, CGPoint offset, CGRect clip) {
    cairo_save(cr);
    cairo_rectangle(cr, clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    cairo_clip(cr);
    // The engine works in whole pixels: the fraction of the offset moves the whole page.
    int x = WebPageWhole(std::floor(offset.x)), y = WebPageWhole(std::floor(offset.y));
    cairo_translate(cr, offset.x - x, offset.y - y);
    litehtml::position pageClip(WebPageWhole(std::floor(clip.origin.x)) - 1, WebPageWhole(std::floor(clip.origin.y)) - 1,
                                WebPageWhole(std::ceil(clip.size.width)) + 2, WebPageWhole(std::ceil(clip.size.height)) + 2);
    clips_.clear();
    WebPageWork::Job job(work_, kDrawSteps, false);
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(cr), x, y, &pageClip);
    words_.flush();
    cairo_restore(cr);
}
