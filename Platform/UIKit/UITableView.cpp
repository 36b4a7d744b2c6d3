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

void UITableView::selectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool, UITableViewScrollPosition) {
    selectedRow_ = indexPath;
}

void UITableView::deselectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool) {
    if (selectedRow_ && selectedRow_->isEqual(indexPath)) selectedRow_ = nullptr;
}
