/*
 * Draws one title per entry of titles_ in equal-width slots across the bar, the slot at
 * selectedIndex_ in the tint colour and the rest grey; the setters only store the value and ask
 * for a redraw.
 */
#include "Platform/UIKit/UITabBar.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIStringDrawing.h"

K_DEFINE_CLASS(UITabBar)

Ref<UITabBar> UITabBar::barWithFrame(CGRect frame) {
    auto bar = make<UITabBar>();
    bar->initWithFrame(frame);
    bar->setBackgroundColor(UIColor::colorWithWhite(0.97f, 1));
    return bar;
}

void UITabBar::setTitles(const Ref<NSArray>& titles) {
    titles_ = titles;
    setNeedsDisplay();
}

void UITabBar::setSelectedIndex(NSInteger index) {
    selectedIndex_ = index;
    setNeedsDisplay();
}

void UITabBar::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    // Returning when there are no titles also keeps the width below from dividing by zero.
    if (!context || !titles_ || titles_->count() == 0) return;
    auto font = UIFont::systemFontOfSize(10);
    // A 320-wide bar with 4 titles gives slots 80 wide at x 0, 80, 160 and 240.
    CGFloat width = bounds().size.width / CGFloat(titles_->count());
    for (NSUInteger i = 0; i < titles_->count(); ++i) {
        auto title = as<NSString>(titles_->objectAtIndex(i));
        auto layout = UITextLayoutMake(title, font, width, 1, NSLineBreakByTruncatingTail);
        auto color = NSInteger(i) == selectedIndex_ ? tintColor() : UIColor::grayColor();
        UITextLayoutDraw(context, layout, font, color, CGRectMake(width * CGFloat(i), 0, width, bounds().size.height),
                         NSTextAlignmentCenter, true);
    }
}
