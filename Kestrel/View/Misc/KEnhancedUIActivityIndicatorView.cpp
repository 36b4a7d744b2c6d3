/*
 * Sets up the indicator in order: style first, then the hiding rule, an optional colour and an
 * optional start, so it comes back ready to show.
 */
#include "Kestrel/View/Misc/KEnhancedUIActivityIndicatorView.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIColor.h"

K_DEFINE_CLASS(KEnhancedUIActivityIndicatorView)

Ref<KEnhancedUIActivityIndicatorView> KEnhancedUIActivityIndicatorView::activityIndicatorViewWithStyle(
    NSInteger style, bool hidesWhenStopped, const Ref<UIColor>& color, bool startAnimating) {
    auto view = make<KEnhancedUIActivityIndicatorView>();
    view->initWithActivityIndicatorStyle(static_cast<UIActivityIndicatorViewStyle>(style));
    view->setHidesWhenStopped(hidesWhenStopped);
    // A null colour leaves whatever colour the style gave.
    if (color) view->setColor(color);
    if (startAnimating) view->startAnimating();
    return view;
}
