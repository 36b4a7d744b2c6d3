// The page renderer's fonts and text.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/WebPageRendererPrivate.h"

namespace {

// Lookups by a view of the text, without copying it.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A face for one family of the page's list (names may be quoted), nil when fontconfig has none.
Ref<UIFont> familyFont(std::string family, CGFloat size, bool bold, bool italic) {
    family = WebPageTrimmed(family);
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

// Font sizes are bounded as every font size from outside is: larger text is drawn at this size.
constexpr int kMaximumPoints = static_cast<int>(UIFontMaximumOutsidePointSize);
// Faces of families the pages name that are kept (the system's faces, of each size, come on top).
constexpr size_t kMaximumNamedFaces = 256;
constexpr size_t kFamiliesTried = 8;

}  // namespace

// A face at one size, weight and slant, with the widths of the texts measured in it.
struct WebPageFace {
    Ref<UIFont> font;
    int ascent = 0;
    int descent = 0;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths;
};

namespace {

std::map<std::tuple<std::string, int, bool, bool>, WebPageFace>& faceStore() {
    static std::map<std::tuple<std::string, int, bool, bool>, WebPageFace> faces;
    return faces;
}

constexpr size_t kMaximumKeptWidths = 16384;
size_t keptWidths = 0;

}  // namespace

std::string WebPageTrimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

void WebPageSetSource(cairo_t* cr, WebPageColor color) {
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

cairo_t* WebPageClipped(cairo_t* cr, const std::vector<WebPageBox>& clips) {
    cairo_save(cr);
    for (const WebPageBox& clip : clips) {
        cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(cr);
    }
    return cr;
}

WebPageFont* WebPageMakeFont(const std::string& families, int size, bool bold, bool italic, WebPageLines lines) {
    int points = std::clamp(size, 1, kMaximumPoints);
    // Looking a face up in fontconfig costs more than laying out a banner: each one is looked up once, and
    // kept for the process. Pages name what families and sizes they like, so the faces kept have a bound:
    // past it, a page's new family is drawn in the system's face of its size.
    auto& faces = faceStore();
    auto key = std::make_tuple(families, points, bold, italic);
    auto found = faces.find(key);
    if (found == faces.end() && faces.size() >= kMaximumNamedFaces) {
        std::get<0>(key).clear();
        found = faces.find(key);
    }
    if (found == faces.end()) {
        const std::string& names = std::get<0>(key);
        Ref<UIFont> font;
        // The first few families of the list are looked for: each is a look-up of fontconfig's.
        for (size_t start = 0, tried = 0; !font && start <= names.size() && tried < kFamiliesTried; ++tried) {
            size_t comma = std::min(names.find(',', start), names.size());
            font = familyFont(names.substr(start, comma - start), points, bold, italic);
            start = comma + 1;
        }
        if (!font) {
            font = bold     ? UIFont::boldSystemFontOfSize(points)
                   : italic ? UIFont::italicSystemFontOfSize(points)
                            : UIFont::systemFontOfSize(points);
        }
        UITextFontMetrics metrics = UITextEngineFontMetrics(*font);
        WebPageFace face{font, int(std::ceil(metrics.ascent)), int(std::ceil(metrics.descent)), {}};
        found = faces.emplace(std::move(key), std::move(face)).first;
    }
    WebPageFace& face = found->second;
    return new WebPageFont{&face, lines, face.ascent, face.descent};
}

int WebPageTextWidth(const WebPageFont& font, const char* text, bool* measured) {
    // The engine measures every word and space on each layout, and pages are laid out again at each
    // width: widths are kept per face and text, in a bounded store over all faces, emptied when full.
    auto& widths = font.face->widths;
    std::string_view key(text);
    auto found = widths.find(key);
    if (measured) *measured = found == widths.end();
    if (found != widths.end()) return found->second;
    if (keptWidths >= kMaximumKeptWidths) {
        for (auto& [name, face] : faceStore()) face.widths.clear();
        keptWidths = 0;
    }
    int width = WebPageWhole(std::round(UITextEngineWidth(*font.face->font, std::string(key))));
    widths.emplace(key, width);
    ++keptWidths;
    return width;
}

void WebPageWords::draw(cairo_t* cr, const WebPageFont& font, WebPageColor color, const char* text,
                        const WebPageBox& box) {
    int baseline = box.y + font.ascent;
    if (!font.lines.any()) {
        if (!words_.empty() && !(context_ == cr && font_->face == font.face && baseline_ == baseline && color_ == color))
            flush();
        if (words_.empty()) {
            context_ = cr;
            font_ = &font;
            baseline_ = baseline;
            color_ = color;
        }
        // The engine's text may not outlive the call: the words are kept end to end in one buffer.
        size_t start = text_.size();
        text_ += text;
        words_.push_back(Word{start, text_.size() - start, box.x});
        return;
    }
    flush();
    WebPageClipped(cr, clips_);
    WebPageSetSource(cr, color);
    UITextEngineDrawLine(cr, *font.face->font, text, box.x, baseline);
    if (font.lines.under) cairo_rectangle(cr, box.x, baseline + 1, box.width, 1);
    if (font.lines.through) cairo_rectangle(cr, box.x, baseline - font.ascent / 3, box.width, 1);
    if (font.lines.over) cairo_rectangle(cr, box.x, box.y, box.width, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

void WebPageWords::flush() {
    if (words_.empty()) return;
    std::vector<UITextPiece> pieces;
    pieces.reserve(words_.size());
    for (const Word& word : words_) pieces.push_back(UITextPiece{std::string_view(text_).substr(word.start, word.length), CGFloat(word.x)});
    WebPageClipped(context_, clips_);
    WebPageSetSource(context_, color_);
    UITextEngineDrawPieces(context_, *font_->face->font, pieces, baseline_);
    cairo_restore(context_);
    words_.clear();
    text_.clear();
}
