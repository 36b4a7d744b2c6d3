#pragma once
// Private to the page renderer: the parts of its work that need none of the HTML engine's headers, in
// the engine's whole-pixel units. Fonts and text (WebPageRendererText.cpp): faces found once for the
// process, widths of texts kept per face, and the words of a line drawn together. Images and URLs
// (WebPageRendererImages.cpp): the page's base URL, URLs resolved against it, and images fetched and
// decoded once per page. The engine's container (WebPageRendererContainer.h) hands its work to them.

#include <map>
#include <string>
#include <vector>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UITextEngine.h"

typedef struct _cairo cairo_t;
class UIImage;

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
// The width of the text in the font, in whole points.
int WebPageTextWidth(const WebPageFont& font, const char* text);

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
// network, or text without a file URL, never reads the disk, whatever base its markup names.
class WebPageResources {
public:
    // A new page: its URL or base URL (may be nil), and none of the images of the page before.
    void reset(const Ref<NSURL>& baseURL);
    // The page's own base URL, when it names one that resolves.
    void setBaseURL(const char* text);
    // src resolved against baseurl (when given) and the page's base URL; nil when it does not resolve.
    Ref<NSURL> resolve(const char* src, const char* baseurl) const;
    // The image at that URL, fetched once per page; nil (after one log line) when it cannot be had.
    Ref<UIImage> image(const char* src, const char* baseurl);

    static bool isFetchableURL(const Ref<NSURL>& url);
    // Paints the image scaled into the box.
    static void paintImage(cairo_t* cr, const Ref<UIImage>& image, const WebPageBox& box);
    // Fills the area with the image repeated from the tile's place and size.
    static void paintTiles(cairo_t* cr, const Ref<UIImage>& image, const WebPageBox& tile, const WebPageBox& area);

private:
    Ref<NSURL> baseURL_;
    // The page came from a file, so it may read files (through the bounded file read).
    bool readsFiles_ = false;
    std::map<std::string, Ref<UIImage>> images_;
};
