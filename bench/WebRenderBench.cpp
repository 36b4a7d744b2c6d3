// Rendering a 320 x 50 HTML banner (a line of text and one image) onto a surface, beside Cairo and Pango
// alone drawing the same image and the same text at the same places (goal: at most 3), two ways:
// - a banner on screen, drawn again (a web view redraws its page whenever the window is drawn): the page
//   loaded and laid out once, each iteration draws it; Cairo keeps the decoded image and the text's
//   layout likewise, and each iteration paints the background, the image and the text;
// - a banner's first drawing, from its HTML text (parsing, reading and decoding the image, layout and
//   drawing), beside Cairo and Pango reading and decoding the image and laying out the text each time.

#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <string>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "support/BenchmarkPlatform.h"
#include "support/RatioReporter.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 50;

const std::string& imagePath() {
    static const std::string path = [] {
        std::string file = "/tmp/kestrel-webrenderbench-" + std::to_string(getpid()) + ".png";
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 50, 50);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.9, 0.5, 0.1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, file.c_str());
        cairo_surface_destroy(surface);
        return file;
    }();
    return path;
}

std::string bannerHTML() {
    return "<html><body style=\"margin:0; background:#ffffff\">"
           "<img src=\"file://" + imagePath() + "\" width=\"50\" height=\"50\" style=\"float:left\">"
           "<div style=\"padding:14px 0 0 60px; font-size:18px; color:#202020\">Scan faster with Kestrel Pro</div>"
           "</body></html>";
}

void BM_DrawHTMLBanner(benchmark::State& state) {
    WebPageRenderer page;
    page.loadHTMLString(bannerHTML(), nullptr);
    page.layoutAtWidth(kWidth);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        page.layoutAtWidth(kWidth);
        page.drawInContext(cr, CGPointMake(0, 0), CGRectMake(0, 0, kWidth, kHeight));
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_DrawHTMLBanner)->Unit(benchmark::kMicrosecond);

void BM_CairoDrawsKeptImageAndText(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_t* image = cairo_image_surface_create_from_png(imagePath().c_str());
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 18px");
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "Scan faster with Kestrel Pro", -1);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
        cairo_move_to(cr, 60, 14);
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(surface);
    }
    g_object_unref(layout);
    pango_font_description_free(font);
    cairo_surface_destroy(image);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoDrawsKeptImageAndText)->Unit(benchmark::kMicrosecond);

void BM_RenderHTMLBanner(benchmark::State& state) {
    std::string html = bannerHTML();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        WebPageRenderer page;
        page.loadHTMLString(html, nullptr);
        page.layoutAtWidth(kWidth);
        page.drawInContext(cr, CGPointMake(0, 0), CGRectMake(0, 0, kWidth, kHeight));
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_RenderHTMLBanner)->Unit(benchmark::kMicrosecond);

void BM_CairoDrawsImageAndText(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 18px");
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_surface_t* image = cairo_image_surface_create_from_png(imagePath().c_str());
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(image);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, "Scan faster with Kestrel Pro", -1);
        cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
        cairo_move_to(cr, 60, 14);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        cairo_surface_flush(surface);
    }
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoDrawsImageAndText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setUpPlatformForBenchmarks();
    initializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios({RatioGoal{"BM_DrawHTMLBanner", "BM_CairoDrawsKeptImageAndText", 3},
                          RatioGoal{"BM_RenderHTMLBanner", "BM_CairoDrawsImageAndText", 3}});
    benchmark::Shutdown();
    unlink(imagePath().c_str());
    return 0;
}
