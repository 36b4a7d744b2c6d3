/*
 * Holds the values a navigation bar reads when it lays out. Each setter that changes what the bar
 * draws calls changed, so the bar set through setNavigationBar rebuilds. The link to that bar is
 * weak, so an item never keeps its bar alive.
 */
#pragma once
// What a view controller shows in a navigation bar: a title or title view, the bar button items on
// either side and the back button.

#include "Platform/UIKit/UIBarButtonItem.h"

class UINavigationBar;

class UINavigationItem : public NSObject {
    K_CLASS(UINavigationItem, NSObject)
    static Ref<UINavigationItem> itemWithTitle(const Ref<NSString>& title);

    const Ref<NSString>& title() const { return title_; }
    void setTitle(const Ref<NSString>& title) {
        title_ = title;
        changed();
    }
    const Ref<UIView>& titleView() const { return titleView_; }
    void setTitleView(const Ref<UIView>& view) {
        titleView_ = view;
        changed();
    }
    const Ref<NSString>& prompt() const { return prompt_; }
    // Changing the prompt does not notify the bar.
    void setPrompt(const Ref<NSString>& prompt) { prompt_ = prompt; }
    const Ref<UIBarButtonItem>& backBarButtonItem() const { return backBarButtonItem_; }
    void setBackBarButtonItem(const Ref<UIBarButtonItem>& item) {
        backBarButtonItem_ = item;
        changed();
    }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    Ref<UIBarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(const Ref<UIBarButtonItem>& item, bool animated = false);
    Ref<UIBarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(const Ref<UIBarButtonItem>& item, bool animated = false);
    // Returns the array as stored, which may be null when that side has no items.
    const Ref<NSArray>& leftBarButtonItems() const { return leftItems_; }
    void setLeftBarButtonItems(const Ref<NSArray>& items, bool animated = false);
    const Ref<NSArray>& rightBarButtonItems() const { return rightItems_; }
    void setRightBarButtonItems(const Ref<NSArray>& items, bool animated = false);

    // The bar that shows the item, told of every change.
    void setNavigationBar(const Weak<UINavigationBar>& bar) { bar_ = bar; }

protected:
    // Items are made through itemWithTitle rather than directly.
    UINavigationItem() = default;

private:
    void changed();
    // Set by the bar when it pushes this item or takes it in setItems.
    Weak<UINavigationBar> bar_;
    Ref<NSString> title_;
    Ref<UIView> titleView_;
    Ref<NSString> prompt_;
    Ref<UIBarButtonItem> backBarButtonItem_;
    bool hidesBackButton_ = false;
    // Both the single and the multiple setters store into these arrays, so leftBarButtonItem is
    // the first entry of leftItems_.
    Ref<NSArray> leftItems_;
    Ref<NSArray> rightItems_;
};
