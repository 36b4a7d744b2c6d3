#pragma once
// Items of toolbars and navigation bars: a title, an image, a system item or a custom view, and an
// action sent to a target (held without being owned) when the item is tapped. An item without a tint of
// its own takes the class's appearance's, else its bar's.

#include <functional>

#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

enum UIBarButtonItemStyle : NSInteger {
    UIBarButtonItemStylePlain = 0,
    UIBarButtonItemStyleBordered = 1,
    UIBarButtonItemStyleDone = 2,
};

enum UIBarButtonSystemItem : NSInteger {
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel,
    UIBarButtonSystemItemEdit,
    UIBarButtonSystemItemSave,
    UIBarButtonSystemItemAdd,
    UIBarButtonSystemItemFlexibleSpace,
    UIBarButtonSystemItemFixedSpace,
    UIBarButtonSystemItemCompose,
    UIBarButtonSystemItemReply,
    UIBarButtonSystemItemAction,
    UIBarButtonSystemItemOrganize,
    UIBarButtonSystemItemBookmarks,
    UIBarButtonSystemItemSearch,
    UIBarButtonSystemItemRefresh,
    UIBarButtonSystemItemStop,
    UIBarButtonSystemItemCamera,
    UIBarButtonSystemItemTrash,
    UIBarButtonSystemItemPlay,
    UIBarButtonSystemItemPause,
    UIBarButtonSystemItemRewind,
    UIBarButtonSystemItemFastForward,
    UIBarButtonSystemItemUndo,
    UIBarButtonSystemItemRedo,
    UIBarButtonSystemItemPageCurl,
};

class UIBarButtonItem : public NSObject {
    K_CLASS(UIBarButtonItem, NSObject)
    using Handler = std::function<void(const Ref<UIBarButtonItem>& item)>;

    static Ref<UIBarButtonItem> itemWithTitle(const Ref<NSString>& title, UIBarButtonItemStyle style, const Id& target,
                                              const SEL& action);
    static Ref<UIBarButtonItem> itemWithImage(const Ref<UIImage>& image, UIBarButtonItemStyle style, const Id& target,
                                              const SEL& action);
    static Ref<UIBarButtonItem> itemWithBarButtonSystemItem(UIBarButtonSystemItem item, const Id& target,
                                                            const SEL& action);
    static Ref<UIBarButtonItem> itemWithCustomView(const Ref<UIView>& view);
    // The settings of every item that has none of its own.
    struct Appearance {
        Ref<UIColor> tintColor;
    };
    static Appearance& appearance();

    const Ref<NSString>& title() const { return title_; }
    void setTitle(const Ref<NSString>& title) { title_ = title; }
    const Ref<UIImage>& image() const { return image_; }
    void setImage(const Ref<UIImage>& image) { image_ = image; }
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style) { style_ = style; }
    // -1 for items that are not system items.
    NSInteger systemItem() const { return systemItem_; }
    CGFloat width() const { return width_; }
    void setWidth(CGFloat width) { width_ = width; }
    Id target() const { return target_.lock(); }
    void setTarget(const Id& target) { target_ = target; }
    const SEL& action() const { return action_; }
    void setAction(const SEL& action) { action_ = action; }
    // An action as a block, called in place of target and selector.
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    NSInteger tag() const { return tag_; }
    void setTag(NSInteger tag) { tag_ = tag; }
    UIEdgeInsets imageInsets() const { return imageInsets_; }
    void setImageInsets(UIEdgeInsets insets) { imageInsets_ = insets; }
    const Ref<UIView>& customView() const { return customView_; }
    void setCustomView(const Ref<UIView>& view) { customView_ = view; }
    // Its own, else the appearance's.
    Ref<UIColor> tintColor() const { return tintColor_ ? tintColor_ : appearance().tintColor; }
    void setTintColor(const Ref<UIColor>& color) { tintColor_ = color; }

    // What a tap does: the handler, or the action sent to the target; nothing when disabled.
    void performAction();
    // The text shown for the item: its title, or the system item's.
    Ref<NSString> displayTitle() const;
    // Spaces take no tap.
    bool isSpace() const {
        return systemItem_ == UIBarButtonSystemItemFlexibleSpace || systemItem_ == UIBarButtonSystemItemFixedSpace;
    }

protected:
    UIBarButtonItem() = default;

private:
    Ref<NSString> title_;
    Ref<UIImage> image_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
    NSInteger systemItem_ = -1;
    CGFloat width_ = 0;
    Weak<NSObject> target_;
    SEL action_;
    Handler handler_;
    bool enabled_ = true;
    NSInteger tag_ = 0;
    UIEdgeInsets imageInsets_;
    Ref<UIView> customView_;
    Ref<UIColor> tintColor_;
};

// Lays bar button items out in a row (flexible spaces share what is left) as views: custom views as
// they are, other items as buttons that perform the item's action. Used by toolbars and navigation bars.
std::vector<Ref<UIView>> UIBarButtonItemsLayout(const Ref<NSArray>& items, CGRect area, const Ref<UIColor>& tint);
