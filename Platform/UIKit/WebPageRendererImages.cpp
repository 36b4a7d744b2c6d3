// The page renderer's images and URLs.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGImageCodecs.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "Platform/UIKit/WebPageRendererPrivate.h"

// The HTTP client's delegate for a page's images: the client reaches it through its class's method table
// and it hands the end of each fetch to the page's resources, while they live.
class WebPageImageFetcher : public NSObject {
    K_CLASS(WebPageImageFetcher, NSObject)

    static Ref<WebPageImageFetcher> fetcherFor(WebPageResources* resources) {
        // The end method is added to the class's method table once for the process, before the
        // first fetcher is made. Each page then gets its own fetcher that points back at its
        // resources.
        static const bool registered = [] {
            HTTPRequestAddEndMethods<&WebPageImageFetcher::ended>(classObject());
            return true;
        }();
        (void)registered;
        auto fetcher = make<WebPageImageFetcher>();
        fetcher->resources_ = resources;
        return fetcher;
    }
    // Called from endFetches, so that a fetch ending after the resources are gone reaches nothing.
    void forget() { resources_ = nullptr; }

private:
    void ended(const Ref<HTTPRequest>& request) {
        if (resources_) resources_->fetchEnded(request);
    }

    WebPageResources* resources_ = nullptr;
};

K_DEFINE_CLASS(WebPageImageFetcher)

WebPageResources::WebPageResources() = default;

WebPageResources::~WebPageResources() { endFetches(); }

// Cancels every fetch with its delegates cleared first, so that no end arrives for a cancelled
// request. It gives back each body's charge to the web pages' memory and detaches the shared
// fetcher, so a callback already on its way finds no resources. The deadline timer is invalidated,
// so its handler cannot run after the page's entries are gone.
void WebPageResources::endFetches() {
    for (auto& [key, entry] : images_) {
        if (entry.request) entry.request->clearDelegatesAndCancel();
        entry.request = nullptr;
        entry.body.reset();
    }
    // The fetcher may outlive these resources through a request still holding it, so its pointer
    // back is cleared rather than trusted to die with it.
    if (auto fetcher = as<WebPageImageFetcher>(fetcher_)) fetcher->forget();
    fetcher_ = nullptr;
    if (deadline_) deadline_->invalidate();
    deadline_ = nullptr;
}

// Only the URL given here decides whether files are read. A base named later by the page's markup
// through setBaseURL changes resolution but never grants file reads.
void WebPageResources::reset(const Ref<NSURL>& baseURL) {
    endFetches();
    images_.clear();
    asked_ = 0;
    pageCharge_.reset();
    imageCharge_.reset();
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
    // A baseurl of its own is itself resolved against the page's base. Without any base, only an
    // absolute src resolves.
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
    // The key is the resolved absolute URL, so that "a.png" and "./a.png" share one entry. A src
    // that does not resolve is keyed by its raw text, and ask then refuses it because its URL is
    // nil.
    std::string key = url ? url->absoluteString()->utf8() : std::string(src);
    auto found = images_.find(key);
    if (found != images_.end()) return found->second.image;
    // The entry is made before asking, even when ask refuses. A refused or failed image is
    // remembered, so later questions about it return nil without another log line or another
    // count.
    Entry& entry = images_[key];
    ask(key, url, entry);
    return entry.image;
}

void WebPageResources::ask(const std::string& key, const Ref<NSURL>& url, Entry& entry) {
    if (!isFetchableURL(url)) {
        NSLog("WebPageRenderer: refused to fetch %.200s (only http, https and file URLs are fetched)", key);
        return;
    }
    if (url->isFileURL() && !readsFiles_) {
        NSLog("WebPageRenderer: refused to read %.200s (only a page from a file reads files)", key);
        return;
    }
    // Only URLs that pass the scheme and file checks count toward the page's images. With images
    // at 32, the 33rd logs once and the 34th onward are dropped silently.
    if (++asked_ > limits_.images) {
        if (asked_ == limits_.images + 1) {
            NSLog("WebPageRenderer: the page asks for more than %zu images; the others are left out", limits_.images);
        }
        return;
    }
    // A file is read at once and is not bound by the page's time for images or by the fetches at
    // once.
    if (url->isFileURL()) {
        Ref<NSError> error;
        Ref<NSData> data = fetchURLSynchronously(url, &error);
        if (data) entry.image = keep(key, data);
        else NSLog("WebPageRenderer: no image at %.200s (%@)", key, error ? error->localizedDescription() : ns("unreadable"));
        return;
    }
    if (timeSpent_) {
        NSLog("WebPageRenderer: left out %.200s: the page's %g seconds for images have passed", key, limits_.seconds);
        return;
    }
    if (!fetcher_) fetcher_ = WebPageImageFetcher::fetcherFor(this);
    // The timer starts with the first network fetch, so the seconds bound all of the page's
    // fetches together, counted from the first.
    if (!deadline_) {
        deadline_ = NSTimer::scheduledTimerWithTimeInterval(limits_.seconds, false, [this](const Ref<NSTimer>&) {
            deadline_ = nullptr;
            timeSpent_ = true;
            size_t ended = 0;
            for (auto& [key, entry] : images_) {
                if (!entry.request) continue;
                entry.request->clearDelegatesAndCancel();
                entry.request = nullptr;
                entry.body.reset();
                ++ended;
            }
            if (ended) {
                NSLog("WebPageRenderer: gave up %zu images that the page's %g seconds for images did not bring",
                      ended, limits_.seconds);
            }
        });
    }
    // The request is only prepared here; startWaitingFetches starts it when a slot and the body's
    // memory charge allow.
    entry.request = HTTPRequest::requestWithURL(url);
    entry.request->setDelegate(fetcher_);
    entry.request->setMaximumDurationSeconds(limits_.seconds);
    entry.request->setMaximumResponseDataSize(limits_.bodyBytes);
    startWaitingFetches();
}

void WebPageResources::startWaitingFetches() {
    size_t running = 0;
    // Counts fetches already running. Entries are tried in key order, not in the order they were
    // asked for.
    for (const auto& [key, entry] : images_) running += entry.request && entry.started;
    for (auto& [key, entry] : images_) {
        if (running >= limits_.fetchesAtOnce) return;
        if (!entry.request || entry.started) continue;
        entry.body = WebPageRenderer::memoryBudget().charge(limits_.bodyBytes);
        // When the body's bound does not fit, the loop stops rather than skipping ahead. The
        // remaining requests wait until a fetch ends and calls this again, or until the deadline
        // gives them up.
        if (!entry.body) return;
        entry.started = true;
        ++running;
        entry.request->startAsynchronous();
    }
}

void WebPageResources::fetchEnded(const Ref<HTTPRequest>& request) {
    auto found = images_.begin();
    while (found != images_.end() && found->second.request != request) ++found;
    // A request not found was already given up by the deadline or by endFetches, so its end is
    // ignored.
    if (!request || found == images_.end()) return;
    Entry& entry = found->second;
    entry.request = nullptr;
    int status = request->responseStatusCode();
    // Only a 2xx status without an error is decoded; a 404 with a body, for example, is logged and
    // left out.
    if (request->error() || status < 200 || status > 299) {
        NSLog("WebPageRenderer: no image at %.200s (%@)", found->first,
              request->error() ? request->error()->localizedDescription()
                               : NSString::stringWithFormat("the server answered with status %d", status));
    } else {
        entry.image = keep(found->first, request->responseData());
    }
    entry.body.reset();  // the body goes once its picture is decoded
    // Runs after the body's charge is released, so the freed memory can start a waiting fetch.
    startWaitingFetches();
    if (entry.image && arrived_) arrived_();
}

bool WebPageResources::chargePage(size_t bytes) {
    // Replaces any earlier page charge. keep then grows this same charge by each decoded picture,
    // so it is called before any image is kept.
    pageCharge_ = WebPageRenderer::memoryBudget().charge(bytes);
    return bool(pageCharge_);
}

Ref<UIImage> WebPageResources::keep(const std::string& key, const Ref<NSData>& data) {
    std::optional<CGImageHeader> header =
        data ? CGImageReadHeader(static_cast<const uint8_t*>(data->bytes()), data->length()) : std::nullopt;
    if (!header) {
        NSLog("WebPageRenderer: no image at %.200s (not a PNG or JPEG image)", key);
        return nullptr;
    }
    // Sides within the bitmap bounds keep the product far from overflowing; a longer side passes any budget.
    size_t bytes = header->width <= kCGBitmapMaximumSide && header->height <= kCGBitmapMaximumSide
                       ? size_t(header->width) * header->height * 4
                       : SIZE_MAX;
    // Bytes are checked against what is left of the page's own limit. Example: with 8 MiB and 6
    // MiB used, 2,097,152 bytes are left; a 1000 x 600 picture needs 2,400,000 and is left out.
    if (bytes > limits_.decodedBytes - std::min(limits_.decodedBytes, imageCharge_.bytes())) {
        NSLog("WebPageRenderer: left out %.200s: its %u x %u pixels pass the page's %zu MiB for images", key,
              header->width, header->height, limits_.decodedBytes >> 20);
        return nullptr;
    }
    // Both budgets are charged for what the header claims before anything is decoded, and given back what
    // the decoded picture does not take.
    const size_t imagesBefore = imageCharge_.bytes(), pageBefore = pageCharge_.bytes();
    for (auto [charge, budget] : {std::pair{&imageCharge_, &WebPageRenderer::imageBudget()},
                                  std::pair{&pageCharge_, &WebPageRenderer::memoryBudget()}}) {
        // An existing charge grows by bytes; an empty one is created from its budget. The image
        // budget is tried first, and if the page's memory then fails, the image charge goes back
        // to what it was.
        if (*charge ? charge->resize(charge->bytes() + bytes) : bool(*charge = budget->charge(bytes))) continue;
        NSLog("WebPageRenderer: left out %.200s: %s", key,
              budget->doesNotFit("its picture of " + std::to_string(header->width) + " x " +
                                 std::to_string(header->height) + " pixels"));
        imageCharge_.resize(imagesBefore);
        return nullptr;
    }
    // The decoder holds to the same bound, whatever the header above claimed.
    CGImageDecodeTarget within{{int(kCGBitmapMaximumSide), int(kCGBitmapMaximumSide)}, bytes / 4};
    Ref<UIImage> image = UIImage::imageWithDataToFill(data, within);
    Ref<CGImage> bitmap = image ? image->CGImage() : nullptr;
    // The charges are set to what the decoded bitmap actually takes, four bytes a pixel, or back
    // to their earlier size when decoding failed.
    size_t taken = bitmap ? bitmap->width() * bitmap->height() * 4 : 0;
    imageCharge_.resize(imagesBefore + taken);
    pageCharge_.resize(pageBefore + taken);
    if (!bitmap) {
        NSLog("WebPageRenderer: no image at %.200s (not a PNG or JPEG image)", key);
        return nullptr;
    }
    return image;
}

WebPageResources::Use WebPageResources::use() const {
    Use use;
    for (const auto& [key, entry] : images_) {
        use.kept += entry.image != nullptr;
        use.fetching += entry.request != nullptr;
    }
    use.decodedBytes = imageCharge_.bytes();
    return use;
}

bool WebPageResources::isFetchableURL(const Ref<NSURL>& url) {
    // The scheme is lowercased first, so "HTTP:" and "File:" are accepted as well.
    if (!url || !url->scheme()) return false;
    std::string scheme = url->scheme()->lowercaseString()->utf8();
    return scheme == "http" || scheme == "https" || scheme == "file";
}

bool WebPageRenderer::isFetchableURL(const Ref<NSURL>& url) { return WebPageResources::isFetchableURL(url); }

void WebPageResources::paintImage(cairo_t* cr, const Ref<UIImage>& image, const WebPageBox& box) {
    const Ref<CGImage>& bitmap = image->CGImage();
    // An empty box paints nothing, and guards the scale below against a zero size.
    if (!bitmap || !bitmap->surface() || box.width <= 0 || box.height <= 0) return;
    cairo_save(cr);
    // The clip keeps the filtered edge pixels inside the box. The scale maps bitmap pixels onto
    // the box: for a 200 x 100 bitmap in a 100 x 50 box, both factors are 0.5.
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
    // A pattern's matrix maps user space to pattern space, so the tile's placement is inverted.
    // For a tile at (10, 20) of 50 x 50 from a 100 x 100 bitmap, the point (60, 20) maps to (100,
    // 0), where the next repeat begins.
    cairo_matrix_invert(&matrix);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}
