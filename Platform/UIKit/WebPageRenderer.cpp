#include "Platform/UIKit/WebPageRenderer.h"

#include <cairo.h>
#include <litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/UITextEngine.h"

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

constexpr int kDefaultWidth = 320;
// Pages nested deeper than this are refused: the engine's work grows with the square of the depth, so a
// few kilobytes of nested tags would hold the main thread for minutes.
constexpr int kMaximumNesting = 256;
constexpr int kViewportHeight = 480;

struct Font {
    Ref<UIFont> font;
    int ascent = 0;
    int descent = 0;
    unsigned decoration = 0;
};

std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// How deep the page's elements nest, counting opening tags less closing ones; elements that never hold
// others or that the next of their kind closes (p, li, td, ...) are not counted.
int nestingDepth(const std::string& html) {
    static const std::set<std::string> uncounted = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                                    "meta", "param", "source", "track", "wbr", "p", "li", "dt", "dd",
                                                    "tr", "td", "th", "option", "thead", "tbody", "tfoot", "colgroup"};
    int depth = 0, deepest = 0;
    for (size_t i = html.find('<'); i != std::string::npos && i + 1 < html.size(); i = html.find('<', i + 1)) {
        if (html[i + 1] == '/') {
            depth = std::max(depth - 1, 0);
            continue;
        }
        size_t end = i + 1;
        while (end < html.size() && std::isalnum(static_cast<unsigned char>(html[end]))) ++end;
        if (end == i + 1) continue;
        std::string name = html.substr(i + 1, end - i - 1);
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        size_t close = html.find('>', end);
        bool selfClosing = close != std::string::npos && html[close - 1] == '/';
        if (selfClosing || uncounted.count(name)) continue;
        deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

void setSource(cairo_t* cr, const litehtml::web_color& color) {
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

void addRectangle(cairo_t* cr, const litehtml::position& box) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
}

// A face for one family of the page's list (names may be quoted), nil when fontconfig has none.
Ref<UIFont> familyFont(std::string family, CGFloat size, bool bold, bool italic) {
    family = trimmed(family);
    if (family.size() >= 2 && (family.front() == '"' || family.front() == '\'')) family = family.substr(1, family.size() - 2);
    if (family.empty() || family == "sans-serif" || family == "serif" || family == "system-ui") return nullptr;
    if (family == "monospace") family = "DejaVu Sans Mono";
    std::vector<std::string> names;
    if (bold && italic) names = {family + " Bold Oblique", family + " Bold Italic"};
    else if (bold) names = {family + " Bold"};
    else if (italic) names = {family + " Oblique", family + " Italic"};
    names.push_back(family);
    for (const std::string& name : names) {
        if (Ref<UIFont> font = UIFont::fontWithName(ns(name), size)) return font;
    }
    return nullptr;
}

}  // namespace

class WebPageRenderer::Container final : public litehtml::document_container {
public:
    Container() = default;
    ~Container() { forgetDrawing(); }
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    void load(const std::string& html, const Ref<NSURL>& baseURL) {
        forgetDrawing();
        document_.reset();
        images_.clear();
        baseURL_ = baseURL;
        if (nestingDepth(html) > kMaximumNesting) {
            UIKitLog("WebPageRenderer: refused a page nested more than %d elements deep", kMaximumNesting);
            return;
        }
        document_ = litehtml::document::createFromUTF8(html.c_str(), this, &defaultContext());
        if (document_) document_->render(width_);
    }

    // Lays the page out again only when the width changes: the layout of a width never changes.
    void layout(int width) {
        width = std::max(width, 1);
        if (width == width_) return;
        width_ = width;
        forgetDrawing();
        if (document_) document_->render(width_);
    }

    int height() const { return document_ ? document_->height() : 0; }
    int width() const { return document_ ? document_->width() : 0; }

    // A page drawn a second time at the same layout is drawn into a recording of its drawing
    // operations, which that draw and the later ones replay: the engine's walk of the page, the shaping
    // of its text and the setting of its images happen once, and the replay stays exact at every scale
    // of the target. A page drawn once (a first drawing) is drawn directly.
    void draw(cairo_t* cr, CGPoint offset, CGRect clip) {
        if (!document_ || !cr) return;
        if (!drawing_ && !drawnOnce_) {
            drawnOnce_ = true;
            return drawDirectly(cr, offset, clip);
        }
        if (!drawing_) record();
        cairo_save(cr);
        cairo_rectangle(cr, clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, drawing_, offset.x, offset.y);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    std::optional<Link> linkOf(const litehtml::element::ptr& anchor) const {
        const char* href = anchor->get_attr("href");
        if (!href) return std::nullopt;
        Ref<NSURL> url = resolve(href, nullptr);
        if (!url) return std::nullopt;
        litehtml::position::vector boxes;
        anchor->get_inline_boxes(boxes);
        litehtml::position frame = boxes.empty() ? anchor->get_placement() : boxes.front();
        for (const auto& box : boxes) {
            int left = std::min(frame.left(), box.left()), top = std::min(frame.top(), box.top());
            int right = std::max(frame.right(), box.right()), bottom = std::max(frame.bottom(), box.bottom());
            frame = litehtml::position(left, top, right - left, bottom - top);
        }
        return Link{url, CGRectMake(frame.x, frame.y, frame.width, frame.height)};
    }

    std::optional<Link> linkAt(CGPoint point) const {
        if (!document_ || !document_->root()) return std::nullopt;
        int x = int(std::floor(point.x)), y = int(std::floor(point.y));
        for (litehtml::element::ptr element = document_->root()->get_element_by_point(x, y, x, y); element;
             element = element->parent()) {
            if (isAnchor(element)) return linkOf(element);
        }
        return std::nullopt;
    }

    std::optional<Link> linkWith(const std::string& text) const {
        if (!document_ || !document_->root()) return std::nullopt;
        for (const auto& anchor : document_->root()->select_all(std::string("a"))) {
            std::optional<Link> link = linkOf(anchor);
            if (!link) continue;
            std::string label;
            anchor->get_text(label);
            if (trimmed(label) == text || text == anchor->get_attr("href") || text == link->url->absoluteString()->utf8())
                return link;
        }
        return std::nullopt;
    }

    // document_container
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        bool bold = weight >= 600, slanted = italic == litehtml::fontStyleItalic;
        int points = std::max(size, 1);
        std::string families = faceName ? faceName : "";
        // Looking a face up in fontconfig costs more than laying out a banner: each one is looked up once.
        static std::map<std::tuple<std::string, int, bool, bool>, Font> faces;
        auto key = std::make_tuple(families, points, bold, slanted);
        auto found = faces.find(key);
        if (found == faces.end()) {
            Ref<UIFont> font;
            for (size_t start = 0; !font && start <= families.size();) {
                size_t comma = std::min(families.find(',', start), families.size());
                font = familyFont(families.substr(start, comma - start), points, bold, slanted);
                start = comma + 1;
            }
            if (!font) {
                font = bold      ? UIFont::boldSystemFontOfSize(points)
                       : slanted ? UIFont::italicSystemFontOfSize(points)
                                 : UIFont::systemFontOfSize(points);
            }
            UITextFontMetrics metrics = UITextEngineFontMetrics(*font);
            found = faces.emplace(key, Font{font, int(std::ceil(metrics.ascent)), int(std::ceil(metrics.descent)), 0}).first;
        }
        auto* entry = new Font(found->second);
        entry->decoration = decoration;
        if (fm) {
            fm->ascent = entry->ascent;
            fm->descent = entry->descent;
            fm->height = entry->ascent + entry->descent;
            fm->x_height = int(std::lround(entry->ascent * 0.55));
            fm->draw_spaces = decoration != litehtml::font_decoration_none;
        }
        return reinterpret_cast<litehtml::uint_ptr>(entry);
    }

    void delete_font(litehtml::uint_ptr font) override { delete reinterpret_cast<Font*>(font); }

    int text_width(const char* text, litehtml::uint_ptr font) override {
        auto* entry = reinterpret_cast<Font*>(font);
        if (!entry || !text) return 0;
        // The engine measures every word and space on each layout, and pages are laid out again at each
        // width: widths are kept per face, size and text (a bounded store, emptied when full).
        static std::map<std::tuple<std::string, CGFloat, std::string>, int> widths;
        auto key = std::make_tuple(entry->font->fontName()->utf8(), entry->font->pointSize(), std::string(text));
        auto found = widths.find(key);
        if (found != widths.end()) return found->second;
        if (widths.size() >= 4096) widths.clear();
        int width = int(std::lround(UITextEngineWidth(*entry->font, text)));
        widths.emplace(std::move(key), width);
        return width;
    }

    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                   const litehtml::position& pos) override {
        auto* entry = reinterpret_cast<Font*>(font);
        if (!entry || !text) return;
        cairo_t* cr = clipped(hdc);
        setSource(cr, color);
        int baseline = pos.y + entry->ascent;
        UITextEngineDrawLine(cr, *entry->font, text, pos.x, baseline);
        if (entry->decoration & litehtml::font_decoration_underline) cairo_rectangle(cr, pos.x, baseline + 1, pos.width, 1);
        if (entry->decoration & litehtml::font_decoration_linethrough)
            cairo_rectangle(cr, pos.x, baseline - entry->ascent / 3, pos.width, 1);
        if (entry->decoration & litehtml::font_decoration_overline) cairo_rectangle(cr, pos.x, pos.y, pos.width, 1);
        cairo_fill(cr);
        cairo_restore(cr);
    }

    int pt_to_px(int pt) const override { return pt; }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        if (!marker.image.empty()) {
            if (Ref<UIImage> image = imageFor(marker.image.c_str(), marker.baseurl)) {
                cairo_t* cr = clipped(hdc);
                paintImage(cr, image, marker.pos);
                cairo_restore(cr);
                return;
            }
        }
        cairo_t* cr = clipped(hdc);
        setSource(cr, marker.color);
        const litehtml::position& box = marker.pos;
        if (marker.marker_type == litehtml::list_style_type_circle || marker.marker_type == litehtml::list_style_type_disc) {
            cairo_arc(cr, box.x + box.width / 2.0, box.y + box.height / 2.0, box.width / 2.0, 0, 2 * M_PI);
            if (marker.marker_type == litehtml::list_style_type_circle) {
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            } else {
                cairo_fill(cr);
            }
        } else {
            addRectangle(cr, box);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }

    void load_image(const char* src, const char* baseurl, bool) override { imageFor(src, baseurl); }

    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
        Ref<UIImage> image = imageFor(src, baseurl);
        CGSize size = image ? image->size() : CGSize{};
        sz.width = int(std::lround(size.width));
        sz.height = int(std::lround(size.height));
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        cairo_t* cr = clipped(hdc);
        addRectangle(cr, bg.clip_box);
        cairo_clip(cr);
        if (bg.color.alpha) {
            setSource(cr, bg.color);
            cairo_paint(cr);
        }
        Ref<UIImage> image = bg.image.empty() ? nullptr : imageFor(bg.image.c_str(), bg.baseurl.c_str());
        if (image && bg.image_size.width > 0 && bg.image_size.height > 0) {
            litehtml::position tile(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
            if (bg.repeat == litehtml::background_repeat_no_repeat) {
                paintImage(cr, image, tile);
            } else {
                cairo_surface_t* surface = image->CGImage()->surface();
                cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
                cairo_matrix_t matrix;
                cairo_matrix_init_translate(&matrix, tile.x, tile.y);
                cairo_matrix_scale(&matrix, double(tile.width) / image->CGImage()->width(),
                                   double(tile.height) / image->CGImage()->height());
                cairo_matrix_invert(&matrix);
                cairo_pattern_set_matrix(pattern, &matrix);
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                cairo_set_source(cr, pattern);
                if (bg.repeat == litehtml::background_repeat_repeat_x) {
                    cairo_rectangle(cr, bg.clip_box.x, tile.y, bg.clip_box.width, tile.height);
                } else if (bg.repeat == litehtml::background_repeat_repeat_y) {
                    cairo_rectangle(cr, tile.x, bg.clip_box.y, tile.width, bg.clip_box.height);
                } else {
                    addRectangle(cr, bg.clip_box);
                }
                cairo_fill(cr);
                cairo_pattern_destroy(pattern);
            }
        }
        cairo_restore(cr);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box,
                      bool) override {
        cairo_t* cr = clipped(hdc);
        auto side = [cr](const litehtml::border& border, double x, double y, double width, double height) {
            if (border.width <= 0 || border.style == litehtml::border_style_none ||
                border.style == litehtml::border_style_hidden)
                return;
            setSource(cr, border.color);
            cairo_rectangle(cr, x, y, width, height);
            cairo_fill(cr);
        };
        side(borders.top, box.x, box.y, box.width, borders.top.width);
        side(borders.bottom, box.x, box.bottom() - borders.bottom.width, box.width, borders.bottom.width);
        side(borders.left, box.x, box.y, borders.left.width, box.height);
        side(borders.right, box.right() - borders.right.width, box.y, borders.right.width, box.height);
        cairo_restore(cr);
    }

    void set_caption(const char*) override {}
    void set_base_url(const char* base_url) override {
        if (base_url && *base_url) {
            if (Ref<NSURL> url = resolve(base_url, nullptr)) baseURL_ = url;
        }
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase) {
            for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_lowercase) {
            for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
            text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        }
    }

    // Style sheets of other files are not fetched: a page brings its styles inline.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        clips_.push_back(pos);
    }
    void del_clip() override {
        if (!clips_.empty()) clips_.pop_back();
    }

    void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, width_, kViewportHeight); }

    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = width_;
        media.height = media.device_height = kViewportHeight;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture = "";
    }

private:
    void record() {
        drawing_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
        cairo_t* recorder = cairo_create(drawing_);
        // Everything near the page is drawn: content may stand out of the page's box.
        constexpr int kMargin = 1 << 20;
        litehtml::position everything(-kMargin, -kMargin, 2 * kMargin + std::max(width(), width_),
                                      2 * kMargin + std::max(height(), 1));
        clips_.clear();
        document_->draw(reinterpret_cast<litehtml::uint_ptr>(recorder), 0, 0, &everything);
        cairo_destroy(recorder);
    }

    void forgetDrawing() {
        if (drawing_) cairo_surface_destroy(drawing_);
        drawing_ = nullptr;
        drawnOnce_ = false;
    }

    void drawDirectly(cairo_t* cr, CGPoint offset, CGRect clip) {
        cairo_save(cr);
        cairo_rectangle(cr, clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
        cairo_clip(cr);
        // The engine works in whole pixels: the fraction of the offset moves the whole page.
        int x = int(std::floor(offset.x)), y = int(std::floor(offset.y));
        cairo_translate(cr, offset.x - x, offset.y - y);
        litehtml::position pageClip(int(std::floor(clip.origin.x)) - 1, int(std::floor(clip.origin.y)) - 1,
                                    int(std::ceil(clip.size.width)) + 2, int(std::ceil(clip.size.height)) + 2);
        clips_.clear();
        document_->draw(reinterpret_cast<litehtml::uint_ptr>(cr), x, y, &pageClip);
        cairo_restore(cr);
    }

    static bool isAnchor(const litehtml::element::ptr& element) {
        const char* tag = element->get_tagName();
        return tag && std::string(tag) == "a" && element->get_attr("href");
    }

    Ref<NSURL> resolve(const char* src, const char* baseurl) const {
        if (!src) return nullptr;
        Ref<NSURL> base = baseURL_;
        if (baseurl && *baseurl) {
            if (Ref<NSURL> own = NSURL::URLWithStringRelativeToURL(ns(baseurl), baseURL_)) base = own;
        }
        std::string text = trimmed(src);
        return base ? NSURL::URLWithStringRelativeToURL(ns(text), base) : NSURL::URLWithString(ns(text));
    }

    // The image at that URL, fetched once per page; nil (after one log line) when it cannot be had.
    Ref<UIImage> imageFor(const char* src, const char* baseurl) {
        if (!src || trimmed(src).empty()) return nullptr;  // an image without a source asks for nothing
        Ref<NSURL> url = resolve(src, baseurl);
        std::string key = url ? url->absoluteString()->utf8() : std::string(src ? src : "");
        auto found = images_.find(key);
        if (found != images_.end()) return found->second;
        Ref<UIImage>& image = images_[key];
        if (!isFetchableURL(url)) {
            UIKitLog("WebPageRenderer: refused to fetch %s (only http, https and file URLs are fetched)", key);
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

    static void paintImage(cairo_t* cr, const Ref<UIImage>& image, const litehtml::position& box) {
        const Ref<CGImage>& bitmap = image->CGImage();
        if (!bitmap || !bitmap->surface() || box.width <= 0 || box.height <= 0) return;
        cairo_save(cr);
        addRectangle(cr, box);
        cairo_clip(cr);
        cairo_translate(cr, box.x, box.y);
        cairo_scale(cr, double(box.width) / bitmap->width(), double(box.height) / bitmap->height());
        cairo_set_source_surface(cr, bitmap->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // The context with the clips the engine has set; the caller restores it.
    cairo_t* clipped(litehtml::uint_ptr hdc) const {
        cairo_t* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        for (const auto& clip : clips_) {
            addRectangle(cr, clip);
            cairo_clip(cr);
        }
        return cr;
    }

public:
    static bool isFetchableURL(const Ref<NSURL>& url) {
        if (!url || !url->scheme()) return false;
        std::string scheme = url->scheme()->lowercaseString()->utf8();
        return scheme == "http" || scheme == "https" || scheme == "file";
    }

private:
    // The default styles, parsed once: every page shares them and only reads them.
    static litehtml::context& defaultContext() {
        static litehtml::context* context = [] {
            auto* made = new litehtml::context;
            made->load_master_stylesheet(kDefaultStyles);
            return made;
        }();
        return *context;
    }

    litehtml::document::ptr document_;
    Ref<NSURL> baseURL_;
    int width_ = kDefaultWidth;
    std::vector<litehtml::position> clips_;
    std::map<std::string, Ref<UIImage>> images_;
    // The recording of the page's drawing at the current layout; null until the next draw.
    cairo_surface_t* drawing_ = nullptr;
    // The page has been drawn (directly) at the current layout.
    bool drawnOnce_ = false;
};

WebPageRenderer::WebPageRenderer() : container_(std::make_unique<Container>()) {}

WebPageRenderer::~WebPageRenderer() = default;

void WebPageRenderer::loadHTMLString(const std::string& html, const Ref<NSURL>& baseURL) { container_->load(html, baseURL); }

void WebPageRenderer::layoutAtWidth(CGFloat width) { container_->layout(int(std::lround(width))); }

CGFloat WebPageRenderer::contentHeight() const { return container_->height(); }

CGFloat WebPageRenderer::contentWidth() const { return container_->width(); }

void WebPageRenderer::drawInContext(cairo_t* context, CGPoint offset, CGRect clip) const {
    container_->draw(context, offset, clip);
}

std::optional<WebPageRenderer::Link> WebPageRenderer::linkAtPoint(CGPoint point) const { return container_->linkAt(point); }

std::optional<WebPageRenderer::Link> WebPageRenderer::linkWithTextOrHref(const std::string& text) const {
    return container_->linkWith(text);
}

bool WebPageRenderer::isFetchableURL(const Ref<NSURL>& url) { return Container::isFetchableURL(url); }
