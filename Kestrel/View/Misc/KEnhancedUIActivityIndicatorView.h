#pragma once
// An activity indicator made, configured and started in one call.

#include "Platform/UIKit/UIActivityIndicatorView.h"

class KEnhancedUIActivityIndicatorView : public UIActivityIndicatorView {
    K_CLASS(KEnhancedUIActivityIndicatorView, UIActivityIndicatorView)
    // The colour is set only when one is given.
    static Ref<KEnhancedUIActivityIndicatorView> activityIndicatorViewWithStyle(NSInteger style, bool hidesWhenStopped,
                                                                                const Ref<UIColor>& color,
                                                                                bool startAnimating);

protected:
    KEnhancedUIActivityIndicatorView() = default;
};
