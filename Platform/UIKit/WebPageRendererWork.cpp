// The page renderer's elements: the engine's own kinds of element, each counting its steps against the
// page's budget of work (WebPageWork). The engine matches selectors, lays out, draws and searches through
// these calls on the elements of the page, one element at a time, so a page whose work would grow past
// all measure (a selector of many descendant steps over deep nesting tries every way up the tree; nested
// boxes that shrink to fit lay out their content twice per level) spends its budget instead.
// The engine's headers of its kinds of element need its main header before them.
#include "Platform/UIKit/WebPageRendererContainer.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_tr.h>

#include <cstring>

namespace {

template <class Element>
class Counted final : public Element {
public:
    Counted(const std::shared_ptr<litehtml::document>& document, WebPageWork& work) : Element(document), work_(work) {}

    int select(const litehtml::css_selector& selector, bool applyPseudo) override {
        work_.spend();
        return Element::select(selector, applyPseudo);
    }
    litehtml::element::ptr find_ancestor(const litehtml::css_selector& selector, bool applyPseudo, bool* isPseudo) override {
        work_.spend();
        return Element::find_ancestor(selector, applyPseudo, isPseudo);
    }
    int render(int x, int y, int maxWidth, bool secondPass) override {
        work_.spend();
        return Element::render(x, y, maxWidth, secondPass);
    }
    int place_element(const litehtml::element::ptr& element, int maxWidth) override {
        work_.spend();
        return Element::place_element(element, maxWidth);
    }
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip, litehtml::draw_flag flag,
                       int zindex) override {
        if (work_.afford(1 + long(this->get_children_count()))) Element::draw_children(hdc, x, y, clip, flag, zindex);
    }
    litehtml::element::ptr get_child_by_point(int x, int y, int clientX, int clientY, litehtml::draw_flag flag,
                                              int zindex) override {
        if (!work_.afford(1 + long(this->get_children_count()))) return nullptr;
        return Element::get_child_by_point(x, y, clientX, clientY, flag, zindex);
    }

private:
    WebPageWork& work_;
};

template <class Element>
std::shared_ptr<litehtml::element> counted(const std::shared_ptr<litehtml::document>& document, WebPageWork& work) {
    return std::make_shared<Counted<Element>>(document, work);
}

}  // namespace

// The engine's own kind for each tag, as it would make it. Tags whose kind holds no other elements
// (style sheets, scripts, titles, links, bases) and list items are left to the engine: their parents
// count the work around them.
std::shared_ptr<litehtml::element> WebPageRenderer::Container::create_element(
    const char* tag, const litehtml::string_map&, const std::shared_ptr<litehtml::document>& document) {
    auto is = [tag](const char* name) { return std::strcmp(tag, name) == 0; };
    if (is("style") || is("script") || is("title") || is("link") || is("base") || is("li")) return nullptr;
    if (is("br")) return counted<litehtml::el_break>(document, work_);
    if (is("p")) return counted<litehtml::el_para>(document, work_);
    if (is("img")) return counted<litehtml::el_image>(document, work_);
    if (is("table")) return counted<litehtml::el_table>(document, work_);
    if (is("td") || is("th")) return counted<litehtml::el_td>(document, work_);
    if (is("a")) return counted<litehtml::el_anchor>(document, work_);
    if (is("tr")) return counted<litehtml::el_tr>(document, work_);
    if (is("body")) return counted<litehtml::el_body>(document, work_);
    if (is("div")) return counted<litehtml::el_div>(document, work_);
    if (is("font")) return counted<litehtml::el_font>(document, work_);
    return counted<litehtml::html_tag>(document, work_);
}
