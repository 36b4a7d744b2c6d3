/*
 * Implements UILabel's setters, sizing and drawing. Every setter here stores its value and calls
 * setNeedsDisplay, so a change appears on the next draw. The font and text-colour setters turn nil
 * into the same defaults that initWithFrame installs. fittedFont shrinks the font for a
 * single-line label that asks for it, and both textLayout and drawTextInRect lay the text out with
 * that font, while sizeThatFits measures with the unshrunk one. drawTextInRect picks the colour
 * from the highlighted and enabled state and draws an optional shadow pass before the text.
 */
#include "Platform/UIKit/UILabel.h"

#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(UILabel)

Ref<UILabel> UILabel::labelWithFrame(CGRect frame) {
    auto label = make<UILabel>();
    label->initWithFrame(frame);
    return label;
}

void UILabel::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    font_ = UIFont::systemFontOfSize(UIFont::labelFontSize());
    textColor_ = UIColor::blackColor();
    // A fresh label lets touches pass until userInteractionEnabled is set again.
    setUserInteractionEnabled(false);
    // The redraw content mode makes a change of bounds redraw the text rather than stretch the old
    // drawing.
    setContentMode(UIViewContentModeRedraw);
}

void UILabel::setText(const Ref<NSString>& text) {
    text_ = text;
    setNeedsDisplay();
}
void UILabel::setFont(const Ref<UIFont>& font) {
    // nil restores the system label font, so font_ is never nil after this call.
    font_ = font ? font : UIFont::systemFontOfSize(UIFont::labelFontSize());
    setNeedsDisplay();
}
void UILabel::setTextColor(const Ref<UIColor>& color) {
    // nil restores black, so textColor_ is never nil after this call.
    textColor_ = color ? color : UIColor::blackColor();
    setNeedsDisplay();
}
void UILabel::setShadowColor(const Ref<UIColor>& color) {
    shadowColor_ = color;
    setNeedsDisplay();
}
void UILabel::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}
void UILabel::setTextAlignment(NSTextAlignment alignment) {
    textAlignment_ = alignment;
    setNeedsDisplay();
}
void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}
void UILabel::setHighlightedTextColor(const Ref<UIColor>& color) {
    highlightedTextColor_ = color;
    setNeedsDisplay();
}
void UILabel::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}
void UILabel::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}
void UILabel::setNumberOfLines(NSInteger lines) {
    // A negative count becomes 0, which means as many lines as needed; example: -3 is stored as 0.
    numberOfLines_ = std::max<NSInteger>(0, lines);
    setNeedsDisplay();
}
void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSizeToFitWidth_ = adjusts;
    setNeedsDisplay();
}
void UILabel::setMinimumScaleFactor(CGFloat factor) {
    minimumScaleFactor_ = factor;
    setNeedsDisplay();
}

Ref<UIFont> UILabel::fittedFont() const {
    // Only a single-line label that has text and adjustsFontSizeToFitWidth set ever shrinks.
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || !text_) return font_;
    CGFloat width = UITextWidth(text_->utf8(), font_), available = bounds().size.width;
    // A width of zero or less also returns here, so the division below never divides by zero.
    if (width <= available || width <= 0) return font_;
    // Example: text 200 wide in 150 available gives 0.75; with minimumScaleFactor 0.8 the scale
    // stays at 0.8, so a 17-point font becomes 13.6 rather than 12.75.
    CGFloat scale = std::max(minimumScaleFactor_, available / width);
    return font_->fontWithSize(font_->pointSize() * scale);
}

UITextLayout UILabel::textLayout() const {
    return UITextLayoutMake(text_, fittedFont(), bounds().size.width, numberOfLines_, lineBreakMode_);
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    // For one line, 0 is passed as the width instead of the given one; the unshrunk font and word
    // wrapping are used whatever the label's settings.
    CGFloat width = numberOfLines_ == 1 ? 0 : size.width;
    UITextLayout layout = UITextLayoutMake(text_, font_, width, numberOfLines_, NSLineBreakByWordWrapping);
    // Rounded up to whole points; example: 120.2 by 20.1 becomes 121 by 21.
    return {std::ceil(layout.size.width), std::ceil(layout.size.height)};
}

void UILabel::drawRect(CGRect rect) { drawTextInRect(rect); }

void UILabel::drawTextInRect(CGRect rect) {
    auto context = UIGraphicsGetCurrentContext();
    // Without a current graphics context nothing is drawn; nil or empty text is skipped too.
    if (!context || !text_ || text_->length() == 0) return;
    Ref<UIFont> font = fittedFont();
    // Lays out against the width of the rect passed in, whereas textLayout uses the bounds.
    UITextLayout layout = UITextLayoutMake(text_, font, rect.size.width, numberOfLines_, lineBreakMode_);
    // The highlighted colour applies only when the label is highlighted and that colour is set;
    // otherwise textColor_ is used.
    Ref<UIColor> color = highlighted_ && highlightedTextColor_ ? highlightedTextColor_ : textColor_;
    // A disabled label draws its chosen colour with alpha 0.44.
    if (!enabled_) color = color->colorWithAlphaComponent(0.44f);
    if (shadowColor_) {
        // The shadow is drawn first so that the text covers it, in the rect moved by shadowOffset.
        UITextLayoutDraw(context, layout, font, shadowColor_, CGRectOffset(rect, shadowOffset_.width, shadowOffset_.height),
                         textAlignment_, true);
    }
    UITextLayoutDraw(context, layout, font, color, rect, textAlignment_, true);
}
