// The page renderer's images and URLs.
#include <cairo.h>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "Platform/UIKit/WebPageRendererPrivate.h"

void WebPageResources::reset(const Ref<NSURL>& baseURL) {
    images_.clear();
    baseURL_ = baseURL;
    readsFiles_ = baseURL && baseURL->isFileURL();
}

void WebPageResources::setBaseURL(const char* text) {
    if (text && *text) {
        if (Ref<NSURL> url = resolve(text, nullptr)) baseURL_ = url;
    }
}

Ref<NSURL> WebPageResources::resolve(const char* src, const char* baseurl) const {
    if (!src) return nullptr;
    Ref<NSURL> base = baseURL_;
    if (baseurl && *baseurl) {
        if (Ref<NSURL> own = NSURL::URLWithStringRelativeToURL(ns(baseurl), baseURL_)) base = own;
    }
    std::string text = WebPageTrimmed(src);
    return base ? NSURL::URLWithStringRelativeToURL(ns(text), base) : NSURL::URLWithString(ns(text));
}

Ref<UIImage> WebPageResources::image(const char* src, const char* baseurl) {
    if (!src || WebPageTrimmed(src).empty()) return nullptr;  // an image without a source asks for nothing
    Ref<NSURL> url = resolve(src, baseurl);
    std::string key = url ? url->absoluteString()->utf8() : std::string(src);
    auto found = images_.find(key);
    if (found != images_.end()) return found->second;
    Ref<UIImage>& image = images_[key];
    if (!isFetchableURL(url)) {
        UIKitLog("WebPageRenderer: refused to fetch %s (only http, https and file URLs are fetched)", key);
        return nullptr;
    }
    if (url->isFileURL() && !readsFiles_) {
        UIKitLog("WebPageRenderer: refused to read %s (only a page from a file reads files)", key);
        return nullptr;
    }
    Ref<NSError> error;
    Ref<NSData> data = fetchURLSynchronously(url, &error);
    if (data) image = UIImage::imageWithData(data);
    if (!image) {
        UIKitLog("WebPageRenderer: no image at %@ (%@)", url->absoluteString(),
                 error ? error->localizedDescription() : ns("not a PNG or JPEG image"));
    }
    return image;
}

bool WebPageResources::isFetchableURL(const Ref<NSURL>& url) {
    if (!url || !url->scheme()) return false;
    std::string scheme = url->scheme()->lowercaseString()->utf8();
    return scheme == "http" || scheme == "https" || scheme == "file";
}

bool WebPageRenderer::isFetchableURL(const Ref<NSURL>& url) { return WebPageResources::isFetchableURL(url); }

void WebPageResources::paintImage(cairo_t* cr, const Ref<UIImage>& image, const WebPageBox& box) {
    const Ref<CGImage>& bitmap = image->CGImage();
    if (!bitmap || !bitmap->surface() || box.width <= 0 || box.height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    cairo_translate(cr, box.x, box.y);
    cairo_scale(cr, double(box.width) / bitmap->width(), double(box.height) / bitmap->height());
    cairo_set_source_surface(cr, bitmap->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void WebPageResources::paintTiles(cairo_t* cr, const Ref<UIImage>& image, const WebPageBox& tile, const WebPageBox& area) {
    const Ref<CGImage>& bitmap = image->CGImage();
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(bitmap->surface());
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, tile.x, tile.y);
    cairo_matrix_scale(&matrix, double(tile.width) / bitmap->width(), double(tile.height) / bitmap->height());
    cairo_matrix_invert(&matrix);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}
