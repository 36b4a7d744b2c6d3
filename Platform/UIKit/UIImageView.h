#pragma once
// Image views: an image shown as the layer's contents, placed by the content mode, or a sequence of
// images played as a key-frame animation of the contents.

#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

class UIImageView : public UIView {
    K_CLASS(UIImageView, UIView)
    static Ref<UIImageView> imageViewWithImage(const Ref<UIImage>& image);
    static Ref<UIImageView> imageViewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    // A view of the image's size.
    void initWithImage(const Ref<UIImage>& image);

    const Ref<UIImage>& image() const { return image_; }
    void setImage(const Ref<UIImage>& image);
    const Ref<UIImage>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const Ref<UIImage>& image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    const Ref<NSArray>& animationImages() const { return animationImages_; }
    void setAnimationImages(const Ref<NSArray>& images) { animationImages_ = images; }
    const Ref<NSArray>& highlightedAnimationImages() const { return highlightedAnimationImages_; }
    void setHighlightedAnimationImages(const Ref<NSArray>& images) { highlightedAnimationImages_ = images; }
    // 0 means one thirtieth of a second per image.
    NSTimeInterval animationDuration() const { return animationDuration_; }
    void setAnimationDuration(NSTimeInterval duration) { animationDuration_ = duration; }
    // 0 means for ever.
    NSInteger animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(NSInteger count) { animationRepeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    CGSize sizeThatFits(CGSize size) const override;

protected:
    UIImageView() = default;

private:
    void updateContents();

    Ref<UIImage> image_;
    Ref<UIImage> highlightedImage_;
    bool highlighted_ = false;
    Ref<NSArray> animationImages_;
    Ref<NSArray> highlightedAnimationImages_;
    NSTimeInterval animationDuration_ = 0;
    NSInteger animationRepeatCount_ = 0;
};
