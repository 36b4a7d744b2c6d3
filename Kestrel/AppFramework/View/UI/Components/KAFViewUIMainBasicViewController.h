#pragma once
// What the view controller of the basic main user interface answers (the protocol of that name): it is
// made by the class's factory and then initialised with the user interface that shows it.

#include "Platform/Foundation/NSObject.h"

class KAFViewUIComponent;

class KAFViewUIMainBasicViewController {
public:
    virtual ~KAFViewUIMainBasicViewController() = default;
    virtual void initWithMainUIComponent(const Ref<KAFViewUIComponent>& component) = 0;
};
