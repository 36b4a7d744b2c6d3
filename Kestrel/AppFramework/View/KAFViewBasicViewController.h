#pragma once
// The base of the framework's and the application's view controllers (see KAFViewBasicController).

#include "Kestrel/AppFramework/View/KAFViewBasicController.h"

class KAFViewBasicViewController : public KAFViewBasicController<KEnhancedUIViewController> {
    K_CLASS(KAFViewBasicViewController, KEnhancedUIViewController)

protected:
    KAFViewBasicViewController() = default;
};
