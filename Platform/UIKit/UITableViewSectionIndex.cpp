/*
 * Draws the table's section index titles and turns a tap on one into a scroll to the data source's
 * section for it. Each title fills a slot of fixed height, and the column of slots is centred in
 * the view's height. The table creates the view on first need in layoutSectionIndex, pins it to
 * its right edge each layout, and takes it out when there are no titles. The view holds the table
 * only weakly; a tap goes back through tapSectionIndexTitleAtIndex.
 * rectForSectionIndexTitleAtIndex lays the index out first, so the rectangle it gives matches what
 * is drawn.
 */
#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITableViewPrivate.h"

// ---------------------------------------------------------------------------------------------------
// The section index down the right side: its titles, one under the other in the middle; a tap on a
// title asks the table to scroll to its section.

namespace {
// The slot height, shared by drawing, hit-testing and rectForSectionIndexTitleAtIndex, so the
// three agree.
constexpr CGFloat kIndexTitleHeight = 14;
}  // namespace

class UITableViewIndex : public UIView {
    K_CLASS(UITableViewIndex, UIView)
    static Ref<UITableViewIndex> indexForTable(const Weak<UITableView>& table) {
        auto view = make<UITableViewIndex>();
        view->initWithFrame(CGRectZero);
        view->setBackgroundColor(UIColor::clearColor());
        view->table_ = table;
        return view;
    }
    void setTitles(const Ref<NSArray>& titles) {
        titles_ = titles;
        setNeedsDisplay();
    }
    // Example: a height of 200 with 10 titles gives (200 - 140) / 2 = 30. With more titles than
    // fit, the top goes negative and the column overflows at both ends.
    CGFloat firstTitleTop() const {
        NSUInteger count = titles_ ? titles_->count() : 0;
        return std::round((bounds().size.height - CGFloat(count) * kIndexTitleHeight) / 2);
    }
    void drawRect(CGRect) override {
        auto context = UIGraphicsGetCurrentContext();
        if (!context || !titles_) return;
        auto font = UIFont::boldSystemFontOfSize(11);
        CGFloat y = firstTitleTop();
        // A title that is not a string leaves its slot empty but still takes its height, so every
        // later title stays at its own index.
        for (const Id& object : *titles_) {
            auto title = as<NSString>(object);
            if (title) {
                UITextLayout layout = UITextLayoutMake(title, font, 0, 1, NSLineBreakByClipping);
                UITextLayoutDraw(context, layout, font, tintColor(),
                                 CGRectMake(0, y, bounds().size.width, kIndexTitleHeight),
                                 NSTextAlignmentCenter, true);
            }
            y += kIndexTitleHeight;
        }
    }
    // Nothing happens at touch down; the title is chosen where the touch ends.
    void touchesBegan(const Ref<NSSet>&, const Ref<UIEvent>&) override {}
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) override {
        auto touch = as<UITouch>(touches->anyObject());
        auto table = table_.lock();
        if (!touch || !table || !titles_) return;
        // Example: with the first title at 30, a touch at y = 60 gives 30 / 14, so index 2. A
        // touch above the first title is ignored.
        CGFloat y = touch->locationInView(self<UIView>()).y - firstTitleTop();
        if (y < 0) return;
        auto index = NSInteger(y / kIndexTitleHeight);
        // A touch below the last title is ignored.
        if (index < NSInteger(titles_->count())) table->tapSectionIndexTitleAtIndex(index);
    }

  protected:
    UITableViewIndex() = default;

  private:
    Weak<UITableView> table_;
    Ref<NSArray> titles_;
};
K_DEFINE_CLASS(UITableViewIndex)

void UITableView::layoutSectionIndex() {
    // The view is taken out of the table but kept, to be used again when titles return.
    if (!indexTitles_) {
        if (indexView_) indexView_->removeFromSuperview();
        return;
    }
    if (!indexView_) indexView_ = UITableViewIndex::indexForTable(weakSelf<UITableView>());
    auto index = as<UITableViewIndex>(indexView_);
    index->setTitles(indexTitles_);
    CGRect b = bounds();
    CGRect frame = CGRectMake(CGRectGetMaxX(b) - kUITableViewIndexWidth, b.origin.y, kUITableViewIndexWidth,
                              b.size.height);
    // The frame is set only when it changes.
    if (!(index->frame() == frame)) index->setFrame(frame);
    addSubview(index);
}

bool UITableView::tapSectionIndexTitleAtIndex(NSInteger index) {
    loadIfNeeded();
    auto source = dataSource();
    if (!indexTitles_ || !source || index < 0 || index >= NSInteger(indexTitles_->count())) return false;
    NSInteger section = source->tableViewSectionForSectionIndexTitleAtIndex(
        me(), as<NSString>(indexTitles_->objectAtIndex(NSUInteger(index))), index);
    // The data source's answer is checked against the loaded sections before it is used.
    if (section < 0 || section >= NSInteger(sections_.size())) return false;
    // The section's top goes to the top of the screen, keeping x, clamped to the scrollable range.
    setContentOffset(clampedContentOffset(CGPointMake(contentOffset().x, sections_[size_t(section)].top)));
    return true;
}

CGRect UITableView::rectForSectionIndexTitleAtIndex(NSInteger index) {
    loadIfNeeded();
    // The index is laid out first, so its frame and first title top are current. The rectangle is
    // in the table's coordinates.
    layoutSectionIndex();
    auto view = as<UITableViewIndex>(indexView_);
    if (!indexTitles_ || !view || index < 0 || index >= NSInteger(indexTitles_->count())) return CGRectZero;
    CGRect frame = view->frame();
    return CGRectMake(frame.origin.x,
                      frame.origin.y + view->firstTitleTop() + CGFloat(index) * kIndexTitleHeight,
                      frame.size.width, kIndexTitleHeight);
}
