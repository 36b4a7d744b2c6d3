#include "Platform/UIKit/UIProgressView.h"

K_DEFINE_CLASS(UIProgressView)

Ref<UIProgressView> UIProgressView::progressViewWithStyle(UIProgressViewStyle style) {
    auto view = make<UIProgressView>();
    view->initWithFrame(CGRectMake(0, 0, 150, 2));
    view->setProgressViewStyle(style);
    return view;
}
