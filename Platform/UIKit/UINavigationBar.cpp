/*
 * Keeps a stack of navigation items and turns the top one into a title label and bar button views.
 * Each change to the stack, or a change an item reports through itemDidChange, sets itemsChanged_
 * and forces a layout at once. layoutSubviews then rebuilds every item view, but only when the
 * items, the bar width or the shared bar button tint differ from what it last built.
 * updateBackground sets the colours from the bar style and from the bar's own tint or the shared
 * appearance's. A tap on the back button reaches the owner through backAction_, and the button's
 * handler holds the bar only weakly.
 */
#include "Platform/UIKit/UINavigationBar.h"

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"

K_DEFINE_CLASS(UINavigationBar)

Ref<UINavigationBar> UINavigationBar::barWithFrame(CGRect frame) {
    auto bar = make<UINavigationBar>();
    bar->initWithFrame(frame);
    return bar;
}

// One static instance is shared by every bar, and barTintColor() falls back to it when a bar has
// no tint of its own.
UINavigationBar::Appearance& UINavigationBar::appearance() {
    static Appearance appearance;
    return appearance;
}

void UINavigationBar::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The label is made before updateBackground so that call sets its text colour. It starts with
    // zero size until layoutSubviews gives it a frame.
    titleLabel_ = UILabel::labelWithFrame(CGRectZero);
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    addSubview(titleLabel_);
    updateBackground();
}

Ref<NSArray> UINavigationBar::items() const {
    // Builds a new array from the stack, bottom item first.
    return NSArray::arrayWithVector(std::vector<Id>(items_.begin(), items_.end()));
}

// Objects that are not navigation items are skipped, a null array empties the stack, and the
// animated flag is ignored.
void UINavigationBar::setItems(const Ref<NSArray>& items, bool) {
    items_.clear();
    if (items) {
        for (const Id& object : *items) {
            if (auto item = as<UINavigationItem>(object)) {
                item->setNavigationBar(weakSelf<UINavigationBar>());
                items_.push_back(item);
            }
        }
    }
    // Without this flag layoutSubviews could return early, because the width and tint checks alone
    // would match.
    itemsChanged_ = true;
    setNeedsLayout();
    // Layout runs at once so the title and buttons match the new top item before the call returns.
    layoutIfNeeded();
}

void UINavigationBar::itemDidChange() {
    itemsChanged_ = true;
    setNeedsLayout();
    layoutIfNeeded();
}

void UINavigationBar::pushNavigationItem(const Ref<UINavigationItem>& item, bool) {
    // A null item is ignored. No check stops the same item from being pushed twice.
    if (!item) return;
    item->setNavigationBar(weakSelf<UINavigationBar>());
    items_.push_back(item);
    itemsChanged_ = true;
    setNeedsLayout();
    layoutIfNeeded();
}

Ref<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool) {
    // Returns null on an empty stack and leaves the stack unchanged.
    if (items_.empty()) return nullptr;
    auto top = items_.back();
    items_.pop_back();
    itemsChanged_ = true;
    setNeedsLayout();
    layoutIfNeeded();
    return top;
}

Ref<UINavigationItem> UINavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }
// The item just below the top, which names the back button. It is null with fewer than two items;
// with three items it is index 1.
Ref<UINavigationItem> UINavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    updateBackground();
}

void UINavigationBar::setBarTintColor(const Ref<UIColor>& color) {
    barTintColor_ = color;
    updateBackground();
}

void UINavigationBar::didMoveToWindow() {
    UIView::didMoveToWindow();
    if (!window()) return;
    updateBackground();
    setNeedsLayout();
}

void UINavigationBar::updateBackground() {
    // The title is black only for the default style and white for any other.
    setBackgroundColor(UIBarBackgroundColor(barStyle_, barTintColor()));
    if (titleLabel_) {
        titleLabel_->setTextColor(barStyle_ == UIBarStyleDefault ? UIColor::blackColor() : UIColor::whiteColor());
    }
}

void UINavigationBar::layoutSubviews() {
    // The buttons are made again when the items, the width or the items' appearance change.
    const Ref<UIColor>& itemTint = UIBarButtonItem::appearance().tintColor;
    // builtWidth_ starts at -1, so the first layout always builds.
    if (!itemsChanged_ && builtWidth_ == bounds().size.width && builtItemTint_ == itemTint) return;
    itemsChanged_ = false;
    builtWidth_ = bounds().size.width;
    builtItemTint_ = itemTint;
    // Old views are detached before the list is cleared, so a title view that is still current is
    // added again rather than duplicated.
    for (auto& view : itemViews_) view->removeFromSuperview();
    itemViews_.clear();
    auto top = topItem();
    CGRect b = bounds();
    titleLabel_->setText(top ? top->title() : nullptr);
    // The title is inset 80 points on each side to leave room for the buttons: a 320-wide bar gets
    // a 160-wide title, centred.
    titleLabel_->setFrame(CGRectInset(b, 80, 0));
    // The label is hidden when the top item brings its own title view, which takes its place.
    titleLabel_->setHidden(top && top->titleView());
    // With an empty stack only the empty title remains, and no buttons are built.
    if (!top) return;
    if (top->titleView()) {
        auto view = top->titleView();
        // Only the title view's centre is set, and its size stays as it was.
        view->setCenter({CGRectGetMidX(b), CGRectGetMidY(b)});
        itemViews_.push_back(view);
    }
    // Each side gets half the width less 40 points, leaving an 80-point gap in the middle: at
    // width 320 the left half spans x 0 to 120 and the right half spans 200 to 320.
    CGRect left{b.origin, {b.size.width / 2 - 40, b.size.height}};
    CGRect right{{CGRectGetMidX(b) + 40, b.origin.y}, {b.size.width / 2 - 40, b.size.height}};
    Ref<NSArray> leftItems = top->leftBarButtonItems();
    auto back = backItem();
    // The back button appears only when the top item has no left items, an item lies below it, and
    // it does not hide the back button.
    if ((!leftItems || leftItems->count() == 0) && back && !top->hidesBackButton()) {
        // The back button: the item below's own back item, else its title, else "Back".
        Ref<NSString> title = back->backBarButtonItem() ? back->backBarButtonItem()->displayTitle() : back->title();
        auto item = UIBarButtonItem::itemWithTitle(title ? title : ns("Back"), UIBarButtonItemStylePlain, nullptr, SEL());
        // The handler reads backAction_ at tap time, so a later setBackAction still takes effect,
        // and a bar already freed does nothing.
        Weak<UINavigationBar> weak = weakSelf<UINavigationBar>();
        item->setHandler([weak](const Ref<UIBarButtonItem>&) {
            auto bar = weak.lock();
            if (bar && bar->backAction_) bar->backAction_();
        });
        leftItems = NSArray::arrayWithObject(item);
        backButtonItem_ = item;
    }
    for (auto& view : UIBarButtonItemsLayout(leftItems, left, tintColor())) itemViews_.push_back(view);
    // The right items line up from the right edge.
    auto rightItems = NSMutableArray::arrayWithObjects(
        {UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace, nullptr, SEL())});
    // Reversed behind a leading flexible space, the first right item comes last in the list, next
    // to the right edge.
    if (top->rightBarButtonItems()) {
        auto reversed = top->rightBarButtonItems()->reversedArray();
        rightItems->addObjectsFromArray(reversed);
    }
    for (auto& view : UIBarButtonItemsLayout(rightItems, right, tintColor())) itemViews_.push_back(view);
    // Views are attached only after all are built, so a title view joins the bar here too.
    for (auto& view : itemViews_) addSubview(view);
}
