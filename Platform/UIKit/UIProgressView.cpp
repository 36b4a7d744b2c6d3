/*
 * Draws a progress bar as two rectangles: a track across the whole bounds, and a fill from the
 * left edge whose width is the bounds' width times the progress. Each setter stores its value and
 * asks for a redraw. The style only picks the default track grey.
 */
#include "Platform/UIKit/UIProgressView.h"

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(UIProgressView)

Ref<UIProgressView> UIProgressView::progressViewWithStyle(UIProgressViewStyle style) {
    auto view = make<UIProgressView>();
    view->initWithProgressViewStyle(style);
    return view;
}

void UIProgressView::initWithProgressViewStyle(UIProgressViewStyle style) {
    // The frame takes the fixed height, and its width of 150 matches the default in sizeThatFits.
    initWithFrame(CGRectMake(0, 0, 150, kHeight));
    progressViewStyle_ = style;
    setBackgroundColor(UIColor::clearColor());
}

void UIProgressView::setProgressViewStyle(UIProgressViewStyle style) {
    progressViewStyle_ = style;
    setNeedsDisplay();
}

// The bar shows the new value at once: nothing here animates it.
void UIProgressView::setProgress(float progress, bool) {
    // NaN becomes 0 and other values are clamped, so 1.5 gives 1 and -0.2 gives 0.
    float kept = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    // Skips the redraw when the clamped value is unchanged, e.g. setting 2 while already at 1.
    if (kept == progress_) return;
    progress_ = kept;
    setNeedsDisplay();
}

void UIProgressView::setProgressTintColor(const Ref<UIColor>& color) {
    progressTintColor_ = color;
    setNeedsDisplay();
}

void UIProgressView::setTrackTintColor(const Ref<UIColor>& color) {
    trackTintColor_ = color;
    setNeedsDisplay();
}

// A width of zero or less gives 150; the height is always kHeight whatever is asked.
CGSize UIProgressView::sizeThatFits(CGSize size) const { return {size.width > 0 ? size.width : 150, kHeight}; }

void UIProgressView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGRect all = bounds();
    // An explicit track colour wins; otherwise the bar style uses a lighter grey (0.9) than the
    // default style (0.72).
    Ref<UIColor> track = trackTintColor_ ? trackTintColor_
                         : progressViewStyle_ == UIProgressViewStyleBar ? UIColor::colorWithWhite(0.9f, 1)
                                                                          : UIColor::colorWithWhite(0.72f, 1);
    Ref<UIColor> fill = progressTintColor_ ? progressTintColor_ : tintColor();
    CGContextSetFillColorWithColor(context, track->CGColor());
    CGContextFillRect(context, all);
    CGContextSetFillColorWithColor(context, fill->CGColor());
    // For example, bounds 150 wide at progress 0.4 give a fill 60 points wide starting at the left
    // edge.
    CGContextFillRect(context, CGRectMake(all.origin.x, all.origin.y, all.size.width * progress_, all.size.height));
}
