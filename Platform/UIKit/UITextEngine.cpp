#include "Platform/UIKit/UITextEngine.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIFont.h"

namespace {
std::mutex& engineMutex() {
    static std::mutex mutex;
    return mutex;
}

// Unhinted metrics and unrounded positions: widths scale exactly with the drawing.
PangoContext* makeContext(PangoFontMap* map) {
    PangoContext* context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

// One font map for the process (Pango's default one is per thread), used under the mutex.
PangoFontMap* fontMap() {
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

// Measuring happens in user space with no transformation; drawing follows each target context.
PangoContext* measuringContext() {
    static PangoContext* context = makeContext(fontMap());
    return context;
}

PangoContext* drawingContext() {
    static PangoContext* context = makeContext(fontMap());
    return context;
}

class FontDescription {
public:
    explicit FontDescription(const UIFont& font) : description_(pango_font_description_new()) {
        pango_font_description_set_family(description_, font.familyName() ? font.familyName()->UTF8String() : "sans-serif");
        pango_font_description_set_weight(description_, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description_, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(description_, double(font.pointSize()) * PANGO_SCALE);
    }
    ~FontDescription() { pango_font_description_free(description_); }
    FontDescription(const FontDescription&) = delete;
    FontDescription& operator=(const FontDescription&) = delete;
    const PangoFontDescription* get() const { return description_; }

private:
    PangoFontDescription* description_;
};

class Layout {
public:
    Layout(PangoContext* context, const UIFont& font, std::string_view text) : layout_(pango_layout_new(context)) {
        FontDescription description(font);
        pango_layout_set_font_description(layout_, description.get());
        pango_layout_set_text(layout_, text.data(), int(text.size()));
    }
    ~Layout() { g_object_unref(layout_); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    PangoLayout* get() const { return layout_; }

private:
    PangoLayout* layout_;
};

bool isTrailingSpace(char c) { return c == ' ' || c == '\t'; }

// Under the engine's mutex, with the drawing context updated for cr.
void drawLine(cairo_t* cr, const UIFont& font, std::string_view line, CGFloat x, CGFloat baseline) {
    Layout layout(drawingContext(), font, line);
    cairo_move_to(cr, double(x), double(baseline));
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout.get(), 0));
    cairo_new_path(cr);
}

// The glyphs of one line's pieces in one face, placed as a layout of each piece alone places them.
struct GlyphRun {
    cairo_scaled_font_t* face = nullptr;
    std::vector<cairo_glyph_t> glyphs;
};

// Shapes each piece's part in each item of the line, giving false (and nothing) when the line needs more
// than that: right-to-left text, or characters that no face has (a layout draws boxes for those).
bool shapePieces(GList* items, const std::vector<size_t>& starts,
                 const std::vector<UITextPiece>& pieces, CGFloat baseline, std::vector<GlyphRun>& runs) {
    // In Pango units, from each piece's x: wide enough for any text's length (a word of a megabyte passes
    // what an int holds).
    std::vector<int64_t> advances(pieces.size(), 0);
    PangoGlyphString* shaped = pango_glyph_string_new();
    bool plain = true;
    for (GList* node = items; node && plain; node = node->next) {
        auto* item = static_cast<PangoItem*>(node->data);
        if (item->analysis.level % 2 != 0 || !item->analysis.font) {
            plain = false;
            break;
        }
        GlyphRun run;
        run.face = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font));
        size_t itemBegin = size_t(item->offset), itemEnd = itemBegin + size_t(item->length);
        for (size_t i = 0; i < pieces.size() && plain; ++i) {
            size_t begin = std::max(starts[i], itemBegin), end = std::min(starts[i] + pieces[i].text.size(), itemEnd);
            if (begin >= end) continue;
            // Each piece is shaped alone, as a layout of that piece alone shapes it.
            const char* part = pieces[i].text.data() + (begin - starts[i]);
            int length = int(end - begin);
            pango_shape_with_flags(part, length, part, length, &item->analysis, shaped, PANGO_SHAPE_NONE);
            for (int g = 0; g < shaped->num_glyphs; ++g) {
                const PangoGlyphInfo& info = shaped->glyphs[g];
                if (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                    plain = false;
                    break;
                }
                if (info.glyph != PANGO_GLYPH_EMPTY) {
                    double x = double(pieces[i].x) + double(advances[i] + int64_t{info.geometry.x_offset}) / PANGO_SCALE;
                    double y = double(baseline) + double(info.geometry.y_offset) / PANGO_SCALE;
                    run.glyphs.push_back(cairo_glyph_t{info.glyph, x, y});
                }
                advances[i] += info.geometry.width;
            }
        }
        if (run.face && !run.glyphs.empty()) runs.push_back(std::move(run));
    }
    pango_glyph_string_free(shaped);
    return plain;
}
}  // namespace

UITextFontMetrics UITextEngineFontMetrics(const UIFont& font) {
    std::lock_guard lock(engineMutex());
    FontDescription description(font);
    PangoFontMetrics* metrics = pango_context_get_metrics(measuringContext(), description.get(), nullptr);
    UITextFontMetrics result;
    result.ascent = CGFloat(pango_units_to_double(pango_font_metrics_get_ascent(metrics)));
    result.descent = CGFloat(pango_units_to_double(pango_font_metrics_get_descent(metrics)));
    pango_font_metrics_unref(metrics);
    return result;
}

CGFloat UITextEngineWidth(const UIFont& font, const std::string& text) {
    if (text.empty()) return 0;
    std::lock_guard lock(engineMutex());
    Layout layout(measuringContext(), font, text);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return CGFloat(pango_units_to_double(logical.width));
}

std::vector<std::string> UITextEngineWrap(const UIFont& font, std::string_view paragraph, CGFloat maxWidth,
                                          bool byWord, std::vector<size_t>* lineStarts) {
    std::vector<std::string> lines;
    if (lineStarts) lineStarts->clear();
    if (!paragraph.empty()) {
        std::lock_guard lock(engineMutex());
        Layout layout(measuringContext(), font, paragraph);
        pango_layout_set_width(layout.get(), pango_units_from_double(double(maxWidth)));
        pango_layout_set_wrap(layout.get(), byWord ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_CHAR);
        // A word broken across lines gets no hyphen: the lines hold the text's own characters.
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
        for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item; item = item->next) {
            auto* line = static_cast<PangoLayoutLine*>(item->data);
            std::string text(paragraph.substr(size_t(line->start_index), size_t(line->length)));
            while (!text.empty() && isTrailingSpace(text.back())) text.pop_back();
            lines.push_back(std::move(text));
            if (lineStarts) lineStarts->push_back(size_t(line->start_index));
        }
    }
    if (lines.empty()) {
        lines.emplace_back();
        if (lineStarts) lineStarts->push_back(0);
    }
    return lines;
}

void UITextEngineDrawLine(cairo_t* cr, const UIFont& font, const std::string& line, CGFloat x, CGFloat baseline) {
    if (!cr || line.empty()) return;
    std::lock_guard lock(engineMutex());
    pango_cairo_update_context(cr, drawingContext());
    drawLine(cr, font, line, x, baseline);
}

void UITextEngineDrawPieces(cairo_t* cr, const UIFont& font, const std::vector<UITextPiece>& pieces, CGFloat baseline) {
    if (!cr || pieces.empty()) return;
    // The line's text, its pieces joined by spaces: its faces are found once for the whole line.
    std::string text;
    std::vector<size_t> starts;
    starts.reserve(pieces.size());
    for (const UITextPiece& piece : pieces) {
        if (!text.empty()) text += ' ';
        starts.push_back(text.size());
        text += piece.text;
    }
    std::lock_guard lock(engineMutex());
    PangoContext* context = drawingContext();
    pango_cairo_update_context(cr, context);
    std::vector<GlyphRun> runs;
    // Text that is not UTF-8 is left to the layouts, which show what they can of it.
    bool plain = g_utf8_validate(text.data(), gssize(text.size()), nullptr);
    if (plain) {
        FontDescription description(font);
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_desc_new(description.get()));
        GList* items = pango_itemize(context, text.data(), 0, int(text.size()), attributes, nullptr);
        pango_attr_list_unref(attributes);
        plain = shapePieces(items, starts, pieces, baseline, runs);
        g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    }
    if (!plain) {
        for (const UITextPiece& piece : pieces) {
            if (!piece.text.empty()) drawLine(cr, font, piece.text, piece.x, baseline);
        }
        return;
    }
    for (const GlyphRun& run : runs) {
        cairo_set_scaled_font(cr, run.face);
        cairo_show_glyphs(cr, run.glyphs.data(), int(run.glyphs.size()));
    }
    cairo_new_path(cr);
}
