#pragma once
// The loupe of the colour sampler: a small circle filled with the sampled colour and outlined in black.
// It grows from a dot when shown and shrinks back to one and hides when hidden; while either animation
// runs the application takes no new touches.

#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"

class KColorSamplerSampleView : public UIView, public UIViewAnimationDelegate {
    K_CLASS(KColorSamplerSampleView, UIView)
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
    Ref<UIColor> sampledColor_;
};
