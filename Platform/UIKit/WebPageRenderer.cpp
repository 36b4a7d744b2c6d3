// The page renderer: the document and its layout, and the engine's questions about the page.
#include "Platform/UIKit/WebPageRendererContainer.h"

#include <litehtml/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "Platform/Foundation/NSLog.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIImage.h"

namespace {

// The engine's defaults for the elements a page uses; a page's own styles come after them.
constexpr const char* kDefaultStyles = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, nav, section, article, aside, main,
figure, figcaption { display: block; }
head, style, script, title, meta, link, base, template { display: none; }
body { margin: 8px; }
p, blockquote, dl, ul, ol { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 0.83em 0; font-weight: bold; }
h4, h5, h6 { margin: 1.12em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
br { display: block; }
ul, ol { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
center { text-align: center; }
pre, code, tt, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
hr { border: 1px inset; margin: 0.5em auto; }
table { display: table; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
th { text-align: center; }
)css";

// The viewport height the engine is told, in get_client_rect and get_media_features; the viewport
// width instead follows width_, so only the width changes with layoutAtWidth.
constexpr int kViewportHeight = 480;

// The default styles, parsed once: every page shares them and only reads them.
litehtml::context& defaultContext() {
    // A function-local static is set up once, on the first call. The context is allocated on the
    // heap and nothing here frees it, so it is not destroyed at exit while a document may still
    // point at it.
    static litehtml::context* context = [] {
        auto* made = new litehtml::context;
        made->load_master_stylesheet(kDefaultStyles);
        return made;
    }();
    return *context;
}

}  // namespace

// The previous page's drawing, document and images are dropped before anything can refuse the new
// page, so a refused load shows an empty page rather than the old one. laidOut_ is cleared so the
// new document is laid out at the current width_ on its first question.
bool WebPageRenderer::Container::load(const std::string& html, const Ref<NSURL>& baseURL, std::string& refusal) {
    forgetDrawing();
    document_.reset();
    resources_.reset(baseURL);
    laidOut_ = false;
    WebPageShape shape;
    // A returned reason means the page's shape passed a bound and the engine never parses it;
    // otherwise shape is filled in and used below to estimate the page's cost.
    if (std::optional<std::string> refused = WebPageShapeRefusal(html, {}, &shape)) {
        NSLog("WebPageRenderer: refused a page: %s", *refused);
        refusal = std::move(*refused);
        return false;
    }
    // The page is charged its estimated cost before the engine builds it. cost >> 10 turns bytes
    // into whole KiB for the message: 1,572,864 bytes reads "1536 KiB".
    size_t cost = WebPageMemoryCost(shape, html.size());
    if (!resources_.chargePage(cost)) {
        refusal = WebPageRenderer::memoryBudget().doesNotFit("the page of " + std::to_string(cost >> 10) + " KiB");
        NSLog("WebPageRenderer: refused a page: %s", refusal);
        return false;
    }
    try {
        // The job gives the parse a budget of kLoadSteps; spending past it throws
        // WebPageWork::Spent, which is caught below.
        WebPageWork::Job job(work_, kLoadSteps, true);
        // The engine parses the page's style sheets before it styles the page.
        work_.spend(kStyleByteSteps * long(shape.styleBytes));
        document_ = litehtml::document::createFromUTF8(html.c_str(), this, &defaultContext());
    } catch (const WebPageWork::Spent&) {
        refusal = refuse("loading and styling it", kLoadSteps);
        return false;
    }
    return true;
}

// Picks a reason in this order: one the work gave itself, then the time limit when time ran out,
// then the step count. For example, ("laying it out", 1,000,000) with neither of the others gives
// "laying it out takes more than 1000000 steps".
std::string WebPageRenderer::Container::refuse(const char* job, long steps) {
    std::string reason = work_.reason();
    if (reason.empty() && work_.timeSpent()) {
        reason = std::string(job) + " takes longer than " + std::to_string(kWebPageLastResortTime.count()) + " s";
    } else if (reason.empty()) {
        reason = std::string(job) + " takes more than " + std::to_string(steps) + " steps";
    }
    NSLog("WebPageRenderer: refused a page: %s", reason);
    forgetDrawing();
    document_.reset();
    resources_.reset(nullptr);
    return reason;
}

// The flags are reset before the handler runs, so anything it asks of the page gets a fresh layout
// and drawing.
void WebPageRenderer::Container::imageArrived() {
    // The image's box and the page's drawing change: both are made again at the next question.
    laidOut_ = false;
    forgetDrawing();
    if (imageArrivalHandler_) imageArrivalHandler_();
}

// A width of 0 or less is clamped to 1. An unchanged width keeps both the layout and the recorded
// drawing. The layout itself waits for layOut.
void WebPageRenderer::Container::layout(int width) {
    width = std::max(width, 1);
    if (width == width_) return;
    width_ = width;
    forgetDrawing();
    laidOut_ = false;
}

void WebPageRenderer::Container::layOut() {
    if (laidOut_ || !document_) return;
    // Set before rendering, so a layout that is refused is not tried again on every later
    // question. After refuse, document_ is null, and height and width answer 0.
    laidOut_ = true;
    try {
        WebPageWork::Job job(work_, kLayoutSteps, true);
        document_->render(width_);
    } catch (const WebPageWork::Spent&) {
        refuse("laying it out", kLayoutSteps);
    }
}

// Lays out on demand; answers 0 with no page or after a refusal.
int WebPageRenderer::Container::height() {
    layOut();
    return document_ ? document_->height() : 0;
}

int WebPageRenderer::Container::width() {
    layOut();
    return document_ ? document_->width() : 0;
}

litehtml::uint_ptr WebPageRenderer::Container::create_font(const char* faceName, int size, int weight,
                                                           litehtml::font_style italic, unsigned int decoration,
                                                           litehtml::font_metrics* fm) {
    // Each decoration bit becomes one line flag of the font.
    WebPageLines lines{(decoration & litehtml::font_decoration_underline) != 0,
                       (decoration & litehtml::font_decoration_linethrough) != 0,
                       (decoration & litehtml::font_decoration_overline) != 0};
    // A weight of 600 or more counts as bold, so 500 is regular and 600 or 700 is bold. A null
    // face name becomes an empty string.
    WebPageFont* font = WebPageMakeFont(faceName ? faceName : "", size, weight >= 600,
                                        italic == litehtml::fontStyleItalic, lines);
    if (fm) {
        fm->ascent = font->ascent;
        fm->descent = font->descent;
        fm->height = font->ascent + font->descent;
        // x-height is estimated as 55% of the ascent: an ascent of 15 gives lround(8.25) = 8.
        fm->x_height = int(std::lround(font->ascent * 0.55));
        // Spaces are drawn whenever the text carries any line, so underlines and strikes run
        // across the gaps between words.
        fm->draw_spaces = decoration != litehtml::font_decoration_none;
    }
    // The font goes to the engine as an opaque handle; delete_font frees it.
    return reinterpret_cast<litehtml::uint_ptr>(font);
}

void WebPageRenderer::Container::delete_font(litehtml::uint_ptr font) { delete reinterpret_cast<WebPageFont*>(font); }

int WebPageRenderer::Container::text_width(const char* text, litehtml::uint_ptr font) {
    // One step is charged for every call, even one that measures nothing, and a spend past the
    // job's budget ends the job.
    work_.spend();
    auto* entry = reinterpret_cast<WebPageFont*>(font);
    if (!entry || !text) return 0;
    bool measured = false;
    int width = WebPageTextWidth(*entry, text, &measured);
    // Shaping a text costs as much as many of the engine's steps.
    if (measured) work_.spend(kTextMeasureSteps);
    return width;
}

// Only asks for the image, so that its fetch starts; get_image_size and drawing ask again for the
// result.
void WebPageRenderer::Container::load_image(const char* src, const char* baseurl, bool) { resources_.image(src, baseurl); }

void WebPageRenderer::Container::get_image_size(const char* src, const char* baseurl, litehtml::size& sz) {
    Ref<UIImage> image = resources_.image(src, baseurl);
    // An image that has not arrived measures 0 by 0. Sizes round to whole pixels, so 12.5 becomes
    // 13.
    CGSize size = image ? image->size() : CGSize{};
    sz.width = WebPageWhole(std::round(size.width));
    sz.height = WebPageWhole(std::round(size.height));
}

void WebPageRenderer::Container::set_base_url(const char* base_url) { resources_.setBaseURL(base_url); }

// Works byte by byte. The cast to unsigned char keeps bytes of multibyte UTF-8, which may be
// negative as char, in the range toupper and tolower accept. Capitalizing changes only the first
// byte: "hello world" becomes "Hello world".
void WebPageRenderer::Container::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    if (tt == litehtml::text_transform_uppercase) {
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    } else if (tt == litehtml::text_transform_lowercase) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    }
}

void WebPageRenderer::Container::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, width_, kViewportHeight);
}

// Media queries see the current layout width, so after layoutAtWidth(375) a min-width: 400px rule
// does not apply.
void WebPageRenderer::Container::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = width_;
    media.height = media.device_height = kViewportHeight;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void WebPageRenderer::Container::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture = "";
}

WebPageRenderer::Container::Container() {
    // The handler captures this. It is valid for as long as resources_ can call it, since
    // resources_ is a member of this container.
    resources_.setArrivalHandler([this] { imageArrived(); });
}

WebPageRenderer::WebPageRenderer() : container_(std::make_unique<Container>()) {}

// Defined here, where Container is complete, because the unique_ptr's deleter needs the full type.
WebPageRenderer::~WebPageRenderer() = default;

bool WebPageRenderer::loadHTMLString(const std::string& html, const Ref<NSURL>& baseURL, std::string* refusal) {
    std::string why;
    bool loaded = container_->load(html, baseURL, why);
    // On success, refusal is set to an empty string, because load leaves why untouched then.
    if (refusal) *refusal = std::move(why);
    return loaded;
}

void WebPageRenderer::setImageArrivalHandler(std::function<void()> handler) {
    container_->setImageArrivalHandler(std::move(handler));
}

WebPageRenderer::ImageUse WebPageRenderer::imageUse() const {
    WebPageResources::Use use = container_->resources().use();
    return ImageUse{use.kept, use.decodedBytes, use.fetching};
}

// Rounds to whole points, so 320.4 becomes 320 and 320.5 becomes 321.
void WebPageRenderer::layoutAtWidth(CGFloat width) { container_->layout(WebPageWhole(std::round(width))); }

// A const question can still lay the page out, because the container is reached through the
// pointer.
CGFloat WebPageRenderer::contentHeight() const { return container_->height(); }

CGFloat WebPageRenderer::contentWidth() const { return container_->width(); }

void WebPageRenderer::drawInContext(cairo_t* context, CGPoint offset, CGRect clip) const {
    container_->draw(context, offset, clip);
}

std::optional<WebPageRenderer::Link> WebPageRenderer::linkAtPoint(CGPoint point) const { return container_->linkAt(point); }

std::optional<WebPageRenderer::Link> WebPageRenderer::linkWithTextOrHref(const std::string& text) const {
    return container_->linkWith(text);
}
