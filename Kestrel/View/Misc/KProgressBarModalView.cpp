/*
 * Adds a progress bar to the information panel. initWithFrame adds the bar, which is made on first
 * use. initWithNothing then makes the panel kGrowth points taller and moves the text label up to
 * leave room for the bar under it.
 */
#include "Kestrel/View/Misc/KProgressBarModalView.h"

#include "Kestrel/View/Misc/KSharedPanel.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIProgressView.h"

K_DEFINE_CLASS(KProgressBarModalView)

namespace {
constexpr CGFloat kGrowth = 10;
constexpr CGFloat kBarInset = 10;
constexpr CGFloat kBarGap = 5;
}  // namespace

Ref<KProgressBarModalView> KProgressBarModalView::sharedProgressBarModalView() {
    return KSharedPanel<KProgressBarModalView>();
}

void KProgressBarModalView::initWithNothing() {
    KInformationModalView::initWithNothing();
    CGRect grown = frame();
    grown.size.height += kGrowth;
    setFrame(grown);  // the label and the bar follow the bottom edge down
    const auto& bar = progressView();
    CGFloat barHeight = bar->frame().size.height;
    CGRect label = textLabel()->frame();
    // The label rises by the growth plus the bar's height. A bar 9 points high moves it up 19
    // points.
    label.origin.y -= kGrowth + barHeight;
    textLabel()->setFrame(label);
    CGRect placed = bar->frame();
    // Placed kBarInset from the left and kBarGap below the label's bottom edge.
    placed.origin = CGPointMake(kBarInset, CGRectGetMaxY(label) + kBarGap);
    bar->setFrame(placed);
}

void KProgressBarModalView::initWithFrame(CGRect frame) {
    KInformationModalView::initWithFrame(frame);
    addSubview(progressView());
}

const Ref<UIProgressView>& KProgressBarModalView::progressView() {
    if (!progressView_) {
        progressView_ = UIProgressView::progressViewWithStyle(UIProgressViewStyleBar);
        // Inset by kBarInset on both sides, so a 200-point-wide panel gets a 180-point bar. The
        // mask lets it follow the panel's width and its bottom edge.
        progressView_->setFrame(
            CGRectMake(0, 0, frame().size.width - 2 * kBarInset, progressView_->frame().size.height));
        progressView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        progressView_->setProgress(0);
    }
    return progressView_;
}
