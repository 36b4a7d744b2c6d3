#pragma once
// The information panel with a progress bar under its text, 10 points taller; the caller sets the bar's
// progress.

#include "Kestrel/View/Misc/KInformationModalView.h"

class KProgressBarModalView : public KInformationModalView {
    K_CLASS(KProgressBarModalView, KInformationModalView)
    static Ref<KProgressBarModalView> sharedProgressBarModalView();

    // The panel 200 x 130: the spinner where it was, the text moved up, the bar 5 points below the text.
    void initWithNothing() override;
    void initWithFrame(CGRect frame) override;

    // Made on first use, in the bar style with progress 0.
    const Ref<UIProgressView>& progressView();

protected:
    KProgressBarModalView() = default;

private:
    Ref<UIProgressView> progressView_;
};
