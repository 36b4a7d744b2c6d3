#include "Kestrel/View/Misc/ColorSampler/KColorSamplerView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIEvent.h"

K_DEFINE_CLASS(KColorSamplerView)

Ref<KColorSamplerView> KColorSamplerView::viewWithFrame(CGRect frame) {
    auto view = make<KColorSamplerView>();
    view->initWithFrame(frame);
    return view;
}

void KColorSamplerView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setupKColorSamplerView();
}

void KColorSamplerView::setupKColorSamplerView() {
    imageOffset_ = CGPointMake(0, 0);
    setBackgroundColor(UIColor::clearColor());
}

void KColorSamplerView::discardImageContext() {
    imageContext_ = nullptr;
    imageData_ = {};
    imageWidth_ = imageHeight_ = 0;
}

void KColorSamplerView::setImage(const Ref<UIImage>& image) {
    if (image_ == image || (image_ && image_->isEqual(image))) return;
    image_ = image;
    discardImageContext();
}

void KColorSamplerView::setImageOffset(CGPoint offset) {
    if (offset == imageOffset_) return;
    imageOffset_ = offset;
    discardImageContext();
}

CGContextRef KColorSamplerView::imageContext() {
    if (imageContext_) return imageContext_;
    K_ASSERT(image_ != nullptr, "Set .image before calling .imageContext");
    CGSize size = image_->size();
    size_t width = size.width > 0 ? size_t(size.width) : 0, height = size.height > 0 ? size_t(size.height) : 0;
    try {
        imageData_.assign(width * height * 4, 0);
    } catch (const std::bad_alloc&) {
        K_ASSERT(false, "Could not allocate bitmap memory");
    }
    CGContextRef context = width > 0 && height > 0
                               ? CGBitmapContextCreate(imageData_.data(), width, height, 8, width * 4,
                                                       CGColorSpaceCreateDeviceRGB(),
                                                       kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big)
                               : nullptr;
    K_ASSERT(context != nullptr, "Could not create bitmap context");
    CGContextSetInterpolationQuality(context, kCGInterpolationLow);
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image_->CGImage());
    // The drawing is written out to the buffer once; samples read the bytes from there.
    CGBitmapContextGetData(context);
    imageContext_ = context;
    imageWidth_ = width;
    imageHeight_ = height;
    return imageContext_;
}

Ref<KColorSamplerSampleView> KColorSamplerView::sampleView() {
    if (!sampleView_) {
        sampleView_ = KColorSamplerSampleView::viewWithFrame(CGRectMake(0, 0, 20, 20));
        addSubview(sampleView_);
    }
    return sampleView_;
}

void KColorSamplerView::touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    handleTouches(touches);
    sampleView()->show();
}

void KColorSamplerView::touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>&) { handleTouches(touches); }

void KColorSamplerView::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    handleTouches(touches);
    sampleView()->hide();
}

void KColorSamplerView::touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    handleTouches(touches);
    sampleView()->hide();
}

void KColorSamplerView::handleTouches(const Ref<NSSet>& touches) {
    auto touch = as<UITouch>(touches ? touches->anyObject() : nullptr);
    if (!touch) return;
    CGPoint p = touch->locationInView(self<UIView>());
    sampleView()->setCenter(p);
    CGFloat x = p.x - imageOffset_.x, y = p.y - imageOffset_.y;
    Ref<UIColor> color = UIColor::clearColor();
    CGSize size = image_ ? image_->size() : CGSizeMake(0, 0);
    if (image_ && x >= 0 && y >= 0 && x < size.width && y < size.height) {
        imageContext();
        size_t column = std::min(size_t(std::lround(x)), imageWidth_ - 1);
        size_t row = std::min(size_t(std::lround(y)), imageHeight_ - 1);
        const unsigned char* pixel = imageData_.data() + (row * imageWidth_ + column) * 4;
        // The premultiplied components, as they are.
        color = UIColor::colorWithRed(pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0);
    }
    sampleView()->setSampledColor(color);
    if (auto d = delegate()) d->colorSamplerViewDidSampleColor(self<KColorSamplerView>(), color);
}
