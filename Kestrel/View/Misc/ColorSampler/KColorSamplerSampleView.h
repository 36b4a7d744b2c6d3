#pragma once
// The loupe of the colour sampler: a small circle filled with the sampled colour and outlined in black.
// It grows from a dot when shown and shrinks back to one and hides when hidden; while either animation
// runs the application takes no new touches. The loupe ends only the holds on touches it began: an
// animation replaced before it started ends nothing, and a loupe that goes mid-animation ends its own.

#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"

class KColorSamplerSampleView : public UIView, public UIViewAnimationDelegate {
    K_CLASS(KColorSamplerSampleView, UIView)
    ~KColorSamplerSampleView() override;
    static Ref<KColorSamplerSampleView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    void setupKColorSamplerSampleView();

    const Ref<UIColor>& sampledColor() const { return sampledColor_; }
    void setSampledColor(const Ref<UIColor>& color);
    void show();
    void hide();
    void drawRect(CGRect rect) override;

    void showAnimationWillStart();
    void showAnimationDidStop();
    void hideAnimationWillStart();
    void hideAnimationDidStop();
    void animationWillStart(const Ref<NSString>& animationID, const Id& context) override;
    void animationDidStop(const Ref<NSString>& animationID, const Ref<NSNumber>& finished, const Id& context) override;

protected:
    KColorSamplerSampleView() = default;

private:
    void beginHoldingTouches();
    void endHoldingTouches();

    Ref<UIColor> sampledColor_;
    // The holds on the application's touches that this loupe began and has not ended.
    int touchHolds_ = 0;
};
