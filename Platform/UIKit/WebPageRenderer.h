#pragma once
// An HTML page laid out and drawn by a real HTML engine (litehtml) on Cairo, for the web view: text
// through the project's text path (Pango), images fetched by URL (http and https through the HTTP
// client, file URLs from disk) and decoded by the image loader, and the links under a point or found
// by their text. Only http, https and file URLs are fetched; any other scheme is refused with a log
// line, and so are file URLs unless the page itself was loaded from a file (its base URL given to
// loadHTMLString is a file URL). Style sheets of other files are never fetched. A refused resource
// leaves the page laid out and drawn without it. Page coordinates are in points, with the page's top
// left at (0, 0). Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

typedef struct _cairo cairo_t;

class WebPageRenderer {
public:
    struct Link {
        Ref<NSURL> url;  // the href resolved against the page's base URL
        CGRect frame;    // in page coordinates
    };

    WebPageRenderer();
    ~WebPageRenderer();
    WebPageRenderer(const WebPageRenderer&) = delete;
    WebPageRenderer& operator=(const WebPageRenderer&) = delete;

    // Parses the page (any text: what is not HTML is shown as text) and fetches its images; relative
    // URLs resolve against baseURL (may be nil), which is also the page's own URL: only a file URL lets
    // it read files. Replaces the page loaded before (and its images). Lays
    // out at the width given last (320 until one is given); a new width lays the page out again.
    void loadHTMLString(const std::string& html, const Ref<NSURL>& baseURL);
    void layoutAtWidth(CGFloat width);
    CGFloat contentHeight() const;
    CGFloat contentWidth() const;

    // Draws the page with its top left at offset in the context's user space, only inside clip
    // (also in user space). The page's drawing is recorded at its first draw after each load or new
    // width and replayed by the later ones.
    void drawInContext(cairo_t* context, CGPoint offset, CGRect clip) const;

    // The link under a point of the page, if any.
    std::optional<Link> linkAtPoint(CGPoint point) const;
    // The first link whose text (white space trimmed) or whose href, as written or resolved, is the
    // given text.
    std::optional<Link> linkWithTextOrHref(const std::string& text) const;

    // Whether the renderer fetches a resource at this scheme (http, https and file URLs; file URLs only
    // for a page from a file).
    static bool isFetchableURL(const Ref<NSURL>& url);

    class Container;

private:
    std::unique_ptr<Container> container_;
};
