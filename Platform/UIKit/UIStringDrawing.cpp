#include "Platform/UIKit/UIStringDrawing.h"

#include <cairo.h>

#include <mutex>

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"

namespace {
std::mutex& measuringMutex() {
    static std::mutex mutex;
    return mutex;
}

cairo_t* measuringContext() {
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static cairo_t* cr = cairo_create(surface);
    return cr;
}

CGFloat width(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return CGFloat(extents.x_advance);
}

// The byte length of the UTF-8 character starting at the byte.
size_t characterLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    return 4;
}

// The longest prefix of the text, in whole characters, that fits the width (at least one character).
size_t fittingPrefix(cairo_t* cr, const std::string& text, CGFloat maxWidth) {
    size_t fit = 0;
    for (size_t i = 0; i < text.size();) {
        size_t next = i + characterLength(static_cast<unsigned char>(text[i]));
        if (width(cr, text.substr(0, next)) > maxWidth && fit > 0) break;
        fit = next;
        i = next;
    }
    return fit;
}

std::vector<std::string> wrap(cairo_t* cr, const std::string& paragraph, CGFloat maxWidth, bool byWord) {
    std::vector<std::string> lines;
    std::string rest = paragraph;
    while (!rest.empty()) {
        if (width(cr, rest) <= maxWidth) {
            lines.push_back(rest);
            break;
        }
        size_t fit = fittingPrefix(cr, rest, maxWidth);
        size_t cut = fit;
        if (byWord) {
            size_t space = rest.rfind(' ', fit);
            if (space != std::string::npos && space > 0) cut = space;
        }
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    if (lines.empty()) lines.push_back("");
    return lines;
}

std::string truncateTail(cairo_t* cr, std::string line, CGFloat maxWidth) {
    if (maxWidth <= 0 || width(cr, line) <= maxWidth) return line;
    const std::string ellipsis = "...";
    while (!line.empty() && width(cr, line + ellipsis) > maxWidth) {
        size_t last = line.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(line[last]) & 0xC0) == 0x80) --last;
        line.erase(last);
    }
    return line + ellipsis;
}
}  // namespace

CGFloat UITextWidth(const std::string& text, const Ref<UIFont>& font) {
    if (!font) return 0;
    std::lock_guard lock(measuringMutex());
    cairo_t* cr = measuringContext();
    font->applyToCairo(cr);
    return width(cr, text);
}

UITextLayout UITextLayoutMake(const Ref<NSString>& text, const Ref<UIFont>& font, CGFloat maxWidth,
                              NSInteger numberOfLines, NSLineBreakMode mode) {
    UITextLayout layout;
    if (!font) return layout;
    std::lock_guard lock(measuringMutex());
    cairo_t* cr = measuringContext();
    font->applyToCairo(cr);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    layout.lineHeight = CGFloat(extents.ascent + extents.descent);
    layout.ascender = CGFloat(extents.ascent);
    if (!text || text->length() == 0) return layout;

    // Text of more than one line wraps whatever the mode; the mode then says how the last line ends.
    bool wraps = maxWidth > 0 && numberOfLines != 1;
    const std::string& all = text->utf8();
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        std::string paragraph = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (wraps) {
            for (auto& line : wrap(cr, paragraph, maxWidth, mode != NSLineBreakByCharWrapping)) {
                layout.lines.push_back(std::move(line));
            }
        } else {
            layout.lines.push_back(paragraph);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (numberOfLines > 0 && layout.lines.size() > size_t(numberOfLines)) {
        layout.lines.resize(size_t(numberOfLines));
        layout.lines.back() += "...";  // forces the tail cut below
    }
    if (mode != NSLineBreakByClipping && maxWidth > 0 && !layout.lines.empty()) {
        layout.lines.back() = truncateTail(cr, layout.lines.back(), maxWidth);
    }
    for (const auto& line : layout.lines) {
        CGFloat w = width(cr, line);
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
    font->applyToCairo(cr);
    context->applyColor(color ? color->CGColor() : nullptr);
    CGFloat y = rect.origin.y;
    if (centreVertically) y += (rect.size.height - layout.size.height) / 2;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        CGFloat x = rect.origin.x;
        if (alignment == NSTextAlignmentCenter) x += (rect.size.width - layout.widths[i]) / 2;
        if (alignment == NSTextAlignmentRight) x += rect.size.width - layout.widths[i];
        cairo_move_to(cr, x, y + layout.ascender + layout.lineHeight * CGFloat(i));
        cairo_show_text(cr, layout.lines[i].c_str());
    }
    cairo_new_path(cr);
    cairo_restore(cr);
    CGContextOperation op("drawText");
    op.rect = rect;
    for (const auto& line : layout.lines) op.path += (op.path.empty() ? "" : "\n") + line;
    context->record(std::move(op));
}
