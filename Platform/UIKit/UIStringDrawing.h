#pragma once
// Measuring and drawing plain text in a font, through UITextEngine (Pango over Cairo): lines broken at
// word boundaries (or anywhere, by character), explicit line breaks kept, a limit on the number of
// lines with the last one cut short with "...".

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIFont.h"

class UIColor;

enum NSTextAlignment : NSInteger {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
    NSTextAlignmentJustified = 3,
    NSTextAlignmentNatural = 4,
};

enum NSLineBreakMode : NSInteger {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,
};

struct UITextLayout {
    std::vector<std::string> lines;
    std::vector<CGFloat> widths;
    CGFloat lineHeight = 0;
    CGFloat ascender = 0;
    // The widest line and the height of all lines.
    CGSize size;
};

// The most lines that one layout makes, whatever its number of lines.
inline constexpr size_t UITextLayoutMaximumLines = 1000;
// The most bytes of text that one line shows: past them a line is not laid out (a line of a width holds
// fewer, as many as an eighth of the font's size a character allows).
inline constexpr size_t UITextLayoutMaximumLineLength = 4096;

// Lays the text out within maxWidth (no limit when 0 or less) in at most numberOfLines lines (no limit
// when 0, but UITextLayoutMaximumLines). Lines break at word boundaries, or anywhere with
// NSLineBreakByCharWrapping; the last line is cut short with "..." when text remains, except with
// NSLineBreakByClipping. Only the text that the lines can show is laid out, so the work is bounded by
// the lines, not by the text: a paragraph is cut to what its lines can hold before it is broken.
UITextLayout UITextLayoutMake(const Ref<NSString>& text, const Ref<UIFont>& font, CGFloat maxWidth,
                              NSInteger numberOfLines, NSLineBreakMode mode);
// The width of one line of text, as far as a line shows it: of its first UITextLayoutMaximumLineLength
// bytes.
CGFloat UITextWidth(const std::string& text, const Ref<UIFont>& font);
// Draws a layout into the rectangle, its lines aligned horizontally and the block centred vertically
// when centreVertically, else from the top.
void UITextLayoutDraw(const CGContextRef& context, const UITextLayout& layout, const Ref<UIFont>& font,
                      const Ref<UIColor>& color, CGRect rect, NSTextAlignment alignment, bool centreVertically);
