#include "Platform/UIKit/UIStringDrawing.h"

#include <cairo.h>

#include <algorithm>

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UITextEngine.h"

namespace {
// The line cut short at its end with "..." so that it fits the width (whole characters go).
std::string truncateTail(const UIFont& font, std::string line, CGFloat maxWidth) {
    if (maxWidth <= 0 || UITextEngineWidth(font, line) <= maxWidth) return line;
    const std::string ellipsis = "...";
    while (!line.empty() && UITextEngineWidth(font, line + ellipsis) > maxWidth) {
        size_t last = line.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(line[last]) & 0xC0) == 0x80) --last;
        line.erase(last);
    }
    return line + ellipsis;
}
}  // namespace

CGFloat UITextWidth(const std::string& text, const Ref<UIFont>& font) {
    return font ? UITextEngineWidth(*font, text) : 0;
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
    const std::string& all = text->utf8();
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        std::string paragraph = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (wraps) {
            for (auto& line : UITextEngineWrap(*font, paragraph, maxWidth, mode != NSLineBreakByCharWrapping)) {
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
