// The screen on top for a script: through presented controllers, navigation stacks and tab bars.

#include "Platform/Headless/UIScript.h"

#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

Ref<UIViewController> UIScriptTopViewController(const Ref<UIWindow>& window) {
    Ref<UIViewController> top = window ? window->rootViewController() : nullptr;
    while (top) {
        Ref<UIViewController> next;
        const Ref<UIViewController>& presented = top->presentedViewController();
        // A presented controller comes before a navigation or tab child; one being dismissed is
        // passed over, so the screen under it counts.
        if (presented && !presented->isBeingDismissed()) {
            next = presented;
        } else if (auto navigation = as<UINavigationController>(top)) {
            next = navigation->topViewController();
        } else if (auto tabs = as<UITabBarController>(top)) {
            next = tabs->selectedViewController();
        }
        // The walk stops where nothing lies deeper, e.g. a navigation controller with an empty
        // stack is answered itself.
        if (!next) break;
        top = next;
    }
    return top;
}

