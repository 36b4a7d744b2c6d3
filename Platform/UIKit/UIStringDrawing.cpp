#include "Platform/UIKit/UIStringDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UITextEngine.h"

namespace {
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text's start of at most `limit` bytes, whole characters only.
std::string_view startOf(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    while (limit > 0 && isContinuationByte(text[limit])) --limit;
    return text.substr(0, limit);
}

// The most bytes of text that one line of the width can show: a generous bound on the characters that fit
// (none is narrower than an eighth of the font's size, so eight a size) at four bytes each.
size_t bytesPerLine(const UIFont& font, CGFloat maxWidth) {
    if (maxWidth <= 0 || font.pointSize() <= 0) return UITextLayoutMaximumLineLength;
    double characters = double(maxWidth) / (double(font.pointSize()) / 8) + 1;
    return size_t(std::clamp(characters * 4, 64.0, double(UITextLayoutMaximumLineLength)));
}

// Breaks the paragraph into lines appended to `lines`, until there are `lineLimit` of them; whether text of
// the paragraph remains past them. The engine is handed a piece of the paragraph at a time, no more than
// the lines left can show (at `perLine` bytes a line) nor than kWrapPiece bytes: a piece's last line may
// go on in the next piece, so it is broken again from its start with the next one.
bool wrapInto(std::vector<std::string>& lines, const UIFont& font, std::string_view paragraph, CGFloat maxWidth,
              bool byWord, size_t lineLimit, size_t perLine) {
    constexpr size_t kWrapPiece = 16 * 1024;
    std::vector<size_t> starts;
    size_t offset = 0;
    do {
        if (lines.size() == lineLimit) return true;
        size_t linesLeft = lineLimit - lines.size();
        std::string_view rest = paragraph.substr(offset);
        std::string_view piece = startOf(rest, std::min(linesLeft * perLine, kWrapPiece));
        bool cut = piece.size() < rest.size();
        auto wrapped = UITextEngineWrap(font, piece, maxWidth, byWord, &starts);
        size_t next = rest.size();
        if (cut && wrapped.size() > 1) {
            next = starts.back();
            wrapped.pop_back();
        }
        bool more = wrapped.size() > linesLeft;
        wrapped.resize(std::min(wrapped.size(), linesLeft));
        for (auto& line : wrapped) lines.push_back(std::move(line));
        // A piece of one line only (characters that take no room) ends the paragraph there.
        if (more || (cut && next == rest.size())) return true;
        offset += next;
    } while (offset < paragraph.size());
    return false;
}

// The line cut short at its end with "..." so that it fits the width (whole characters go). The cut is
// found by bisection over the characters, in as many measurements as the line has bits of length.
std::string truncateTail(const UIFont& font, const std::string& line, CGFloat maxWidth) {
    if (maxWidth <= 0 || UITextEngineWidth(font, line) <= maxWidth) return line;
    const std::string ellipsis = "...";
    std::vector<size_t> ends;  // the byte length of the first n + 1 characters at [n]
    for (size_t i = 1; i <= line.size(); ++i) {
        if (i == line.size() || !isContinuationByte(line[i])) ends.push_back(i);
    }
    // The longest start that fits with the ellipsis; the whole line does not.
    size_t low = 0, high = ends.size() - 1;  // in characters
    while (low < high) {
        size_t middle = (low + high + 1) / 2;
        if (UITextEngineWidth(font, line.substr(0, ends[middle - 1]) + ellipsis) <= maxWidth) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return (low ? line.substr(0, ends[low - 1]) : std::string()) + ellipsis;
}
}  // namespace

CGFloat UITextWidth(const std::string& text, const Ref<UIFont>& font) {
    if (!font) return 0;
    if (text.size() <= UITextLayoutMaximumLineLength) return UITextEngineWidth(*font, text);
    return UITextEngineWidth(*font, std::string(startOf(text, UITextLayoutMaximumLineLength)));
}

UITextLayout UITextLayoutMake(const Ref<NSString>& text, const Ref<UIFont>& font, CGFloat maxWidth,
                              NSInteger numberOfLines, NSLineBreakMode mode) {
    UITextLayout layout;
    if (!font) return layout;
    UITextFontMetrics metrics = UITextEngineFontMetrics(*font);
    layout.lineHeight = metrics.ascent + metrics.descent;
    layout.ascender = metrics.ascent;
    if (!text || text->length() == 0) return layout;

    // Text of more than one line wraps whatever the mode; the mode then says how the last line ends.
    bool wraps = maxWidth > 0 && numberOfLines != 1;
    size_t lineLimit = numberOfLines > 0 ? std::min(size_t(numberOfLines), UITextLayoutMaximumLines)
                                         : UITextLayoutMaximumLines;
    size_t perLine = bytesPerLine(*font, maxWidth);
    // Only what the lines can show is laid out: each paragraph is cut to the bytes that the lines left can
    // hold, and no paragraph past the last line is looked at.
    std::string_view all = text->utf8();
    bool remains = false;  // text past the last line
    bool lastCut = false;  // the last line is a cut paragraph, already ended with "..."
    for (size_t start = 0; start <= all.size();) {
        if (layout.lines.size() == lineLimit) {
            remains = true;
            break;
        }
        size_t end = all.find('\n', start);
        std::string_view paragraph = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (wraps) {
            remains = wrapInto(layout.lines, *font, paragraph, maxWidth, mode != NSLineBreakByCharWrapping,
                               lineLimit, perLine);
            if (remains) break;
        } else {
            // One line a paragraph: a cut one ends with "...", as a cut last line does.
            std::string_view seen = startOf(paragraph, perLine);
            layout.lines.emplace_back(seen);
            lastCut = seen.size() < paragraph.size();
            if (lastCut) layout.lines.back() += "...";
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (remains && !lastCut) layout.lines.back() += "...";  // forces the tail cut below
    if (mode != NSLineBreakByClipping && maxWidth > 0 && !layout.lines.empty()) {
        layout.lines.back() = truncateTail(*font, layout.lines.back(), maxWidth);
    }
    for (const auto& line : layout.lines) {
        CGFloat w = UITextEngineWidth(*font, line);
        layout.widths.push_back(w);
        layout.size.width = std::max(layout.size.width, w);
    }
    layout.size.height = layout.lineHeight * CGFloat(layout.lines.size());
    return layout;
}

void UITextLayoutDraw(const CGContextRef& context, const UITextLayout& layout, const Ref<UIFont>& font,
                      const Ref<UIColor>& color, CGRect rect, NSTextAlignment alignment, bool centreVertically) {
    if (!context || !font || layout.lines.empty()) return;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    context->applyColor(color ? color->CGColor() : nullptr);
    CGFloat y = rect.origin.y;
    if (centreVertically) y += (rect.size.height - layout.size.height) / 2;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        CGFloat x = rect.origin.x;
        if (alignment == NSTextAlignmentCenter) x += (rect.size.width - layout.widths[i]) / 2;
        if (alignment == NSTextAlignmentRight) x += rect.size.width - layout.widths[i];
        UITextEngineDrawLine(cr, *font, layout.lines[i], x, y + layout.ascender + layout.lineHeight * CGFloat(i));
    }
    cairo_restore(cr);
    CGContextOperation op("drawText");
    op.rect = rect;
    for (const auto& line : layout.lines) op.path += (op.path.empty() ? "" : "\n") + line;
    context->record(std::move(op));
}
