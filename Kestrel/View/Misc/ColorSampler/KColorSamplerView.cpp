/*
 * Samples the colour under a touch from a bitmap of the image and moves the loupe to it. Every
 * touch callback runs handleTouches, which centres the loupe on the finger, turns the point into
 * image coordinates by subtracting imageOffset, builds the bitmap through imageContext on first
 * need and reads one pixel from imageData_. Begin then shows the loupe, and end or cancel hides it
 * after the last sample. Changing the image or the offset calls discardImageContext, so the next
 * sample builds the bitmap again.
 */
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
    // The same or an equal image keeps the bitmap; any other value, nil included, drops it.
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
    // The cached context is reused until discardImageContext clears it.
    if (imageContext_) return imageContext_;
    K_ASSERT(image_ != nullptr, "Set .image before calling .imageContext");
    // One pixel per whole point of the image's size, checked before a byte is allocated.
    CGSize size = image_->size();
    auto pixels = CGBitmapPixelSize(CGSizeMake(std::floor(size.width), std::floor(size.height)), 1,
                                    "KColorSamplerView: the image's bitmap");
    K_ASSERT(pixels.has_value(), "Could not allocate bitmap memory");
    // Sizes were floored, so a 10.6 by 4.2 point image gives a 10 by 4 pixel bitmap.
    size_t width = size_t(pixels->width), height = size_t(pixels->height);
    try {
        // Four bytes per pixel, zero-filled, so pixels the image leaves uncovered read as
        // transparent; a failed allocation becomes an assertion.
        imageData_.assign(width * height * 4, 0);
    } catch (const std::bad_alloc&) {
        K_ASSERT(false, "Could not allocate bitmap memory");
    }
    // Rows are width * 4 bytes. Premultiplied-last alpha with 32-bit big-endian order puts red,
    // green, blue and alpha in memory order, which handleTouches reads as pixel[0] to pixel[3].
    CGContextRef context = CGBitmapContextCreate(imageData_.data(), width, height, 8, width * 4,
                                                 CGColorSpaceCreateDeviceRGB(),
                                                 kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    K_ASSERT(context != nullptr, "Could not create bitmap context");
    CGContextSetInterpolationQuality(context, kCGInterpolationLow);
    // The image is scaled into the whole bitmap, one pixel per whole point.
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image_->CGImage());
    // The drawing is written out to the buffer once; samples read the bytes from there.
    CGBitmapContextGetData(context);
    // The size is stored only after the bitmap is drawn, and handleTouches indexes imageData_ with
    // it.
    imageContext_ = context;
    imageWidth_ = width;
    imageHeight_ = height;
    return imageContext_;
}

Ref<KColorSamplerSampleView> KColorSamplerView::sampleView() {
    if (!sampleView_) {
        // A 20 by 20 point loupe, added as a subview only once because the field is set on first
        // use.
        sampleView_ = KColorSamplerSampleView::viewWithFrame(CGRectMake(0, 0, 20, 20));
        addSubview(sampleView_);
    }
    return sampleView_;
}

void KColorSamplerView::touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    handleTouches(touches);
    // The loupe is shown after the first sample, so it appears already on the finger and holding
    // the colour.
    sampleView()->show();
}

void KColorSamplerView::touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>&) { handleTouches(touches); }

void KColorSamplerView::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    handleTouches(touches);
    // The final position is sampled before the loupe is hidden.
    sampleView()->hide();
}

void KColorSamplerView::touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    handleTouches(touches);
    sampleView()->hide();
}

void KColorSamplerView::handleTouches(const Ref<NSSet>& touches) {
    // Only one touch of the set is read; an empty or nil set changes nothing.
    auto touch = as<UITouch>(touches ? touches->anyObject() : nullptr);
    if (!touch) return;
    CGPoint p = touch->locationInView(self<UIView>());
    sampleView()->setCenter(p);
    CGFloat x = p.x - imageOffset_.x, y = p.y - imageOffset_.y;
    Ref<UIColor> color = UIColor::clearColor();
    CGSize size = image_ ? image_->size() : CGSizeMake(0, 0);
    // Points are checked against the image's size in points; a point off the image keeps
    // clearColor.
    if (image_ && x >= 0 && y >= 0 && x < size.width && y < size.height) {
        imageContext();
        // lround can reach the floored width: on a 10.6 point wide image x = 10.4 rounds to 10 and
        // is clamped to column 9.
        size_t column = std::min(size_t(std::lround(x)), imageWidth_ - 1);
        size_t row = std::min(size_t(std::lround(y)), imageHeight_ - 1);
        const unsigned char* pixel = imageData_.data() + (row * imageWidth_ + column) * 4;
        // The bitmap keeps its colours premultiplied by alpha; the colour reported is the straight one.
        double alpha = pixel[3];
        // Bytes divide by the alpha byte: alpha 128 and red 64 give 0.5. Values above alpha are
        // capped at 1, and alpha 0 gives black.
        auto straight = [alpha](unsigned char component) { return alpha == 0 ? 0.0 : std::min(1.0, component / alpha); };
        color = UIColor::colorWithRed(straight(pixel[0]), straight(pixel[1]), straight(pixel[2]), alpha / 255.0);
    }
    sampleView()->setSampledColor(color);
    // The delegate hears every sample, clearColor off the image included.
    if (auto d = delegate()) d->colorSamplerViewDidSampleColor(self<KColorSamplerView>(), color);
}
