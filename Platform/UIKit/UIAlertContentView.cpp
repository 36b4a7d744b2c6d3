#include "Platform/UIKit/UIAlertContentView.h"

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(UIAlertContentView)

namespace {
constexpr CGFloat kAlertWidth = 270;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kPadding = 16;
constexpr CGFloat kSheetMargin = 8;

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
    setNeedsDisplay();
}
void UIAlertContentView::setTitle(const Ref<NSString>& title) {
    title_ = title;
    setNeedsDisplay();
}
void UIAlertContentView::setMessage(const Ref<NSString>& message) {
    message_ = message;
    setNeedsDisplay();
}

NSInteger UIAlertContentView::addButtonWithTitle(const Ref<NSString>& title) {
    buttons_.push_back(title ? title : ns(""));
    setNeedsDisplay();
    return NSInteger(buttons_.size()) - 1;
}

Ref<NSString> UIAlertContentView::buttonTitleAtIndex(NSInteger index) const {
    if (index < 0 || index >= numberOfButtons()) return nullptr;
    return buttons_[size_t(index)];
}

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
        if (buttons_[i]->isEqualToString(title)) return tapButtonAtIndex(NSInteger(i));
    }
    return false;
}

void UIAlertContentView::buttonTapped(NSInteger index) {
    if (tapHandler_) {
        tapHandler_(index);
        return;
    }
    if (!usesAlertLife_) return;
    auto keep = self<UIAlertContentView>();
    alertClickedButton(index);
    dismissWithButtonIndex(index);
}

void UIAlertContentView::presentOver(const Ref<UIView>& view) {
    if (visible_) return;
    presentedSelf_ = self<UIAlertContentView>();
    alertWillPresent();
    showOver(view);
    Ref<UIAlertContentView> keep = self<UIAlertContentView>();
    NSRunLoop::mainRunLoop()->performBlock([keep] { keep->alertDidPresent(); });
}

void UIAlertContentView::dismissWithButtonIndex(NSInteger index) {
    if (!visible_) return;
    auto keep = self<UIAlertContentView>();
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
    Ref<UIWindow> window = view ? view->window() : nullptr;
    if (!window) window = UIApplication::sharedApplication()->keyWindow();
    if (window) {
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

CGFloat UIAlertContentView::textHeight() const {
    CGFloat width = kAlertWidth - 2 * kPadding;
    CGFloat height = 0;
    if (title_) height += UITextLayoutMake(title_, titleFont(), width, 0, NSLineBreakByWordWrapping).size.height;
    if (message_) height += 4 + UITextLayoutMake(message_, messageFont(), width, 0, NSLineBreakByWordWrapping).size.height;
    return height > 0 ? height + 2 * kPadding : 0;
}

CGRect UIAlertContentView::boxRect() const {
    CGRect b = bounds();
    if (style_ == Style::Sheet) {
        CGFloat height = textHeight() + kButtonHeight * CGFloat(buttons_.size());
        CGFloat width = b.size.width - 2 * kSheetMargin;
        return CGRectMake(kSheetMargin, b.size.height - height - kSheetMargin, width, height);
    }
    // Two buttons stand side by side in an alert; other counts stack.
    CGFloat rows = buttons_.size() == 2 ? 1 : CGFloat(buttons_.size());
    CGFloat height = textHeight() + kButtonHeight * rows;
    return CGRectMake(CGRectGetMidX(b) - kAlertWidth / 2, CGRectGetMidY(b) - height / 2, kAlertWidth, height);
}

CGRect UIAlertContentView::buttonRect(NSInteger index) const {
    CGRect box = boxRect();
    CGFloat top = box.origin.y + textHeight();
    if (style_ == Style::Alert && buttons_.size() == 2) {
        CGFloat half = box.size.width / 2;
        return CGRectMake(box.origin.x + half * CGFloat(index), top, half, kButtonHeight);
    }
    return CGRectMake(box.origin.x, top + kButtonHeight * CGFloat(index), box.size.width, kButtonHeight);
}

void UIAlertContentView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite(0, 0.4f)->CGColor());
    CGContextFillRect(context, bounds());
    CGRect box = boxRect();
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite(0.97f, 1)->CGColor());
    CGContextBeginPath(context);
    auto path = CGMutablePath::path();
    path->addRoundedRect(nullptr, box, 8, 8);
    CGContextAddPath(context, path);
    CGContextFillPath(context);
    CGContextSaveGState(context);
    CGContextAddPath(context, path);
    CGContextClip(context);
    CGFloat width = kAlertWidth - 2 * kPadding;
    CGRect text = CGRectMake(box.origin.x + kPadding, box.origin.y + kPadding, box.size.width - 2 * kPadding, 0);
    if (title_) {
        auto layout = UITextLayoutMake(title_, titleFont(), width, 0, NSLineBreakByWordWrapping);
        UITextLayoutDraw(context, layout, titleFont(), UIColor::blackColor(), text, NSTextAlignmentCenter, false);
        text.origin.y += layout.size.height + 4;
    }
    if (message_) {
        auto layout = UITextLayoutMake(message_, messageFont(), width, 0, NSLineBreakByWordWrapping);
        UITextLayoutDraw(context, layout, messageFont(), UIColor::blackColor(), text, NSTextAlignmentCenter, false);
    }
    auto tint = tintColor();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        CGRect r = buttonRect(NSInteger(i));
        CGContextSetStrokeColorWithColor(context, UIColor::colorWithWhite(0.8f, 1)->CGColor());
        CGContextSetLineWidth(context, 0.5f);
        CGContextStrokeRect(context, r);
        bool cancel = NSInteger(i) == cancelButtonIndex_, destructive = NSInteger(i) == destructiveButtonIndex_;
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
    for (NSInteger i = 0; i < numberOfButtons(); ++i) {
        if (CGRectContainsPoint(buttonRect(i), p)) {
            tapButtonAtIndex(i);
            return;
        }
    }
}
