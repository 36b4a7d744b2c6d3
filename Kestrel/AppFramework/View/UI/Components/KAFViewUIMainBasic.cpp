/*
 * Builds the main interface's view controller from a configured class and supplies its show
 * animation. The setting may name a class directly or map device kinds to class names. When the
 * merged setting yields no usable controller and differs from the shipped one, the shipped setting
 * is tried once before the assertion fails. The made controller is initialised with this component
 * before it is returned, and the show animation acts on that controller's view layer.
 */
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIMainBasic.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIMainBasicViewController.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(KAFViewUIMainBasic)

namespace {
// Key paths under the view component's settings, resolved once when static objects are
// initialised.
const Ref<NSString> kViewControllerClassKeyPath =
    KAFView::settingKeyPath(KAFView::componentName(), "UI.main.viewController.class");
const Ref<NSString> kMainShowAnimationKeyPath = KAFView::settingKeyPath(KAFView::componentName(), "UI.main.showAnimation");
}  // namespace

Ref<UIViewController> KAFViewUIMainBasic::loadViewController() {
    Ref<KAFConfig> config = context()->config();
    // The program cannot go on without its main controller: a class that the server took away is the
    // shipped one.
    Id configured = config->requiredSettingForKeyPath(kViewControllerClassKeyPath);
    // Only a registered view controller class that answers the main controller's initialiser is made.
    auto make = [&](const Id& setting) -> Id {
        Id name = setting;
        // A dictionary setting is keyed by the device kind written as decimal text; with no view
        // the kind counts as 0, so {"0": "A", "1": "B"} gives "A".
        if (auto kinds = as<NSDictionary>(setting)) {
            auto view = UI()->view();
            name = kinds->objectForKey(NSString::stringWithFormat("%ld", view ? view->deviceKind() : NSInteger(0)));
        }
        auto className = as<NSString>(name);
        Class cls = className ? NSClassFromString(className) : nullptr;
        // Only alloc here; the initialiser runs later, once the object is known to answer the main
        // controller's interface.
        Id made = cls && cls->isSubclassOfClass(UIViewController::classObject()) ? cls->alloc() : nullptr;
        // An object that does not answer KAFViewUIMainBasicViewController is dropped, so the
        // shipped fallback below still gets its turn.
        return std::dynamic_pointer_cast<KAFViewUIMainBasicViewController>(made) ? made : nullptr;
    };
    Id made = make(configured);
    // A class that the server named and that cannot be the main controller gives way to the shipped one.
    if (!made && config->isChangedFromShippedAtKeyPath(kViewControllerClassKeyPath)) {
        NSLog("The merged setting at %@ names no main view controller; the shipped one is made",
              kViewControllerClassKeyPath);
        // configured is replaced so that a failing assertion names the shipped value that was last
        // tried.
        configured = config->shippedObjectForKeyPath(kViewControllerClassKeyPath);
        made = make(configured);
    }
    auto controller = std::dynamic_pointer_cast<KAFViewUIMainBasicViewController>(made);
    K_ASSERT(controller, NSString::stringWithFormat(
                             "KAF.context.components.view.UI.main.viewController.class must specify a valid class, %@ given",
                             configured)
                             ->utf8());
    // The controller receives this component through its base type, as the interface declares it.
    controller->initWithMainUIComponent(self<KAFViewUIComponent>());
    return as<UIViewController>(made);
}

Ref<KAnimation> KAFViewUIMainBasic::loadShowAnimation() {
    return configuredAnimation(kMainShowAnimationKeyPath, viewController()->view()->layer());
}
