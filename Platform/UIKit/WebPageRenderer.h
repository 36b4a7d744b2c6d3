#pragma once
// An HTML page laid out and drawn by a real HTML engine (litehtml) on Cairo, for the web view: text
// through the project's text path (Pango), images fetched by URL (http and https through the HTTP
// client, on the run loop; file URLs from disk, at once) and decoded by the image loader, and the links
// under a point or found by their text. Only http, https and file URLs are fetched; any other scheme is
// refused with a log line, and so are file URLs unless the page itself was loaded from a file (its base
// URL given to loadHTMLString is a file URL). Style sheets of other files are never fetched. A refused
// resource leaves the page laid out and drawn without it. Page coordinates are in points, with the
// page's top left at (0, 0). Main thread only.
//
// Pages come from outside, so the engine's work on each has bounds, counted in steps of its work and never
// in time (which varies by machine). A page longer than 1 MiB, of more than 10,000 tags, whose elements
// nest more than 256 deep in the tree the engine's parser builds, of more than 20,000 elements, words and
// spaces, or with a selector longer than 1024 bytes, is refused before the engine builds it; so is one
// whose parse takes more than 32 MiB or 1,000,000 steps. Loading and styling a page, each layout, each
// drawing and each search for a link then have a budget of the engine's steps, which count every phase
// of its work (styles, tables, floats, layout, text and drawing); the grids of a page's tables have at
// most 65,536 cells together. A page that spends the budget of its loading or of a layout is refused, and a
// drawing or a search that spends its budget stops there. Behind the steps, a last resort of 30 s ends
// any of these jobs. A refused page is shown as an empty page, after a log line; a page refused before
// its loading ends (by its shape, its loading's steps or the pages' memory) fails its load. Each page asks for at most 32 images,
// fetches at most 4 at a time, gives them 20 seconds in all from the first, and keeps at most 8 MiB of
// decoded pictures (a picture's size is read from its header before it is decoded), within what the
// pages' images together may keep (kWebPageImageMemoryBudget, shared by every page in the process); an
// image past these bounds is left out, with a log line, and the page is drawn without it.
//
// The pages alive together have a budget of memory (kWebPageMemoryBudget): each page is charged what the
// engine holds of it (its document, styles, layout and drawing, estimated from its shape as it is
// measured, before the engine builds it) and the images it keeps, until it is replaced or goes. A page
// that does not fit in what the others leave is refused with a log line, and its load fails.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

// The longest page, in bytes: a longer one is refused before the engine sees it, and a page's body is
// fetched to this bound and no further.
inline constexpr size_t kWebPageMaximumBytes = size_t(1) << 20;
// The memory that the decoded images of every web page in the process may take together: twice what one
// page may keep, so that the two banners of a screen both show their images.
inline constexpr size_t kWebPageImageMemoryBudget = size_t(16) << 20;
// The memory that every web page in the process may take together, their images included.
inline constexpr size_t kWebPageMemoryBudget = size_t(64) << 20;

class ResourceBudget;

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

    // Parses the page (any text: what is not HTML is shown as text) and asks for its images; relative
    // URLs resolve against baseURL (may be nil), which is also the page's own URL: only a file URL lets
    // it read files. Replaces the page loaded before (and its images). Lays
    // out at the width given last (320 until one is given); a new width lays the page out again. false
    // when the page is refused, with a log line and why in refusal (when given), and nothing is shown: a
    // page past the bounds of its shape, one whose loading spends its budget of steps, and one that does
    // not fit in what the other pages leave of the web pages' memory.
    bool loadHTMLString(const std::string& html, const Ref<NSURL>& baseURL, std::string* refusal = nullptr);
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

    // Called on the run loop each time an image of the page arrives: the page is laid out again at its
    // next question and drawn anew at its next drawing.
    void setImageArrivalHandler(std::function<void()> handler);
    struct ImageUse {
        size_t kept = 0;          // images decoded and kept for the page
        size_t decodedBytes = 0;  // the memory of their pixels
        size_t fetching = 0;      // asked for and neither arrived nor given up yet
    };
    ImageUse imageUse() const;
    // The memory budget of every page alive together, their images included ("the web pages' memory",
    // kWebPageMemoryBudget unless set), and that of their decoded images ("the web pages' images",
    // kWebPageImageMemoryBudget unless set).
    static ResourceBudget& memoryBudget();
    static ResourceBudget& imageBudget();
    // The images' limit (0 restores the default), and what the images of the pages that exist now take.
    static void setImageMemoryBudget(size_t bytes);
    static size_t imageMemoryInUse();

    // Whether the renderer fetches a resource at this scheme (http, https and file URLs; file URLs only
    // for a page from a file).
    static bool isFetchableURL(const Ref<NSURL>& url);

    class Container;

private:
    std::unique_ptr<Container> container_;
};
