/*
 * Keeps a title, title colour, shadow colour, image and background image for each control state,
 * each in its own map keyed by the state bitmask. Every setter stores its value and calls
 * stateDidChange, which goes through updateContent to copy the values for the current state into
 * the label and image views at once. layoutSubviews refreshes those values again and then places
 * the image and title side by side inside the content rectangle. sizeThatFits measures the current
 * title and image directly, not the subview frames. initWithFrame reads buttonType_, so the type
 * must be set before it runs, as makeButton does.
 */
#include "Platform/UIKit/UIButton.h"

#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIColor.h"

K_DEFINE_CLASS(UIButton)

template <class T>
Ref<T> UIButton::lookup(const std::map<NSUInteger, Ref<T>>& values, NSUInteger state) {
    auto it = values.find(state);
    if (it != values.end() && it->second) return it->second;
    // A highlighted or disabled selected button falls back to the selected state, then to normal.
    if (state & UIControlStateSelected) {
        it = values.find(UIControlStateSelected);
        if (it != values.end() && it->second) return it->second;
    }
    it = values.find(UIControlStateNormal);
    // The Normal entry is returned even when it is nil, so the result can be nil.
    return it != values.end() ? it->second : nullptr;
}

Ref<UIButton> UIButton::buttonWithType(UIButtonType type) { return makeButton<UIButton>(type); }

// The three subviews are created here. Until this runs, updateContent and layoutSubviews have
// nothing to update.
void UIButton::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    backgroundView_ = UIImageView::imageViewWithFrame(CGRectZero);
    imageView_ = UIImageView::imageViewWithFrame(CGRectZero);
    titleLabel_ = UILabel::labelWithFrame(CGRectZero);
    // Custom buttons use buttonFontSize, and every other type uses 15 points.
    titleLabel_->setFont(UIFont::systemFontOfSize(buttonType_ == UIButtonTypeCustom ? UIFont::buttonFontSize() : 15));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    // The views are added in this order, so the background is drawn below the image and the image
    // below the title.
    addSubview(backgroundView_);
    addSubview(imageView_);
    addSubview(titleLabel_);
    if (buttonType_ == UIButtonTypeCustom) {
        // Only custom buttons store a Normal title colour. Other types have none, so
        // titleColorForState falls through to the tint.
        titleColors_[UIControlStateNormal] = UIColor::whiteColor();
    }
    setNeedsLayout();
}

void UIButton::setTitle(const Ref<NSString>& title, NSUInteger state) {
    // Setting nil for a state makes lookup fall back for that state.
    titles_[state] = title;
    stateDidChange();
}
Ref<NSString> UIButton::titleForState(NSUInteger state) const { return lookup(titles_, state); }
void UIButton::setTitleColor(const Ref<UIColor>& color, NSUInteger state) {
    titleColors_[state] = color;
    stateDidChange();
}
Ref<UIColor> UIButton::titleColorForState(NSUInteger state) const {
    // Once a Normal colour is stored, as for custom buttons, lookup always finds a colour and the
    // branches below are skipped.
    if (auto color = lookup(titleColors_, state)) return color;
    // System buttons take their tint, greyed when disabled.
    if (state & UIControlStateDisabled) return UIColor::colorWithWhite(0.56f, 1);
    auto tint = tintColor();
    // A highlighted button gets the tint at alpha 0.2.
    return (state & UIControlStateHighlighted) ? tint->colorWithAlphaComponent(0.2f) : tint;
}
void UIButton::setTitleShadowColor(const Ref<UIColor>& color, NSUInteger state) {
    titleShadowColors_[state] = color;
    stateDidChange();
}
Ref<UIColor> UIButton::titleShadowColorForState(NSUInteger state) const { return lookup(titleShadowColors_, state); }
void UIButton::setImage(const Ref<UIImage>& image, NSUInteger state) {
    images_[state] = image;
    stateDidChange();
}
Ref<UIImage> UIButton::imageForState(NSUInteger state) const { return lookup(images_, state); }
void UIButton::setBackgroundImage(const Ref<UIImage>& image, NSUInteger state) {
    backgroundImages_[state] = image;
    stateDidChange();
}
Ref<UIImage> UIButton::backgroundImageForState(NSUInteger state) const { return lookup(backgroundImages_, state); }

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}
void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}
void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}
// The refresh is needed because a title colour can come from the tint.
void UIButton::setTintColor(const Ref<UIColor>& color) {
    UIControl::setTintColor(color);
    stateDidChange();
}

void UIButton::stateDidChange() {
    UIControl::stateDidChange();
    updateContent();
}

void UIButton::updateContent() {
    // titleLabel_ is the last subview that initWithFrame creates, so when it is set the two image
    // views are set as well.
    if (!titleLabel_) return;
    // The visible parts follow the state at once, so that reading them needs no layout pass.
    NSUInteger s = state();
    titleLabel_->setText(titleForState(s));
    titleLabel_->setTextColor(titleColorForState(s));
    titleLabel_->setShadowColor(titleShadowColorForState(s));
    imageView_->setImage(imageForState(s));
    backgroundView_->setImage(backgroundImageForState(s));
}

// The background fills the whole bounds, while the image and title share the content rectangle
// inside contentEdgeInsets_.
void UIButton::layoutSubviews() {
    updateContent();
    CGRect content = UIEdgeInsetsInsetRect(bounds(), contentEdgeInsets_);
    backgroundView_->setFrame(bounds());
    CGSize imageSize = imageView_->image() ? imageView_->image()->size() : CGSizeZero;
    CGSize titleSize = titleLabel_->sizeThatFits(CGSizeZero);
    // The title is cut to the width the image leaves, never below 0. With content 100, an image of
    // 30 and a title wanting 90, the title gets 70.
    titleSize.width = std::min(titleSize.width, std::max<CGFloat>(0, content.size.width - imageSize.width));
    CGFloat total = imageSize.width + titleSize.width;
    CGFloat x = content.origin.x;
    switch (contentHorizontalAlignment()) {
        case UIControlContentHorizontalAlignmentLeft: break;
        case UIControlContentHorizontalAlignmentRight: x += content.size.width - total; break;
        // The pair is centred by default. With content 100, an image of 20 and a title of 40, the
        // total is 60 and x starts 20 in.
        default: x += (content.size.width - total) / 2; break;
    }
    // Each item is placed vertically by its own height, so an image and a title of different
    // heights each get their own y.
    auto centredY = [&](CGFloat height) {
        switch (contentVerticalAlignment()) {
            case UIControlContentVerticalAlignmentTop: return content.origin.y;
            case UIControlContentVerticalAlignmentBottom: return CGRectGetMaxY(content) - height;
            default: return content.origin.y + (content.size.height - height) / 2;
        }
    };
    // The insets change the image frame after placement, and the title's x does not move because
    // of them.
    imageView_->setFrame(UIEdgeInsetsInsetRect(CGRectMake(x, centredY(imageSize.height), imageSize.width, imageSize.height),
                                               imageEdgeInsets_));
    titleLabel_->setFrame(UIEdgeInsetsInsetRect(
        CGRectMake(x + imageSize.width, centredY(titleSize.height), titleSize.width, titleSize.height), titleEdgeInsets_));
}

// The proposed size is ignored. Width and height are rounded up before the insets are added: an
// image of 20x20 and a title of 41.3x18 give 62x20, and 62x30 for non-custom types.
CGSize UIButton::sizeThatFits(CGSize) const {
    CGSize imageSize = currentImage() ? currentImage()->size() : CGSizeZero;
    auto label = titleLabel_;
    CGSize titleSize = currentTitle() ? UITextLayoutMake(currentTitle(), label->font(), 0, 1, NSLineBreakByClipping).size
                                      : CGSizeZero;
    CGFloat width = std::ceil(imageSize.width + titleSize.width) + contentEdgeInsets_.left + contentEdgeInsets_.right;
    CGFloat height = std::ceil(std::max(imageSize.height, titleSize.height)) + contentEdgeInsets_.top +
                     contentEdgeInsets_.bottom;
    // Every type except custom is at least 30 points tall.
    if (buttonType_ != UIButtonTypeCustom) height = std::max<CGFloat>(height, 30);
    return {width, height};
}
