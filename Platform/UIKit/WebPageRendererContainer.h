#pragma once
// Private to the page renderer: its container for the HTML engine (litehtml), which answers the engine's
// questions and draws what it asks on Cairo. Built by job: the document and its layout
// (WebPageRenderer.cpp), its links (WebPageRendererLinks.cpp), the engine's drawing
// (WebPageRendererDrawing.cpp), and the page's drawing and its recording (WebPageRendererRecording.cpp);
// fonts, text, images and URLs are handed to the parts of WebPageRendererPrivate.h.

#include <litehtml/html.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/WebPageRenderer.h"
#include "Platform/UIKit/WebPageRendererPrivate.h"

typedef struct _cairo_surface cairo_surface_t;

class WebPageRenderer::Container final : public litehtml::document_container {
public:
    // The engine's steps (WebPageWork) that each job on a page may take. A banner takes a few thousand
    // steps to load and to lay out; a page of ordinary content (headings, styled text, lists and tables
    // under a style sheet) near the bounds of its shape, 10,000 tags, takes about 1.5 million to load and
    // style, 80,000 to lay out and 55,000 to draw.
    static constexpr long kLoadSteps = 4'000'000;
    static constexpr long kLayoutSteps = 1'000'000;
    static constexpr long kDrawSteps = 500'000;
    // What a byte of style costs, each time the engine parses it: a style sheet's before the page is
    // styled, and a style's each time it is applied to an element.
    static constexpr long kStyleByteSteps = 2;
    // What a text measured (not found among the widths kept) and a word drawn cost: shaping a text
    // takes as long as many of the engine's other steps.
    static constexpr long kTextMeasureSteps = 32;
    static constexpr long kTextDrawSteps = 16;
    // The cells of the grids that the engine builds for the page's tables, all together: each row of a
    // table is as long as its longest, and a cell takes as many as it spans. A page past it is refused
    // before the engine builds a grid.
    static constexpr long kTableCells = 1 << 16;

    Container();
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // The document and its layout (WebPageRenderer.cpp). false, with why in refusal, when the page is
    // refused: past the bounds of its shape, past its loading's steps, or not fitting in the web pages'
    // memory.
    bool load(const std::string& html, const Ref<NSURL>& baseURL, std::string& refusal);
    // Lays the page out again only when the width changes: the layout of a width never changes. The
    // layout itself waits for the first question that needs it, so that a page loaded and then given
    // its view's width is laid out once.
    void layout(int width);
    int height();
    int width();

    void setImageArrivalHandler(std::function<void()> handler) { imageArrivalHandler_ = std::move(handler); }
    const WebPageResources& resources() const { return resources_; }

    // Links (WebPageRendererLinks.cpp).
    std::optional<Link> linkAt(CGPoint point);
    std::optional<Link> linkWith(const std::string& text);

    // The page's drawing (WebPageRendererRecording.cpp). A page drawn a second time at the same layout is
    // drawn into a recording of its drawing operations, which that draw and the later ones replay: the
    // engine's walk of the page, the shaping of its text and the setting of its images happen once, and
    // the replay stays exact at every scale of the target. A page drawn once (a first drawing) is drawn
    // directly.
    void draw(cairo_t* cr, CGPoint offset, CGRect clip);

    // litehtml::document_container: fonts and the document's questions (WebPageRenderer.cpp).
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const char* text, litehtml::uint_ptr font) override;
    int pt_to_px(int pt) const override { return pt; }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "sans-serif"; }
    void load_image(const char* src, const char* baseurl, bool) override;
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override;
    void set_caption(const char*) override {}
    void set_base_url(const char* base_url) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    // Style sheets of other files are not fetched: a page brings its styles inline.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void get_client_rect(litehtml::position& client) const override;
    // Elements that count their work (WebPageRendererWork.cpp).
    std::shared_ptr<litehtml::element> create_element(const char* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& document) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

    // litehtml::document_container: drawing (WebPageRendererDrawing.cpp).
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                   const litehtml::position& pos) override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box,
                      bool root) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radiuses, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;

private:
    void layOut();
    // Drops the page whose job took more than its steps (or passed a bound of its own, or the last resort
    // of time), with a log line, and answers why.
    std::string refuse(const char* job, long steps);
    void imageArrived();
    std::optional<Link> linkOf(const litehtml::element::ptr& anchor) const;
    void record();
    void forgetDrawing();
    void drawDirectly(cairo_t* cr, CGPoint offset, CGRect clip);

    // Declared before the document, whose elements count their work in it.
    WebPageWork work_;
    std::shared_ptr<litehtml::document> document_;
    int width_ = 320;  // until a width is given
    // The page has been laid out at width_.
    bool laidOut_ = false;
    WebPageResources resources_;
    std::vector<WebPageBox> clips_;
    WebPageWords words_{clips_};
    // The recording of the page's drawing at the current layout; null until the next draw.
    cairo_surface_t* drawing_ = nullptr;
    // The page has been drawn (directly) at the current layout.
    bool drawnOnce_ = false;
    std::function<void()> imageArrivalHandler_;
};
