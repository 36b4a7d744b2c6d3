// The page renderer's images and URLs.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "Platform/UIKit/WebPageRendererPrivate.h"

// The HTTP client's delegate for a page's images: the client reaches it through its class's method table
// and it hands the end of each fetch to the page's resources, while they live.
class WebPageImageFetcher : public NSObject {
    K_CLASS(WebPageImageFetcher, NSObject)

    static Ref<WebPageImageFetcher> fetcherFor(WebPageResources* resources) {
        static const bool registered = [] {
            HTTPRequestAddEndMethods<&WebPageImageFetcher::ended>(classObject());
            return true;
        }();
        (void)registered;
        auto fetcher = make<WebPageImageFetcher>();
        fetcher->resources_ = resources;
        return fetcher;
    }
    void forget() { resources_ = nullptr; }

private:
    void ended(const Ref<HTTPRequest>& request) {
        if (resources_) resources_->fetchEnded(request);
    }

    WebPageResources* resources_ = nullptr;
};

K_DEFINE_CLASS(WebPageImageFetcher)

namespace {

// The budget that every page's images share, and what they take of it now.
size_t imageMemoryBudgetBytes = kWebPageImageMemoryBudget;
size_t imageMemoryInUseBytes = 0;

// The pixel size that a PNG or JPEG picture's header claims, read before anything is decoded.
std::optional<std::pair<uint32_t, uint32_t>> pictureSize(const Ref<NSData>& data) {
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    size_t length = data->length();
    auto word = [bytes](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    auto half = [bytes](size_t at) { return uint32_t(bytes[at]) << 8 | bytes[at + 1]; };
    static const uint8_t png[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (length >= 24 && std::memcmp(bytes, png, sizeof png) == 0) return std::make_pair(word(16), word(20));
    if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    // JPEG: the segments up to the first frame header (SOF0 to SOF15 but DHT, JPG and DAC), which holds
    // the height and the width.
    for (size_t at = 2; at + 4 <= length;) {
        if (bytes[at] != 0xFF) return std::nullopt;
        uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (at + 9 > length) return std::nullopt;
            return std::make_pair(half(at + 7), half(at + 5));
        }
        at += 2 + half(at + 2);
    }
    return std::nullopt;
}

}  // namespace

WebPageResources::WebPageResources() = default;

WebPageResources::~WebPageResources() {
    endFetches();
    releaseDecodedBytes();
}

void WebPageResources::releaseDecodedBytes() {
    imageMemoryInUseBytes -= std::min(imageMemoryInUseBytes, decodedBytes_);
    decodedBytes_ = 0;
}

void WebPageRenderer::setImageMemoryBudget(size_t bytes) {
    imageMemoryBudgetBytes = bytes > 0 ? bytes : kWebPageImageMemoryBudget;
}

size_t WebPageRenderer::imageMemoryBudget() { return imageMemoryBudgetBytes; }

size_t WebPageRenderer::imageMemoryInUse() { return imageMemoryInUseBytes; }

void WebPageResources::endFetches() {
    for (auto& [key, entry] : images_) {
        if (entry.request) entry.request->clearDelegatesAndCancel();
        entry.request = nullptr;
    }
    if (auto fetcher = as<WebPageImageFetcher>(fetcher_)) fetcher->forget();
    fetcher_ = nullptr;
    if (deadline_) deadline_->invalidate();
    deadline_ = nullptr;
}

void WebPageResources::reset(const Ref<NSURL>& baseURL) {
    endFetches();
    images_.clear();
    asked_ = 0;
    releaseDecodedBytes();
    timeSpent_ = false;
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
    if (found != images_.end()) return found->second.image;
    Entry& entry = images_[key];
    ask(key, url, entry);
    return entry.image;
}

void WebPageResources::ask(const std::string& key, const Ref<NSURL>& url, Entry& entry) {
    if (!isFetchableURL(url)) {
        UIKitLog("WebPageRenderer: refused to fetch %.200s (only http, https and file URLs are fetched)", key);
        return;
    }
    if (url->isFileURL() && !readsFiles_) {
        UIKitLog("WebPageRenderer: refused to read %.200s (only a page from a file reads files)", key);
        return;
    }
    if (++asked_ > limits_.images) {
        if (asked_ == limits_.images + 1) {
            UIKitLog("WebPageRenderer: the page asks for more than %zu images; the others are left out", limits_.images);
        }
        return;
    }
    if (url->isFileURL()) {
        Ref<NSError> error;
        Ref<NSData> data = fetchURLSynchronously(url, &error);
        if (data) entry.image = keep(key, data);
        else UIKitLog("WebPageRenderer: no image at %.200s (%@)", key, error ? error->localizedDescription() : ns("unreadable"));
        return;
    }
    if (timeSpent_) {
        UIKitLog("WebPageRenderer: left out %.200s: the page's %g seconds for images have passed", key, limits_.seconds);
        return;
    }
    if (!fetcher_) fetcher_ = WebPageImageFetcher::fetcherFor(this);
    if (!deadline_) {
        deadline_ = NSTimer::scheduledTimerWithTimeInterval(limits_.seconds, false, [this](const Ref<NSTimer>&) {
            deadline_ = nullptr;
            timeSpent_ = true;
            size_t ended = 0;
            for (auto& [key, entry] : images_) {
                if (!entry.request) continue;
                entry.request->clearDelegatesAndCancel();
                entry.request = nullptr;
                ++ended;
            }
            if (ended) {
                UIKitLog("WebPageRenderer: gave up %zu images that the page's %g seconds for images did not bring",
                         ended, limits_.seconds);
            }
        });
    }
    entry.request = HTTPRequest::requestWithURL(url);
    entry.request->setDelegate(fetcher_);
    entry.request->setMaximumDurationSeconds(limits_.seconds);
    entry.request->setMaximumResponseDataSize(limits_.bodyBytes);
    startWaitingFetches();
}

void WebPageResources::startWaitingFetches() {
    size_t running = 0;
    for (const auto& [key, entry] : images_) running += entry.request && entry.started;
    for (auto& [key, entry] : images_) {
        if (running >= limits_.fetchesAtOnce) return;
        if (!entry.request || entry.started) continue;
        entry.started = true;
        ++running;
        entry.request->startAsynchronous();
    }
}

void WebPageResources::fetchEnded(const Ref<HTTPRequest>& request) {
    auto found = images_.begin();
    while (found != images_.end() && found->second.request != request) ++found;
    if (!request || found == images_.end()) return;
    Entry& entry = found->second;
    entry.request = nullptr;
    int status = request->responseStatusCode();
    if (request->error() || status < 200 || status > 299) {
        UIKitLog("WebPageRenderer: no image at %.200s (%@)", found->first,
                 request->error() ? request->error()->localizedDescription()
                                  : NSString::stringWithFormat("the server answered with status %d", status));
    } else {
        entry.image = keep(found->first, request->responseData());
    }
    startWaitingFetches();
    if (entry.image && arrived_) arrived_();
}

Ref<UIImage> WebPageResources::keep(const std::string& key, const Ref<NSData>& data) {
    std::optional<std::pair<uint32_t, uint32_t>> size = data ? pictureSize(data) : std::nullopt;
    if (!size) {
        UIKitLog("WebPageRenderer: no image at %.200s (not a PNG or JPEG image)", key);
        return nullptr;
    }
    uint64_t bytes = uint64_t(size->first) * size->second * 4;
    if (decodedBytes_ + bytes > limits_.decodedBytes) {
        UIKitLog("WebPageRenderer: left out %.200s: its %u x %u pixels pass the page's %zu MiB for images", key,
                 size->first, size->second, limits_.decodedBytes >> 20);
        return nullptr;
    }
    size_t shared = imageMemoryBudgetBytes - std::min(imageMemoryBudgetBytes, imageMemoryInUseBytes);
    if (bytes > shared) {
        UIKitLog("WebPageRenderer: left out %.200s: its %u x %u pixels pass what the pages' images leave of their "
                 "%zu MiB together", key, size->first, size->second, imageMemoryBudgetBytes >> 20);
        return nullptr;
    }
    // The decoder holds to the same bound, whatever the header above claimed.
    CGImageDecodeTarget within{{int(kCGBitmapMaximumSide), int(kCGBitmapMaximumSide)}, bytes / 4};
    Ref<UIImage> image = UIImage::imageWithDataToFill(data, within);
    Ref<CGImage> bitmap = image ? image->CGImage() : nullptr;
    if (!bitmap) {
        UIKitLog("WebPageRenderer: no image at %.200s (not a PNG or JPEG image)", key);
        return nullptr;
    }
    size_t taken = bitmap->width() * bitmap->height() * 4;
    decodedBytes_ += taken;
    imageMemoryInUseBytes += taken;
    return image;
}

WebPageResources::Use WebPageResources::use() const {
    Use use;
    for (const auto& [key, entry] : images_) {
        use.kept += entry.image != nullptr;
        use.fetching += entry.request != nullptr;
    }
    use.decodedBytes = decodedBytes_;
    return use;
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
