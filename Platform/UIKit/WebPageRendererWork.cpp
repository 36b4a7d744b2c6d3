// The page renderer's elements: the engine's own kinds of element, each counting its steps against the
// page's budget of work (WebPageWork). The engine matches selectors, applies styles, looks styles up,
// builds tables, lays out, draws and searches through these calls on the elements of the page, one
// element at a time, so a page whose work would grow past all measure (a selector of many descendant
// steps over deep nesting tries every way up the tree; nested boxes that shrink to fit lay out their
// content twice per level; a long rule matched by every element; a style variable made of others; a
// table's grid, as long as its widest row in every row) spends its budget instead.
//
// Before the engine builds its tables (the root's init), the tree is made wholly of these elements: the
// boxes the engine adds around table parts that stand outside a table (anonymous boxes, of its own kind)
// are made again as counted ones, and the grid of every table is measured as the engine will build it,
// and refused past its bound. List items are counted elements too; their numbers are given to them then
// (as the engine's own kind of list item gives them when first laid out, with a walk over its siblings).
// The engine's headers of its kinds of element need its main header before them.
#include "Platform/UIKit/WebPageRendererContainer.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/iterators.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

// A style's text is parsed for each element it is applied to (Container::kStyleByteSteps a byte). The
// style of generated content (::before, ::after) makes an element of the engine's of each of its words: a
// byte of it costs as much as an element of the page may (the steps of loading a page over the parts it
// may have).
constexpr long kGeneratedByteSteps = WebPageRenderer::Container::kLoadSteps / long(WebPageShapeLimits{}.parts);
// The rows above that the engine looks at for cells spanning down, and the floats it looks through, for
// each step: each is a comparison or two.
constexpr long kRowsLookedAtPerStep = 64;
constexpr long kFloatsPerStep = 64;
// The styles looked up (in one element's style, a map of a few entries) for each step.
constexpr unsigned kLookupsPerStep = 8;
// What working out an element's styles costs beside the lookups it makes: it parses dozens of values.
constexpr long kStyledElementSteps = 64;
// The siblings that a selector of an element's place among them walks, for each step.
constexpr long kSiblingsPerStep = 8;
// The furthest from 0 that a list's first number ("start") is taken.
constexpr long kListStartBound = 1'000'000'000;

// A span of a table's cell as the engine reads it (atoi).
long long spanOf(const litehtml::element::ptr& cell, const char* name) {
    return static_cast<int>(std::strtol(cell->get_attr(name, "1"), nullptr, 10));
}

struct Grid {
    long long cells = 0;
    long long rowsLookedAt = 0;
};

// The grid the engine builds for a table (html_tag::init, table_grid): its rows, each as long as the
// longest, a cell taking as many columns as it spans and skipping those that cells of rows above span down
// to it. Measuring stops once the grid passes the limit.
Grid tableGrid(const litehtml::element::ptr& table, long long limit) {
    litehtml::go_inside_table inside;
    litehtml::table_rows_selector rowKind;
    litehtml::table_cells_selector cellKind;
    litehtml::elements_iterator rows(table, &inside, &rowKind);
    Grid grid;
    // For each column, the last row that a cell above reaches down to.
    std::vector<long long> spannedUntil;
    long long row = 0, columns = 0;
    for (litehtml::element::ptr rowElement = rows.next(false); rowElement; rowElement = rows.next(false), ++row) {
        litehtml::elements_iterator cells(rowElement, &inside, &cellKind);
        long long column = 0;
        for (litehtml::element::ptr cell = cells.next(); cell; cell = cells.next(false)) {
            // The engine looks at the rows above for each column it skips and for the one the cell takes.
            while (column < (long long)spannedUntil.size() && spannedUntil[column] >= row) {
                ++column;
                grid.rowsLookedAt += row;
            }
            grid.rowsLookedAt += row;
            long long rowspan = spanOf(cell, "rowspan");
            if (rowspan > 1) {
                if (column >= (long long)spannedUntil.size()) spannedUntil.resize(column + 1, -1);
                spannedUntil[column] = std::max(spannedUntil[column], row + rowspan - 1);
            }
            column += std::max(1LL, spanOf(cell, "colspan"));
            columns = std::max(columns, column);
            if ((row + 1) * columns > limit) {
                grid.cells = (row + 1) * columns;
                return grid;
            }
        }
    }
    grid.cells = row * columns;
    return grid;
}

template <class Element>
std::shared_ptr<litehtml::element> counted(const std::shared_ptr<litehtml::document>& document, WebPageWork& work);

const char* anonymousDisplay(litehtml::style_display display) {
    switch (display) {
        case litehtml::display_table: return "table";
        case litehtml::display_table_row_group: return "table-row-group";
        case litehtml::display_table_row: return "table-row";
        case litehtml::display_table_cell: return "table-cell";
        default: return nullptr;
    }
}

template <class Element>
class Counted final : public Element {
public:
    Counted(const std::shared_ptr<litehtml::document>& document, WebPageWork& work) : Element(document), work_(work) {}

    int select(const litehtml::css_selector& selector, bool applyPseudo) override {
        work_.spend();
        int matched = Element::select(selector, applyPseudo);
        if (matched & (litehtml::select_match_with_before | litehtml::select_match_with_after))
            work_.spend(kGeneratedByteSteps * long(selector.m_style.size()));
        return matched;
    }
    // The style of a selector that matches, or of the element's style attribute.
    void add_style(const litehtml::tstring& style, const litehtml::tstring& baseurl) override {
        work_.spend(1 + WebPageRenderer::Container::kStyleByteSteps * long(style.size()));
        Element::add_style(style, baseurl);
    }
    litehtml::element::ptr find_ancestor(const litehtml::css_selector& selector, bool applyPseudo, bool* isPseudo) override {
        work_.spend();
        return Element::find_ancestor(selector, applyPseudo, isPseudo);
    }
    // A selector of an element's place among its siblings walks them in their parent.
    bool is_nth_child(const litehtml::element::ptr& element, int num, int off, bool ofType) const override {
        work_.spend(siblingSteps());
        return Element::is_nth_child(element, num, off, ofType);
    }
    bool is_nth_last_child(const litehtml::element::ptr& element, int num, int off, bool ofType) const override {
        work_.spend(siblingSteps());
        return Element::is_nth_last_child(element, num, off, ofType);
    }
    bool is_only_child(const litehtml::element::ptr& element, bool ofType) const override {
        work_.spend(siblingSteps());
        return Element::is_only_child(element, ofType);
    }
    litehtml::element::ptr find_adjacent_sibling(const litehtml::element::ptr& element, const litehtml::css_selector& selector,
                                                 bool applyPseudo, bool* isPseudo) override {
        work_.spend(siblingSteps());
        return Element::find_adjacent_sibling(element, selector, applyPseudo, isPseudo);
    }
    litehtml::element::ptr find_sibling(const litehtml::element::ptr& element, const litehtml::css_selector& selector,
                                        bool applyPseudo, bool* isPseudo) override {
        work_.spend(siblingSteps());
        return Element::find_sibling(element, selector, applyPseudo, isPseudo);
    }
    // A style not set here is looked up in the parent, and so on to the root; a variable's value is copied
    // into each style that names it.
    const char* get_style_property(const char* name, bool inherited, const char* def) const override {
        work_.spendOneIn(kLookupsPerStep);
        const char* value = Element::get_style_property(name, inherited, def);
        if (value && name && name[0] == '-' && name[1] == '-') work_.spend(long(std::strlen(value)));
        return value;
    }
    // An element's styles are worked out once from its style's text: each property is parsed, and the
    // inherited ones looked up (those lookups count on their own).
    void parse_styles(bool isReparse) override {
        work_.spend(kStyledElementSteps);
        Element::parse_styles(isReparse);
    }
    void init() override {
        work_.spend();
        if (!this->have_parent()) prepareTree();
        Element::init();
    }
    int render(int x, int y, int maxWidth, bool secondPass) override {
        work_.spend(1 + gridCells());
        return Element::render(x, y, maxWidth, secondPass);
    }
    int place_element(const litehtml::element::ptr& element, int maxWidth) override {
        work_.spend();
        return Element::place_element(element, maxWidth);
    }
    // A block that holds floats (those of its content) looks through them for each line's room (unless it
    // has just done so for the same line), for each float placed beside them, and for the height below them.
    int get_floats_height(litehtml::element_float which) const override {
        work_.spend(1 + held(this->m_floats_left) + held(this->m_floats_right));
        return Element::get_floats_height(which);
    }
    int get_left_floats_height() const override {
        work_.spend(1 + held(this->m_floats_left));
        return Element::get_left_floats_height();
    }
    int get_right_floats_height() const override {
        work_.spend(1 + held(this->m_floats_right));
        return Element::get_right_floats_height();
    }
    int get_line_left(int y) override {
        const litehtml::int_int_cache& known = this->m_cache_line_left;
        work_.spend(1 + (known.is_valid && known.hash == y ? 0 : held(this->m_floats_left)));
        return Element::get_line_left(y);
    }
    int get_line_right(int y, int defaultRight) override {
        const litehtml::int_int_cache& known = this->m_cache_line_right;
        work_.spend(1 + (known.is_valid && known.hash == y ? 0 : held(this->m_floats_right)));
        return Element::get_line_right(y, defaultRight);
    }
    void add_float(const litehtml::element::ptr& element, int x, int y) override {
        work_.spend(1 + held(this->m_floats_left) + held(this->m_floats_right));
        Element::add_float(element, x, y);
    }
    void update_floats(int dy, const litehtml::element::ptr& parent) override {
        work_.spend(1 + held(this->m_floats_left) + held(this->m_floats_right));
        Element::update_floats(dy, parent);
    }
    int find_next_line_top(int top, int width, int defaultRight) override {
        work_.spend(1 + held(this->m_floats_left) + held(this->m_floats_right));
        return Element::find_next_line_top(top, width, defaultRight);
    }
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip, litehtml::draw_flag flag,
                       int zindex) override {
        if (work_.afford(1 + long(this->get_children_count()) + gridCells()))
            Element::draw_children(hdc, x, y, clip, flag, zindex);
    }
    litehtml::element::ptr get_child_by_point(int x, int y, int clientX, int clientY, litehtml::draw_flag flag,
                                              int zindex) override {
        if (!work_.afford(1 + long(this->get_children_count()) + gridCells())) return nullptr;
        return Element::get_child_by_point(x, y, clientX, clientY, flag, zindex);
    }

private:
    long siblingSteps() const { return 1 + long(this->get_children_count()) / kSiblingsPerStep; }
    // The steps of looking through the floats of one side: none unless this block holds floats.
    long held(const litehtml::floated_box::vector& floats) const {
        return this->is_floats_holder() ? long(floats.size()) / kFloatsPerStep : 0;
    }
    long gridCells() const {
        return this->m_grid ? long(this->m_grid->rows_count()) * this->m_grid->cols_count() : 0;
    }

    // The tree as the engine has made it, before it builds its tables: every box of its own kind made
    // again as a counted one, list items numbered, and every table's grid measured.
    void prepareTree() {
        std::shared_ptr<litehtml::document> document = this->get_document();
        long long tableCells = 0;
        std::vector<litehtml::element::ptr> open{this->shared_from_this()};
        while (!open.empty()) {
            litehtml::element::ptr element = open.back();
            open.pop_back();
            work_.spend();
            if (element->get_display() == litehtml::display_table || element->get_display() == litehtml::display_inline_table) {
                Grid grid = tableGrid(element, WebPageRenderer::Container::kTableCells - tableCells);
                tableCells += grid.cells;
                if (tableCells > WebPageRenderer::Container::kTableCells) {
                    work_.refuse("its tables have more than " + std::to_string(WebPageRenderer::Container::kTableCells) +
                                 " cells");
                    return;
                }
                work_.spend(long(grid.cells + grid.rowsLookedAt / kRowsLookedAtPerStep));
            }
            auto* tag = dynamic_cast<litehtml::html_tag*>(element.get());
            if (!tag) continue;
            litehtml::elements_vector& children = tag->children();
            // The page's first number, kept where counting the items (no more than the page's tags) stays
            // within an int.
            const char* start = element->get_attr("start");
            int number = start ? static_cast<int>(std::clamp(std::strtol(start, nullptr, 10), -kListStartBound,
                                                             kListStartBound))
                               : 1;
            for (litehtml::element::ptr& child : children) {
                const litehtml::element& made = *child;
                if (typeid(made) == typeid(litehtml::html_tag)) child = madeAgain(child, element, document);
                if (std::strcmp(child->get_tagName(), "li") == 0) child->set_attr("list_index", std::to_string(number++).c_str());
                open.push_back(child);
            }
        }
    }

    // A box of the engine's own kind (which it makes only around table parts) made again as a counted
    // one: the same display, styled below the same parent, holding the same children.
    litehtml::element::ptr madeAgain(const litehtml::element::ptr& box, const litehtml::element::ptr& parent,
                                     const std::shared_ptr<litehtml::document>& document) {
        const char* display = anonymousDisplay(box->get_display());
        if (!display) return box;
        auto* boxTag = static_cast<litehtml::html_tag*>(box.get());
        litehtml::element::ptr made = counted<litehtml::html_tag>(document, work_);
        made->parent(parent);
        made->add_style(std::string("display: ") + display, "");
        made->parse_styles();
        for (const litehtml::element::ptr& child : boxTag->children()) made->appendChild(child);
        return made;
    }

    WebPageWork& work_;
};

template <class Element>
std::shared_ptr<litehtml::element> counted(const std::shared_ptr<litehtml::document>& document, WebPageWork& work) {
    return std::make_shared<Counted<Element>>(document, work);
}

}  // namespace

// The engine's own kind for each tag, as it would make it. Style sheets and scripts, which hold only
// their text and are neither styled nor laid out, are left to the engine. List items are counted
// elements of the general kind, numbered when the tree is prepared.
std::shared_ptr<litehtml::element> WebPageRenderer::Container::create_element(
    const char* tag, const litehtml::string_map&, const std::shared_ptr<litehtml::document>& document) {
    auto is = [tag](const char* name) { return std::strcmp(tag, name) == 0; };
    if (is("style") || is("script")) return nullptr;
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
    if (is("title")) return counted<litehtml::el_title>(document, work_);
    if (is("link")) return counted<litehtml::el_link>(document, work_);
    if (is("base")) return counted<litehtml::el_base>(document, work_);
    return counted<litehtml::html_tag>(document, work_);
}
