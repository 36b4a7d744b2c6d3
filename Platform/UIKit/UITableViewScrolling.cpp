// The table's layout passes: every layout and every move of the content offset lays out the rows, the
// headers and footers and the section index for the visible rectangle; an animated scroll keeps the rows
// of where it came from laid out until it has ended.

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UITableView.h"

void UITableView::layoutSubviews() {
    loadIfNeeded();
    CGRect visible = bounds();
    if (backgroundView_ && !(backgroundView_->frame() == visible)) backgroundView_->setFrame(visible);
    if (hasExtraVisible_) visible = CGRectUnion(visible, extraVisible_);
    layoutRows(visible, UITableViewRowAnimationNone);
    layoutHeadersAndFooters(visible);
    layoutSectionIndex();
}

void UITableView::contentOffsetDidChange(CGPoint previous, bool animated) {
    if (animated) {
        // The rows of where the table comes from stay laid out until the scroll has ended.
        CGRect from = bounds();
        from.origin = previous;
        extraVisible_ = hasExtraVisible_ ? CGRectUnion(extraVisible_, from) : from;
        hasExtraVisible_ = true;
        Weak<UITableView> weak = weakSelf<UITableView>();
        NSTimer::scheduledTimerWithTimeInterval(kUIScrollAnimationDuration, false,
                                                [weak](const Ref<NSTimer>&) {
                                                    if (auto table = weak.lock()) {
                                                        table->hasExtraVisible_ = false;
                                                        table->layoutSubviews();
                                                    }
                                                });
    }
    // Rows enter and leave the screen as the offset moves.
    layoutSubviews();
}
