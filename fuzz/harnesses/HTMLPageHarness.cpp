// HTML pages from outside (advert creatives, pages the web view loads): parsed, laid out at several
// widths, drawn, and searched for links. The page is loaded as a file of the harness's own folder, whose
// images are read from disk through the bounded file read (a page naming /dev/zero or a FIFO must end),
// and as a page of the network, which reads no file (its network images are asked for on the run loop,
// which the harness never runs: they never arrive). The harness runs with a tight time per input and
// memory ceiling (fuzz/limits/html_page): a page that takes the engine longer or more is a finding.
#include <cairo.h>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/WebPageRenderer.h"

namespace {
constexpr const char* kHTMLPageName = "html_page";
}

int fuzzHTMLPage(const uint8_t* data, size_t size) {
    std::string html(reinterpret_cast<const char*>(data), size);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(surface);
    {
        WebPageRenderer network;
        network.loadHTMLString(html, NSURL::URLWithString(ns("https://ads.test/page/index.html")));
        network.drawInContext(cr, CGPointMake(0, 0), CGRectMake(0, 0, 64, 64));
    }
    WebPageRenderer page;
    page.loadHTMLString(html, NSURL::fileURLWithPath(ns(fuzzFolder() + "/page/index.html")));
    for (CGFloat width : {320.0, 7.0}) {
        page.layoutAtWidth(width);
        FUZZ_CHECK(page.contentHeight() >= 0 && page.contentWidth() >= 0, kHTMLPageName, "a negative page size");
        page.drawInContext(cr, CGPointMake(0, -8), CGRectMake(0, 0, 64, 64));
        if (auto link = page.linkAtPoint(CGPointMake(10, 10))) {
            FUZZ_CHECK(link->url, kHTMLPageName, "a link without a URL");
            FUZZ_CHECK(page.linkWithTextOrHref(link->url->absoluteString()->utf8()), kHTMLPageName,
                       "a link under a point is not found by its URL");
        }
    }
    page.linkWithTextOrHref("a");
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
