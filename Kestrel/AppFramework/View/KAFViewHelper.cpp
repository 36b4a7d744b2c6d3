/*
 * Looks up per-class appearance settings in the configuration of the view component's context and
 * sets them on standard UIKit objects. Each view method reaches the configuration through the
 * weakly held view component. It returns at once when the object or the configuration is nil.
 * Otherwise it runs the decoration of its base class first and then applies its own settings, so a
 * setting for the subclass, read later, overrides the inherited one. The controller, navigation
 * and bar item methods, and decorateUIView itself, change nothing.
 */
#include "Kestrel/AppFramework/View/KAFViewHelper.h"

#include <optional>
#include <string>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIProgressView.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UISearchBar.h"
#include "Platform/UIKit/UISegmentedControl.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KAFViewHelper)

namespace {
// Builds the setting path relative to the view component. For example, ("UIToolbar", "tintColor")
// gives "helper.UIToolbar.tintColor", which settingKeyPath places under the component's name.
Ref<NSString> keyPath(const char* viewClass, const char* setting) {
    return KAFView::settingKeyPath(KAFView::componentName(), std::string("helper.") + viewClass + "." + setting);
}

// The integer of a setting read directly (a missing one raises unless nil objects are allowed); none
// when it gives no value, or a merge took it away.
std::optional<int> integerSetting(const Ref<KAFConfig>& configuration, const Ref<NSString>& key) {
    // Asking for the raw setting first means a setting without a value yields no style at all,
    // rather than being handed to intForKeyPath.
    if (!configuration->settingForKeyPath(key)) return std::nullopt;
    return configuration->intForKeyPath(key);
}
}  // namespace

// Makes and initialises a helper. The view component is only weakly held, so the caller must keep
// it alive; otherwise every decoration finds no configuration and does nothing.
Ref<KAFViewHelper> KAFViewHelper::helperWithView(const Ref<KAFView>& view) {
    auto helper = make<KAFViewHelper>();
    helper->initWithView(view);
    return helper;
}

void KAFViewHelper::initWithView(const Ref<KAFView>& view) { view_ = view; }

// Walks from view to context to configuration and yields nil at the first missing link, which
// makes each decoration return without touching its object.
Ref<KAFConfig> KAFViewHelper::config() const {
    auto v = view();
    auto context = v ? v->context() : nullptr;
    return context ? context->config() : nullptr;
}

// The controller, navigation and bar item decorations apply nothing.
void KAFViewHelper::decorateUIViewController(const Ref<UIViewController>&) {}
void KAFViewHelper::decorateUINavigationController(const Ref<UINavigationController>&) {}
void KAFViewHelper::decorateUITableViewController(const Ref<UIViewController>&) {}
// Called first by each view decoration below as the base-class step; it applies nothing itself.
void KAFViewHelper::decorateUIView(const Ref<UIView>&) {}
void KAFViewHelper::decorateUINavigationBar(const Ref<UINavigationBar>&) {}
void KAFViewHelper::decorateUINavigationItem(const Ref<UINavigationItem>&) {}
void KAFViewHelper::decorateUIBarItem(const Ref<NSObject>&) {}
void KAFViewHelper::decorateUIBarButtonItem(const Ref<UIBarButtonItem>&) {}

// Colours and integer styles here are read directly: a nil colour or an integer setting without a
// value leaves the scroll view's current value.
void KAFViewHelper::decorateUIScrollView(const Ref<UIScrollView>& scrollView) {
    Ref<KAFConfig> configuration = config();
    if (!scrollView || !configuration) return;
    decorateUIView(scrollView);
    if (auto color = configuration->UIColorForKeyPath(keyPath("UIScrollView", "backgroundColor"))) {
        scrollView->setBackgroundColor(color);
    }
    // The integer is cast to the UIKit enum as it stands, so the configuration must hold one of
    // UIScrollViewIndicatorStyle's values.
    if (auto style = integerSetting(configuration, keyPath("UIScrollView", "indicatorStyle"))) {
        scrollView->setIndicatorStyle(static_cast<UIScrollViewIndicatorStyle>(*style));
    }
}

void KAFViewHelper::decorateUITableView(const Ref<UITableView>& tableView) {
    Ref<KAFConfig> configuration = config();
    if (!tableView || !configuration) return;
    // The scroll view step runs first. With UIScrollView.backgroundColor red and
    // UITableView.backgroundColor blue, the table ends blue. With only the scroll view colour set,
    // the table becomes red but keeps its background view.
    decorateUIScrollView(tableView);
    if (auto color = configuration->UIColorForKeyPath(keyPath("UITableView", "backgroundColor"))) {
        // A table's background view is drawn over its background colour, so it is removed for the
        // configured colour to show.
        tableView->setBackgroundView(nullptr);
        tableView->setBackgroundColor(color);
    }
    if (auto style = integerSetting(configuration, keyPath("UITableView", "indicatorStyle"))) {
        tableView->setIndicatorStyle(static_cast<UIScrollViewIndicatorStyle>(*style));
    }
}

void KAFViewHelper::decorateUIWindow(const Ref<UIWindow>& window) {
    Ref<KAFConfig> configuration = config();
    if (!window || !configuration) return;
    decorateUIView(window);
    Ref<NSString> color = keyPath("UIWindow", "backgroundColor");
    // Applied only when the key exists, so a window without the setting keeps its colour.
    if (configuration->hasObjectForKeyPath(color)) window->setBackgroundColor(configuration->UIColorForKeyPath(color));
}

// Each toolbar setting is first checked for presence and only then read, so any subset of the five
// may be configured. Each key exists only inside its if statement.
void KAFViewHelper::decorateUIToolbar(const Ref<UIToolbar>& toolbar) {
    Ref<KAFConfig> configuration = config();
    if (!toolbar || !configuration) return;
    decorateUIView(toolbar);
    if (Ref<NSString> key = keyPath("UIToolbar", "backgroundColor"); configuration->hasObjectForKeyPath(key)) {
        toolbar->setBackgroundColor(configuration->UIColorForKeyPath(key));
    }
    if (Ref<NSString> key = keyPath("UIToolbar", "tintColor"); configuration->hasObjectForKeyPath(key)) {
        toolbar->setTintColor(configuration->UIColorForKeyPath(key));
    }
    if (Ref<NSString> key = keyPath("UIToolbar", "barTintColor"); configuration->hasObjectForKeyPath(key)) {
        toolbar->setBarTintColor(configuration->UIColorForKeyPath(key));
    }
    if (Ref<NSString> key = keyPath("UIToolbar", "barStyle"); configuration->hasObjectForKeyPath(key)) {
        // barStyle is stored as an integer and cast to UIBarStyle, so it must hold one of that
        // enum's values.
        toolbar->setBarStyle(static_cast<UIBarStyle>(configuration->intForKeyPath(key)));
    }
    if (Ref<NSString> key = keyPath("UIToolbar", "translucent"); configuration->hasObjectForKeyPath(key)) {
        toolbar->setTranslucent(configuration->BOOLForKeyPath(key));
    }
}

// Both colours are read directly and applied only when a colour comes back.
void KAFViewHelper::decorateUISegmentedControl(const Ref<UISegmentedControl>& segmentedControl) {
    Ref<KAFConfig> configuration = config();
    if (!segmentedControl || !configuration) return;
    decorateUIView(segmentedControl);
    if (auto color = configuration->UIColorForKeyPath(keyPath("UISegmentedControl", "backgroundColor"))) {
        segmentedControl->setBackgroundColor(color);
    }
    if (auto color = configuration->UIColorForKeyPath(keyPath("UISegmentedControl", "tintColor"))) {
        segmentedControl->setTintColor(color);
    }
}

void KAFViewHelper::decorateUIProgressView(const Ref<UIProgressView>& progressView) {
    Ref<KAFConfig> configuration = config();
    if (!progressView || !configuration) return;
    decorateUIView(progressView);
    if (auto color = configuration->UIColorForKeyPath(keyPath("UIProgressView", "backgroundColor"))) {
        progressView->setBackgroundColor(color);
    }
    // progressViewStyle follows the same rule as the indicator styles: it is applied only when the
    // setting has a value, and is cast as it stands.
    if (auto style = integerSetting(configuration, keyPath("UIProgressView", "progressViewStyle"))) {
        progressView->setProgressViewStyle(static_cast<UIProgressViewStyle>(*style));
    }
}

// The search bar mixes both rules: barTintColor is checked for presence, while the other settings
// are read directly.
void KAFViewHelper::decorateUISearchBar(const Ref<UISearchBar>& searchBar) {
    Ref<KAFConfig> configuration = config();
    if (!searchBar || !configuration) return;
    decorateUIView(searchBar);
    if (auto color = configuration->UIColorForKeyPath(keyPath("UISearchBar", "backgroundColor"))) {
        searchBar->setBackgroundColor(color);
    }
    if (auto color = configuration->UIColorForKeyPath(keyPath("UISearchBar", "tintColor"))) searchBar->setTintColor(color);
    if (Ref<NSString> key = keyPath("UISearchBar", "barTintColor"); configuration->hasObjectForKeyPath(key)) {
        searchBar->setBarTintColor(configuration->UIColorForKeyPath(key));
    }
    if (auto style = integerSetting(configuration, keyPath("UISearchBar", "barStyle"))) {
        searchBar->setBarStyle(static_cast<UIBarStyle>(*style));
    }
}
