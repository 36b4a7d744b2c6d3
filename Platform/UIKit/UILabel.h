/*
 * Declares UILabel, a UIView subclass that holds text and its styling and draws it in drawRect.
 * Each styling property has a getter that returns the stored value and a setter, defined in
 * UILabel.cpp, that asks for a redraw; setBaselineAdjustment is the one exception, set inline
 * without a redraw. Labels are created through labelWithFrame, because the constructor is
 * protected, and initWithFrame fills in the default font and the black text colour.
 */
#pragma once
// Labels: text drawn in one font and colour, broken into lines, aligned and centred vertically in the
// bounds. Labels take no touches unless told to.

#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UIView.h"

enum UIBaselineAdjustment : NSInteger {
    UIBaselineAdjustmentAlignBaselines = 0,
    UIBaselineAdjustmentAlignCenters = 1,
    UIBaselineAdjustmentNone = 2,
};

class UILabel : public UIView {
    K_CLASS(UILabel, UIView)
    static Ref<UILabel> labelWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;

    const Ref<NSString>& text() const { return text_; }
    void setText(const Ref<NSString>& text);
    const Ref<UIFont>& font() const { return font_; }
    void setFont(const Ref<UIFont>& font);
    const Ref<UIColor>& textColor() const { return textColor_; }
    void setTextColor(const Ref<UIColor>& color);
    const Ref<UIColor>& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Ref<UIColor>& color);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);
    NSTextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode);
    const Ref<UIColor>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const Ref<UIColor>& color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // 0 means as many lines as the text needs.
    NSInteger numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(NSInteger lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(CGFloat factor);
    UIBaselineAdjustment baselineAdjustment() const { return baselineAdjustment_; }
    // Unlike the other setters, this one does not call setNeedsDisplay.
    void setBaselineAdjustment(UIBaselineAdjustment adjustment) { baselineAdjustment_ = adjustment; }

    // The lines as they are drawn in the current bounds.
    UITextLayout textLayout() const;
    // Measures with the unshrunk font, and for one line ignores the given width.
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    // Virtual so that a subclass can change the drawing; drawRect passes its whole rect here.
    virtual void drawTextInRect(CGRect rect);

protected:
    // Protected: labels are made with labelWithFrame, which also runs initWithFrame.
    UILabel() = default;

private:
    // The font after shrinking to fit the width, when the label shrinks.
    Ref<UIFont> fittedFont() const;

    Ref<NSString> text_;
    // Never nil after initWithFrame or setFont, both of which fall back to the system label font.
    Ref<UIFont> font_;
    // Never nil after initWithFrame or setTextColor, both of which fall back to black.
    Ref<UIColor> textColor_;
    // nil means no shadow pass is drawn.
    Ref<UIColor> shadowColor_;
    // The default offset of 0, -1 matters only once a shadow colour is set.
    CGSize shadowOffset_{0, -1};
    NSTextAlignment textAlignment_ = NSTextAlignmentLeft;
    NSLineBreakMode lineBreakMode_ = NSLineBreakByTruncatingTail;
    // nil means that highlighting leaves the text colour unchanged.
    Ref<UIColor> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    // The default of 1 is what lets fittedFont shrink the font; 0 means as many lines as needed.
    NSInteger numberOfLines_ = 1;
    bool adjustsFontSizeToFitWidth_ = false;
    // 0 lets shrinking go as small as the width demands.
    CGFloat minimumScaleFactor_ = 0;
    UIBaselineAdjustment baselineAdjustment_ = UIBaselineAdjustmentAlignBaselines;
};
