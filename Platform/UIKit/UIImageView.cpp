/*
 * Shows one image by making its bitmap the layer's contents. When the view is highlighted and a
 * highlighted image is set, that image is used instead, and each of the three setters recomputes
 * the choice. Animation is a discrete key-frame animation of the contents stored under one fixed
 * layer key: starting replaces any running animation, and stopping and isAnimating use the same
 * key.
 */
#include "Platform/UIKit/UIImageView.h"

#include <cmath>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"

K_DEFINE_CLASS(UIImageView)

namespace {
const Ref<NSString>& animationKey() {
    static const Ref<NSString> key = ns("UIImageViewAnimation");
    return key;
}
}  // namespace

Ref<UIImageView> UIImageView::imageViewWithImage(const Ref<UIImage>& image) {
    auto view = make<UIImageView>();
    view->initWithImage(image);
    return view;
}

Ref<UIImageView> UIImageView::imageViewWithFrame(CGRect frame) {
    auto view = make<UIImageView>();
    view->initWithFrame(frame);
    return view;
}

void UIImageView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // An image view ignores touches until interaction is turned on again.
    setUserInteractionEnabled(false);
}

void UIImageView::initWithImage(const Ref<UIImage>& image) {
    // A nil image gives a zero-size frame at the origin.
    CGSize size = image ? image->size() : CGSizeZero;
    initWithFrame(CGRectMake(0, 0, size.width, size.height));
    setImage(image);
}

void UIImageView::setImage(const Ref<UIImage>& image) {
    image_ = image;
    updateContents();
}

void UIImageView::setHighlightedImage(const Ref<UIImage>& image) {
    highlightedImage_ = image;
    updateContents();
}

void UIImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateContents();
}

void UIImageView::updateContents() {
    // A highlighted view without a highlighted image falls back to the plain image.
    Ref<UIImage> shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    layer()->setContents(shown ? shown->CGImage() : nullptr);
    // The scale is set only when there is an image; clearing the image leaves the previous
    // contents scale in place.
    if (shown) layer()->setContentsScale(shown->scale());
}

void UIImageView::startAnimating() {
    // The frames are chosen by the highlight state at the moment of the call, so a later
    // setHighlighted does not switch an animation that is running.
    Ref<NSArray> images = highlighted_ && highlightedAnimationImages_ ? highlightedAnimationImages_ : animationImages_;
    if (!images || images->count() == 0) return;
    auto frames = NSMutableArray::array();
    for (const Id& object : *images) {
        if (auto image = as<UIImage>(object)) {
            // Entries that are no UIImage, or have no bitmap, are skipped, so five entries with
            // one such entry give four frames.
            if (image->CGImage()) frames->addObject(image->CGImage());
        }
    }
    if (frames->count() == 0) return;
    auto animation = CAKeyframeAnimation::animationWithKeyPath(ns("contents"));
    animation->setValues(frames);
    animation->setCalculationMode(kCAAnimationDiscrete);
    // With no duration set, 12 frames give 12 / 30 = 0.4 seconds per pass.
    animation->setDuration(animationDuration_ > 0 ? animationDuration_ : double(frames->count()) / 30.0);
    // A count of 0 or less repeats for ever; 3 plays three passes.
    animation->setRepeatCount(animationRepeatCount_ > 0 ? float(animationRepeatCount_) : INFINITY);
    layer()->addAnimation(animation, animationKey());
}

void UIImageView::stopAnimating() { layer()->removeAnimationForKey(animationKey()); }

bool UIImageView::isAnimating() const { return static_cast<bool>(layer()->animationForKey(animationKey())); }

CGSize UIImageView::sizeThatFits(CGSize) const { return image_ ? image_->size() : CGSizeZero; }
