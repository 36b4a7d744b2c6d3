#include "Platform/UIKit/UIScrollView.h"

K_DEFINE_CLASS(UIScrollView)

Ref<UIScrollView> UIScrollView::scrollViewWithFrame(CGRect frame) {
    auto view = make<UIScrollView>();
    view->initWithFrame(frame);
    return view;
}
