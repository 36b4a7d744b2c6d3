#pragma once
// Applies the configured look to the platform's standard views, one method per view class: each method
// first applies the decoration of the class its class derives from, then the settings under
// "KAF.context.components.view.helper.<class>.<setting>". The view component decorates its key window
// with it at launch; any code that makes such a control may use the others. Settings applied "when the
// key is present" are skipped when absent; the others are read directly and so must be present unless
// "KAF.context.components.config.returnNilObjects" is on, and are applied when they give a value.
//
//   UIWindow            backgroundColor (when present)
//   UIScrollView        backgroundColor, indicatorStyle
//   UITableView         backgroundColor (the background view removed first), indicatorStyle
//   UIToolbar           backgroundColor, tintColor, barTintColor, barStyle, translucent (each when present)
//   UISegmentedControl  backgroundColor, tintColor
//   UIProgressView      backgroundColor, progressViewStyle
//   UISearchBar         backgroundColor, tintColor, barTintColor (when present), barStyle
// The view controllers, navigation bars and items and bar items have nothing to apply. A nil object is
// left alone.

#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAFConfig;
class KAFView;

class KAFViewHelper : public NSObject {
    K_CLASS(KAFViewHelper, NSObject)
    static Ref<KAFViewHelper> helperWithView(const Ref<KAFView>& view);
    // Keeps the view component without owning it.
    void initWithView(const Ref<KAFView>& view);
    Ref<KAFView> view() const { return view_.lock(); }

    void decorateUIViewController(const Ref<UIViewController>& controller);
    void decorateUINavigationController(const Ref<UINavigationController>& controller);
    void decorateUITableViewController(const Ref<UIViewController>& controller);
    void decorateUIView(const Ref<UIView>& view);
    void decorateUIScrollView(const Ref<UIScrollView>& scrollView);
    void decorateUITableView(const Ref<UITableView>& tableView);
    void decorateUIWindow(const Ref<UIWindow>& window);
    void decorateUINavigationBar(const Ref<UINavigationBar>& navigationBar);
    void decorateUIToolbar(const Ref<UIToolbar>& toolbar);
    void decorateUINavigationItem(const Ref<UINavigationItem>& navigationItem);
    void decorateUIBarItem(const Ref<NSObject>& barItem);
    void decorateUIBarButtonItem(const Ref<UIBarButtonItem>& barButtonItem);
    void decorateUISegmentedControl(const Ref<UISegmentedControl>& segmentedControl);
    void decorateUIProgressView(const Ref<UIProgressView>& progressView);
    void decorateUISearchBar(const Ref<UISearchBar>& searchBar);

protected:
    KAFViewHelper() = default;

private:
    Ref<KAFConfig> config() const;

    Weak<KAFView> view_;
};
