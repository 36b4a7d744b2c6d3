/*
 * Gives the screen's bounds and application frame as rectCorrectedForStatusBarOrientation turns
 * them for the shared application's status bar. A nil screen gives CGRectZero without asking the
 * application.
 */
#include "Kestrel/Categories/UIScreen+KUIScreenEnhancements.h"

#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIApplication.h"

CGRect boundsCorrectedForOrientation(const Ref<UIScreen>& screen) {
    return screen ? rectCorrectedForStatusBarOrientation(UIApplication::sharedApplication(), screen->bounds())
                  : CGRectZero;
}

CGRect applicationFrameCorrectedForOrientation(const Ref<UIScreen>& screen) {
    return screen ? rectCorrectedForStatusBarOrientation(UIApplication::sharedApplication(), screen->applicationFrame())
                  : CGRectZero;
}
