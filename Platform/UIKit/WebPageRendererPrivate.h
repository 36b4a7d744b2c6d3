#pragma once
// Private to the page renderer: the parts of its work that need none of the HTML engine's headers, in
// the engine's whole-pixel units. Fonts and text (WebPageRendererText.cpp): faces found once for the
// process, widths of texts kept per face, and the words of a line drawn together. Images and URLs
// (WebPageRendererImages.cpp): the page's base URL, URLs resolved against it, and images fetched and
// decoded once per page. The page's shape (WebPageRendererShape.cpp) and the budget of the engine's work
// (WebPageRendererWork.cpp). The engine's container (WebPageRendererContainer.h) hands its work to them.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Network/NetworkFwd.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "Platform/UIKit/UITextEngine.h"

typedef struct _cairo cairo_t;
class UIImage;

// The last resort for the engine's work on one page: for the parse of its shape and for each job
// (WebPageWork). The engine's work is bounded by its counted steps; this time ends only work that the steps
// would fail to see, and sits far above what any page within the steps takes (the README gives the
// margin), so that no page is refused on a slow machine that a fast one accepts.
inline constexpr std::chrono::seconds kWebPageLastResortTime{30};

// What a page may be before the engine builds it.
struct WebPageShapeLimits {
    size_t bytes = kWebPageMaximumBytes;
    // Tags in the text.
    size_t tags = 10000;
    // Levels of elements in the tree the parser builds.
    size_t nesting = 256;
    // Elements, words and the spaces between words: each is an object of the engine's.
    size_t parts = 20000;
    // What the parser may take to build the tree and to note the errors of the page (as the engine's own
    // parse of it does): memory, and steps, one for each piece of memory it asks for.
    size_t parseMemory = 32 << 20;
    size_t parseSteps = 1'000'000;
    // Bytes of one selector of the page's style sheets: the engine parses a selector again for each of
    // its combinators.
    size_t selectorBytes = 1024;
};

// What the look at a page's shape found that the engine's work and memory depend on: the bytes of its
// style sheets, which the engine parses before it styles the page, the memory the parser took for its
// tree, and the parts (elements, words and spaces) that the engine makes of it.
struct WebPageShape {
    size_t styleBytes = 0;
    size_t parseBytes = 0;
    size_t parts = 0;
};

// Why the engine is not to build the page ("its elements nest more than 256 deep"), or nothing when it
// may (and then, when shape is given, what was measured). The tree is measured as the engine's parser
// builds it: a stray end tag or a "/>" on an element that is not void changes nothing that the parser
// would not change.
std::optional<std::string> WebPageShapeRefusal(std::string_view html, const WebPageShapeLimits& limits = {},
                                               WebPageShape* shape = nullptr);

// The memory that the engine holds for a page of that shape and length while it lives: its document, the
// styles of its elements, its layout and the recording of its drawing, estimated from what the shape
// check measured (WebPageRendererMemory.cpp). The page charges it to the web pages' memory
// (WebPageRenderer::memoryBudget) before the engine builds the page.
size_t WebPageMemoryCost(const WebPageShape& shape, size_t htmlBytes);

// The budget of the engine's work on one page for one job (loading and styling, a layout, a drawing, a
// search for a link): a count of steps. A step is an element matched against a selector (and a few
// bytes of the styles that match), a style looked up, an element laid out, placed or drawn, a table's cell
// built, laid out or drawn, a font or a text measured, a word drawn, an element searched. A job that must
// finish whole (loading, a layout) ends, when its budget is spent or a bound of its own is passed
// (refuse()), with WebPageWork::Spent thrown from the step that spent it, through the engine, to the
// container that began the job, which then drops the page. A job that may stop part of the way (a
// drawing, a search) is told by afford() to do no more. Outside a job nothing is counted. Behind the
// steps, kWebPageLastResortTime ends a job as its steps would.
class WebPageWork {
public:
    struct Spent {};

    class Job {
    public:
        Job(WebPageWork& work, long steps, bool throws) : work_(work) {
            work.left_ = steps;
            work.deadline_ = std::chrono::steady_clock::now() + kWebPageLastResortTime;
            work.throws_ = throws;
            work.counting_ = true;
            work.timeSpent_ = false;
            work.reason_.clear();
        }
        ~Job() { work_.counting_ = false; }
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

    private:
        WebPageWork& work_;
    };

    void spend(long steps = 1) {
        if (counting_ && !afford(steps) && throws_) throw Spent{};
    }
    // A step for every so many calls: for work that is cheap each time but may be done very often.
    void spendOneIn(unsigned calls) {
        if (++parts_ < calls) return;
        parts_ = 0;
        spend();
    }
    bool afford(long steps = 1) {
        if (!counting_) return true;
        left_ -= steps;
        // The clock is read once in so many steps.
        if ((++calls_ & 63) == 0 && std::chrono::steady_clock::now() > deadline_) timeSpent_ = true;
        return left_ >= 0 && !timeSpent_;
    }
    // Ends a job that must finish whole for a bound other than its steps, said by the reason ("its tables
    // have more than 65536 cells").
    void refuse(std::string reason) {
        if (!counting_ || !throws_) return;
        reason_ = std::move(reason);
        throw Spent{};
    }
    // Why the last job ended early: a bound of its own (the reason), the last resort (timeSpent()), or else
    // its steps.
    const std::string& reason() const { return reason_; }
    bool timeSpent() const { return timeSpent_; }

private:
    long left_ = 0;
    unsigned calls_ = 0;
    unsigned parts_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    bool throws_ = false;
    bool counting_ = false;
    bool timeSpent_ = false;
    std::string reason_;
};

// The engine's lengths are whole pixels in an int: every length from outside (a size of a view, a touch,
// a text's width) is kept within 2^24 of 0 either way, so that sums of a few of them never overflow.
inline constexpr double kWebPageLargestWhole = 16777216.0;

// A length already rounded (std::floor, std::ceil, std::round) as the engine's whole pixels: within
// kWebPageLargestWhole either way, not a number as 0.
inline int WebPageWhole(double rounded) {
    if (!(rounded == rounded)) return 0;
    return int(std::clamp(rounded, -kWebPageLargestWhole, kWebPageLargestWhole));
}

// A box of the page.
struct WebPageBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A colour, each component from 0 to 255.
struct WebPageColor {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char alpha = 0;
    bool operator==(const WebPageColor&) const = default;
};

// The lines a font draws with its text.
struct WebPageLines {
    bool under = false;
    bool through = false;
    bool over = false;
    bool any() const { return under || through || over; }
};

struct WebPageFace;

// A font the engine asked for: a face kept for the process, and the lines drawn with its text.
struct WebPageFont {
    WebPageFace* face = nullptr;
    WebPageLines lines;
    int ascent = 0;
    int descent = 0;
};

// Text without white space at either end.
std::string WebPageTrimmed(const std::string& text);

// Sets the context's source to the colour.
void WebPageSetSource(cairo_t* cr, WebPageColor color);
// Saves the context's state and clips it to each of the boxes; the caller restores it.
cairo_t* WebPageClipped(cairo_t* cr, const std::vector<WebPageBox>& clips);

// The font for a list of families (CSS: comma-separated, names may be quoted), a size in points, a weight
// and a slant. The caller deletes it.
WebPageFont* WebPageMakeFont(const std::string& families, int size, bool bold, bool italic, WebPageLines lines);
// The width of the text in the font, in whole points; measured tells whether it was measured now rather
// than found among the widths kept.
int WebPageTextWidth(const WebPageFont& font, const char* text, bool* measured = nullptr);

// The words of a page being drawn, in the order the engine draws them. Words without lines that follow
// each other on one baseline in one face and colour are drawn together when their run ends (at another
// word, at flush()): the line's faces are found once and its glyphs shown in one go. Words with lines
// are drawn at once. The caller calls flush() before any other drawing, before its clips change, and at
// the end of the page.
class WebPageWords {
public:
    explicit WebPageWords(const std::vector<WebPageBox>& clips) : clips_(clips) {}
    WebPageWords(const WebPageWords&) = delete;
    WebPageWords& operator=(const WebPageWords&) = delete;

    void draw(cairo_t* cr, const WebPageFont& font, WebPageColor color, const char* text, const WebPageBox& box);
    void flush();

private:
    struct Word {
        size_t start;   // in text_
        size_t length;
        int x;
    };
    const std::vector<WebPageBox>& clips_;
    std::vector<Word> words_;
    std::string text_;
    cairo_t* context_ = nullptr;
    const WebPageFont* font_ = nullptr;
    int baseline_ = 0;
    WebPageColor color_;
};

// The page's URLs and images. Only http, https and file URLs are fetched; any other scheme is refused
// with a log line. File URLs are read only for a page whose own URL is a file URL: a page from the
// network, or text without a file URL, never reads the disk, whatever base its markup names. A file is
// read at once (through the bounded file read); an http or https image is fetched on the run loop, a few
// at a time, and the arrival handler is called when it has arrived, so that the page is laid out and
// drawn again with it; until then the page is laid out and drawn without it. Each page has a budget for
// its images: how many it asks for, how long their fetching takes in all (counted from the first), and
// the memory of the decoded pictures it keeps (half of what the pages' images together may keep, so that
// the two banners of a screen both show theirs), within what is left of the pages' images
// (WebPageRenderer::imageBudget) and of the web pages' memory; an image past it is left out, with a log
// line. The page itself is charged to the web pages' memory for what the engine holds of it (chargePage)
// before the engine builds it, and so is each image being fetched, for its body's bound: a fetch that does
// not fit waits for one of the page's fetches to end, or for the page's time for images to pass.
class WebPageResources {
public:
    struct Limits {
        size_t images = 32;
        size_t decodedBytes = 8 << 20;
        double seconds = 20;
        // Of a fetched image's body, and of the fetches at once.
        size_t bodyBytes = 4 << 20;
        size_t fetchesAtOnce = 4;
    };
    struct Use {
        size_t kept = 0;         // images decoded and kept
        size_t decodedBytes = 0; // their pixels' memory
        size_t fetching = 0;     // asked for and not yet arrived nor given up
    };

    WebPageResources();
    ~WebPageResources();
    WebPageResources(const WebPageResources&) = delete;
    WebPageResources& operator=(const WebPageResources&) = delete;

    // A new page: its URL or base URL (may be nil), and none of the images of the page before (their
    // fetches end) nor its memory.
    void reset(const Ref<NSURL>& baseURL);
    // Charges the new page's memory (WebPageMemoryCost) to the web pages' memory: false, with nothing
    // charged, when it does not fit in what the pages alive leave.
    bool chargePage(size_t bytes);
    void setLimits(const Limits& limits) { limits_ = limits; }
    void setArrivalHandler(std::function<void()> handler) { arrived_ = std::move(handler); }
    // The page's own base URL, when it names one that resolves.
    void setBaseURL(const char* text);
    // src resolved against baseurl (when given) and the page's base URL; nil when it does not resolve.
    Ref<NSURL> resolve(const char* src, const char* baseurl) const;
    // The image at that URL once it has arrived, nil until then and when it cannot be had (after one log
    // line). The first question about a URL asks for the image.
    Ref<UIImage> image(const char* src, const char* baseurl);
    Use use() const;

    static bool isFetchableURL(const Ref<NSURL>& url);
    // Paints the image scaled into the box.
    static void paintImage(cairo_t* cr, const Ref<UIImage>& image, const WebPageBox& box);
    // Fills the area with the image repeated from the tile's place and size.
    static void paintTiles(cairo_t* cr, const Ref<UIImage>& image, const WebPageBox& tile, const WebPageBox& area);

    // The end of a fetch (from the HTTP client's delegate).
    void fetchEnded(const Ref<HTTPRequest>& request);

private:
    struct Entry {
        Ref<UIImage> image;
        Ref<HTTPRequest> request;  // while it is fetched or waits its turn
        bool started = false;
        // While it is fetched: its body's bound, charged to the web pages' memory.
        ResourceBudget::Charge body;
    };
    void ask(const std::string& key, const Ref<NSURL>& url, Entry& entry);
    void startWaitingFetches();
    void endFetches();
    // Keeps the picture in the data when the page's memory for pictures, and what the other pages leave
    // of the images' budget and of the web pages' memory, allow it.
    Ref<UIImage> keep(const std::string& key, const Ref<NSData>& data);

    Limits limits_;
    std::function<void()> arrived_;
    Ref<NSURL> baseURL_;
    // The page came from a file, so it may read files (through the bounded file read).
    bool readsFiles_ = false;
    std::map<std::string, Entry> images_;
    size_t asked_ = 0;
    // What the page takes of the web pages' memory (its document and its images), and of the images'
    // budget (its decoded pictures).
    ResourceBudget::Charge pageCharge_;
    ResourceBudget::Charge imageCharge_;
    // The HTTP client's delegate, which hands the end of each fetch back here.
    Ref<NSObject> fetcher_;
    // Ends the fetches still running when the page's time for images has passed.
    Ref<NSTimer> deadline_;
    bool timeSpent_ = false;
};
