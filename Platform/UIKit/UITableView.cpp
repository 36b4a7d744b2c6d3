#include "Platform/UIKit/UITableView.h"

K_DEFINE_CLASS(UITableView)

Ref<UITableView> UITableView::tableViewWithFrame(CGRect frame, UITableViewStyle style) {
    auto table = make<UITableView>();
    table->initWithFrameStyle(frame, style);
    return table;
}

void UITableView::initWithFrameStyle(CGRect frame, UITableViewStyle style) {
    initWithFrame(frame);
    style_ = style;
}

void UITableView::setBackgroundView(const Ref<UIView>& view) {
    if (view == backgroundView_) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        view->setFrame(bounds());
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        insertSubviewAtIndex(view, 0);
    }
}

void UITableView::selectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool, UITableViewScrollPosition) {
    selectedRow_ = indexPath;
}

void UITableView::deselectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool) {
    if (selectedRow_ && selectedRow_->isEqual(indexPath)) selectedRow_ = nullptr;
}
