/*
 * Lays out, draws and runs the box that alerts and action sheets show. Text layouts are cached in
 * textLayouts_ until textsChanged clears them or the height changes. boxRect and buttonRect derive
 * all geometry from the cached layouts, and drawRect and touchesEnded both use buttonRect, so hit
 * areas match what is drawn. Taps go through tapButtonAtIndex to buttonTapped. presentOver and
 * dismissWithButtonIndex each split a transition into a hook that runs at once and one that runs
 * on the next pass of the main run loop.
 */
#include "Platform/UIKit/UIAlertContentView.h"

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(UIAlertContentView)

namespace {
// Alert box width. Text gets this width less padding on both sides: 270 - 32 = 238.
constexpr CGFloat kAlertWidth = 270;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kPadding = 16;
constexpr CGFloat kSheetMargin = 8;
// The room kept between the box and the view's top and bottom edges.
constexpr CGFloat kScreenMargin = 20;

Ref<UIFont> titleFont() { return UIFont::boldSystemFontOfSize(17); }
Ref<UIFont> messageFont() { return UIFont::systemFontOfSize(13); }
}  // namespace

Ref<UIAlertContentView> UIAlertContentView::viewWithStyle(Style style) {
    auto view = make<UIAlertContentView>();
    view->initWithFrame(CGRectZero);
    view->setStyle(style);
    return view;
}

void UIAlertContentView::setStyle(Style style) {
    style_ = style;
    textsChanged();
}
void UIAlertContentView::setTitle(const Ref<NSString>& title) {
    title_ = title;
    textsChanged();
}
void UIAlertContentView::setMessage(const Ref<NSString>& message) {
    message_ = message;
    textsChanged();
}

NSInteger UIAlertContentView::addButtonWithTitle(const Ref<NSString>& title) {
    // A null title is stored as an empty string, so tapButtonWithTitle always has a string to call
    // isEqualToString on. The first button added gets index 0.
    buttons_.push_back(title ? title : ns(""));
    textsChanged();
    return NSInteger(buttons_.size()) - 1;
}

Ref<NSString> UIAlertContentView::buttonTitleAtIndex(NSInteger index) const {
    if (index < 0 || index >= numberOfButtons()) return nullptr;
    return buttons_[size_t(index)];
}

// Only a repaint is needed, because the cached text layouts do not depend on the cancel or
// destructive index.
void UIAlertContentView::setCancelButtonIndex(NSInteger index) {
    cancelButtonIndex_ = index;
    setNeedsDisplay();
}
void UIAlertContentView::setDestructiveButtonIndex(NSInteger index) {
    destructiveButtonIndex_ = index;
    setNeedsDisplay();
}

bool UIAlertContentView::tapButtonAtIndex(NSInteger index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
    buttonTapped(index);
    return true;
}

bool UIAlertContentView::tapButtonWithTitle(const Ref<NSString>& title) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // With duplicate titles the first match is tapped. The result is NO when no title matches
        // or the alert is not visible.
        if (buttons_[i]->isEqualToString(title)) return tapButtonAtIndex(NSInteger(i));
    }
    return false;
}

void UIAlertContentView::buttonTapped(NSInteger index) {
    // A tap handler, as used by alert controllers, replaces the alert-life path entirely.
    if (tapHandler_) {
        tapHandler_(index);
        return;
    }
    if (!usesAlertLife_) return;
    // Holds the view while the delegate runs, in case the delegate drops the last outside
    // reference to it.
    auto keep = self<UIAlertContentView>();
    alertClickedButton(index);
    dismissWithButtonIndex(index);
}

void UIAlertContentView::presentOver(const Ref<UIView>& view) {
    if (visible_) return;
    // This reference to itself keeps the view alive until the deferred block in
    // dismissWithButtonIndex clears it. Will-present runs before showOver, so the delegate hears
    // of the alert before it is on screen.
    presentedSelf_ = self<UIAlertContentView>();
    alertWillPresent();
    showOver(view);
    Ref<UIAlertContentView> keep = self<UIAlertContentView>();
    NSRunLoop::mainRunLoop()->performBlock([keep] { keep->alertDidPresent(); });
}

void UIAlertContentView::dismissWithButtonIndex(NSInteger index) {
    if (!visible_) return;
    auto keep = self<UIAlertContentView>();
    // Will-dismiss runs while the alert is still marked visible. Clearing visible_ right after it
    // makes a second dismiss, or any tap before the deferred hide, return early.
    alertWillDismiss(index);
    // Not tappable while it goes.
    visible_ = false;
    NSRunLoop::mainRunLoop()->performBlock([keep, index] {
        keep->hide();
        // A delegate that shows the alert again while told makes it keep itself anew.
        keep->presentedSelf_ = nullptr;
        keep->alertDidDismiss(index);
    });
}

bool UIAlertContentView::showOver(const Ref<UIView>& view) {
    if (visible_) return false;
    // Prefers the given view's window, then the key window. With no window at all, the alert is
    // still marked visible but is not added to any view.
    Ref<UIWindow> window = view ? view->window() : nullptr;
    if (!window) window = UIApplication::sharedApplication()->keyWindow();
    if (window) {
        // Covers the whole window and resizes with it, so the dimming always fills the window.
        setFrame(window->bounds());
        setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        window->addSubview(self<UIView>());
    }
    visible_ = true;
    return true;
}

void UIAlertContentView::hide() {
    visible_ = false;
    removeFromSuperview();
}

void UIAlertContentView::textsChanged() {
    textLayouts_.valid = false;
    setNeedsDisplay();
}

const UIAlertContentView::TextLayouts& UIAlertContentView::textLayouts() const {
    CGFloat height = bounds().size.height;
    // Before the view has any height, the main screen's height is used instead. Layouts are
    // rebuilt only when the cache is invalid or the height differs.
    if (height <= 0) height = UIScreen::mainScreen()->bounds().size.height;
    if (textLayouts_.valid && textLayouts_.height == height) return textLayouts_;
    TextLayouts layouts;
    layouts.valid = true;
    layouts.height = height;
    CGFloat width = kAlertWidth - 2 * kPadding;
    // On a 568-point screen, a two-button alert uses one row of buttons, so room = 568 - 40 - 44 -
    // 32 = 452. With a message present, the title may use 226 of that.
    CGFloat rows = style_ == Style::Alert && buttons_.size() == 2 ? 1 : CGFloat(buttons_.size());
    CGFloat room = height - 2 * kScreenMargin - kButtonHeight * rows - 2 * kPadding;
    // The lines of the font's layouts that the space holds, at least one.
    auto linesIn = [](CGFloat space, const Ref<UIFont>& font) {
        // Line height is measured by laying out no text in the font. A zero line height or too
        // little room still gives one line.
        CGFloat lineHeight = UITextLayoutMake(nullptr, font, 0, 0, NSLineBreakByClipping).lineHeight;
        return NSInteger(std::max<CGFloat>(1, lineHeight > 0 ? std::floor(space / lineHeight) : 1));
    };
    if (title_) {
        CGFloat titleRoom = message_ ? room / 2 : room;
        layouts.title = UITextLayoutMake(title_, titleFont(), width, linesIn(titleRoom, titleFont()), NSLineBreakByTruncatingTail);
        // The message gets whatever the title's height and the 4-point gap leave.
        room -= layouts.title.size.height + 4;
    }
    if (message_) {
        layouts.message = UITextLayoutMake(message_, messageFont(), width, linesIn(room, messageFont()), NSLineBreakByTruncatingTail);
    }
    textLayouts_ = std::move(layouts);
    return textLayouts_;
}

CGFloat UIAlertContentView::textHeight() const {
    const TextLayouts& layouts = textLayouts();
    CGFloat height = 0;
    if (title_) height += layouts.title.size.height;
    if (message_) height += 4 + layouts.message.size.height;
    // Adds padding above and below only when there is text, so a box with no title or message is
    // just its buttons.
    return height > 0 ? height + 2 * kPadding : 0;
}

CGRect UIAlertContentView::boxRect() const {
    CGRect b = bounds();
    if (style_ == Style::Sheet) {
        // Sheets stack every button. In a 320 × 568 view with no text and three buttons, the box
        // is 132 high at (8, 428), 304 wide.
        CGFloat height = textHeight() + kButtonHeight * CGFloat(buttons_.size());
        CGFloat width = b.size.width - 2 * kSheetMargin;
        return CGRectMake(kSheetMargin, b.size.height - height - kSheetMargin, width, height);
    }
    // Two buttons stand side by side in an alert; other counts stack.
    CGFloat rows = buttons_.size() == 2 ? 1 : CGFloat(buttons_.size());
    CGFloat height = textHeight() + kButtonHeight * rows;
    // Alerts are 270 wide and centred in both directions.
    return CGRectMake(CGRectGetMidX(b) - kAlertWidth / 2, CGRectGetMidY(b) - height / 2, kAlertWidth, height);
}

CGRect UIAlertContentView::buttonRect(NSInteger index) const {
    CGRect box = boxRect();
    CGFloat top = box.origin.y + textHeight();
    // Buttons start below the text. In a two-button alert each button takes one 135-point half,
    // index 0 on the left; otherwise buttons are full-width rows of 44 points.
    if (style_ == Style::Alert && buttons_.size() == 2) {
        CGFloat half = box.size.width / 2;
        return CGRectMake(box.origin.x + half * CGFloat(index), top, half, kButtonHeight);
    }
    return CGRectMake(box.origin.x, top + kButtonHeight * CGFloat(index), box.size.width, kButtonHeight);
}

void UIAlertContentView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // Dims the whole view with 40% black before filling the rounded box.
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite(0, 0.4f)->CGColor());
    CGContextFillRect(context, bounds());
    CGRect box = boxRect();
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite(0.97f, 1)->CGColor());
    CGContextBeginPath(context);
    auto path = CGMutablePath::path();
    path->addRoundedRect(nullptr, box, 8, 8);
    // The path is added again after filling because filling uses up the current path. Clipping to
    // it keeps button strokes inside the rounded corners until the state is restored.
    CGContextAddPath(context, path);
    CGContextFillPath(context);
    CGContextSaveGState(context);
    CGContextAddPath(context, path);
    CGContextClip(context);
    const TextLayouts& layouts = textLayouts();
    CGRect text = CGRectMake(box.origin.x + kPadding, box.origin.y + kPadding, box.size.width - 2 * kPadding, 0);
    if (title_) {
        UITextLayoutDraw(context, layouts.title, titleFont(), UIColor::blackColor(), text, NSTextAlignmentCenter, false);
        text.origin.y += layouts.title.size.height + 4;
    }
    if (message_) {
        UITextLayoutDraw(context, layouts.message, messageFont(), UIColor::blackColor(), text, NSTextAlignmentCenter, false);
    }
    auto tint = tintColor();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        CGRect r = buttonRect(NSInteger(i));
        CGContextSetStrokeColorWithColor(context, UIColor::colorWithWhite(0.8f, 1)->CGColor());
        CGContextSetLineWidth(context, 0.5f);
        CGContextStrokeRect(context, r);
        bool cancel = NSInteger(i) == cancelButtonIndex_, destructive = NSInteger(i) == destructiveButtonIndex_;
        // The cancel button is bold and the destructive one red; the rest use the tint. Each title
        // is cut to one line, 4 points in from either side.
        auto font = cancel ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17);
        auto color = destructive ? UIColor::redColor() : tint;
        auto layout = UITextLayoutMake(buttons_[i], font, r.size.width - 8, 1, NSLineBreakByTruncatingTail);
        UITextLayoutDraw(context, layout, font, color, r, NSTextAlignmentCenter, true);
    }
    CGContextRestoreGState(context);
}

void UIAlertContentView::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    auto touch = as<UITouch>(touches->anyObject());
    if (!touch) return;
    CGPoint p = touch->locationInView(self<UIView>());
    // The first button containing the touch is tapped. Touches outside every button do nothing, so
    // tapping the dimmed area does not dismiss.
    for (NSInteger i = 0; i < numberOfButtons(); ++i) {
        if (CGRectContainsPoint(buttonRect(i), p)) {
            tapButtonAtIndex(i);
            return;
        }
    }
}
