#pragma once
// The one path by which text is measured and drawn: Pango lays it out with the faces fontconfig finds,
// and draws it on Cairo. Fonts are UIFont's (family, weight, slant, size in points). Glyph positions are
// not rounded and metrics are not hinted, so a measurement holds at every scale the text is drawn at.
// Thread-safe.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/System/GeometryTypes.h"

typedef struct _cairo cairo_t;
class UIFont;

struct UITextFontMetrics {
    CGFloat ascent = 0;
    CGFloat descent = 0;  // positive, below the baseline
};

UITextFontMetrics UITextEngineFontMetrics(const UIFont& font);
// The advance width of one line of text.
CGFloat UITextEngineWidth(const UIFont& font, const std::string& text);
// Breaks one paragraph (no line feeds) into lines no wider than maxWidth, at word boundaries (falling
// back to characters for a word wider than a line) or, when !byWord, at any character. Spaces at the
// end of a line are left out. At least one line, empty for an empty paragraph. When lineStarts is given,
// it receives the byte offset in the paragraph at which each line starts.
std::vector<std::string> UITextEngineWrap(const UIFont& font, std::string_view paragraph, CGFloat maxWidth,
                                          bool byWord, std::vector<size_t>* lineStarts = nullptr);
// Draws one line with its baseline's left end at (x, baseline) in the context's user space, in the
// context's current source.
void UITextEngineDrawLine(cairo_t* cr, const UIFont& font, const std::string& line, CGFloat x, CGFloat baseline);

// A piece of one line placed by its caller: its text and the x of its left end.
struct UITextPiece {
    std::string_view text;
    CGFloat x = 0;
};
// Draws pieces of one line (the words a page layout placed on it), all on one baseline, in the
// context's current source: the same glyphs at the same places as drawing each piece with
// UITextEngineDrawLine, with the line's fonts found once and its glyphs shown together.
void UITextEngineDrawPieces(cairo_t* cr, const UIFont& font, const std::vector<UITextPiece>& pieces, CGFloat baseline);
