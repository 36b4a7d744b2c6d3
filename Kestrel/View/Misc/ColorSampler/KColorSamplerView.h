#pragma once
// A view over an image that reports the colour of the pixel under the finger, as the finger moves, and
// shows it in a small round loupe that follows the finger. The image lies at imageOffset in the view;
// its pixels are read from a bitmap of it (red, green, blue, alpha bytes, alpha premultiplied, one pixel
// per whole point of the image's size) made on first need, and reported as straight (not premultiplied)
// colours. Touches outside the image sample clearColor.

#include <vector>

#include "Kestrel/View/Misc/ColorSampler/KColorSamplerSampleView.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

class KColorSamplerView;

// Sent to any delegate that is set.
class KColorSamplerViewDelegate {
public:
    virtual ~KColorSamplerViewDelegate() = default;
    virtual void colorSamplerViewDidSampleColor(const Ref<KColorSamplerView>& view, const Ref<UIColor>& color) = 0;
};

class KColorSamplerView : public UIView {
    K_CLASS(KColorSamplerView, UIView)
    static Ref<KColorSamplerView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    void setupKColorSamplerView();

    const Ref<UIImage>& image() const { return image_; }
    void setImage(const Ref<UIImage>& image);
    CGPoint imageOffset() const { return imageOffset_; }
    void setImageOffset(CGPoint offset);
    // The bitmap of the image, made on first need; fails an assertion without an image or when the image's
    // size makes no bitmap.
    CGContextRef imageContext();
    // The loupe, made and added on first use.
    Ref<KColorSamplerSampleView> sampleView();

    void touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void handleTouches(const Ref<NSSet>& touches);

    Ref<KColorSamplerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KColorSamplerViewDelegate>& delegate) { delegate_ = delegate; }

protected:
    KColorSamplerView() = default;

private:
    void discardImageContext();

    Ref<UIImage> image_;
    CGPoint imageOffset_{0, 0};
    // The buffer outlives the context, which writes its pixels back when it goes.
    std::vector<unsigned char> imageData_;
    CGContextRef imageContext_;
    size_t imageWidth_ = 0;
    size_t imageHeight_ = 0;
    Ref<KColorSamplerSampleView> sampleView_;
    Weak<KColorSamplerViewDelegate> delegate_;
};
