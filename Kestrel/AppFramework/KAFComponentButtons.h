#pragma once
// The bar button item and the segmented control button that a component puts on every screen (the upgrade
// and other-applications components): each described in the configuration at the key path, with the
// component as target of the action "barButtonItemAction", or of "segmentedControlButtonTouchUpInsideEvent"
// for touch-up-inside. nil when the context is gone or the configuration describes none.

#include "Platform/Foundation/NSObject.h"

class KAFContextComponent;
class KSegmentedControlButton;
class UIBarButtonItem;

Ref<UIBarButtonItem> KAFComponentBarButtonItem(const KAFContextComponent& component, const Ref<NSString>& keyPath);
Ref<KSegmentedControlButton> KAFComponentSegmentedControlButton(const KAFContextComponent& component,
                                                                const Ref<NSString>& keyPath);
