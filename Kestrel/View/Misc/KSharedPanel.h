#pragma once
// The shared panel of a class: one per class (a subclass has its own, not its superclass's), made by the
// first call with initWithNothing and kept until the process ends.

#include "Platform/Foundation/NSObject.h"

template <class Panel>
const Ref<Panel>& KSharedPanel() {
    // Never destroyed: views must not be torn down after the platform's own objects at exit.
    static const Ref<Panel>* shared = new Ref<Panel>([] {
        auto panel = make<Panel>();
        panel->initWithNothing();
        return panel;
    }());
    return *shared;
}
