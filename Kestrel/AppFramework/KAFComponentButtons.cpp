/*
 * Builds a component's button from the configuration at a key path and wires the component itself
 * as its action target.
 */
#include "Kestrel/AppFramework/KAFComponentButtons.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIControl.h"

Ref<UIBarButtonItem> KAFComponentBarButtonItem(const KAFContextComponent& component, const Ref<NSString>& keyPath) {
    Ref<KAFContext> context = component.context();
    Ref<UIBarButtonItem> item = context ? context->config()->UIBarButtonItemForKeyPath(keyPath) : nullptr;
    // Target and action are set only on an item the configuration produced; nil passes through
    // untouched.
    if (item) {
        item->setTarget(component.self());
        item->setAction(SEL("barButtonItemAction"));
    }
    return item;
}

Ref<KSegmentedControlButton> KAFComponentSegmentedControlButton(const KAFContextComponent& component,
                                                                const Ref<NSString>& keyPath) {
    Ref<KAFContext> context = component.context();
    Ref<KSegmentedControlButton> button =
        context ? context->config()->KSegmentedControlButtonForKeyPath(keyPath) : nullptr;
    if (button) {
        // The target is added for touch-up-inside only, and addTarget leaves any targets already
        // on the button in place.
        button->addTarget(component.self(), SEL("segmentedControlButtonTouchUpInsideEvent"),
                          UIControlEventTouchUpInside);
    }
    return button;
}
