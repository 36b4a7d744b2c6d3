/*
 * Registers the application's classes once, after the adverts kit and the analytics classes, so
 * that the interface files and configuration that name them by string can find them.
 */
#include "App/App.h"

#include "App/Context/AppContext.h"
#include "App/Delegate/AppDelegate_Shared.h"
#include "App/Delegate/AppDelegate_iPad.h"
#include "App/Delegate/AppDelegate_iPhone.h"
#include "App/View/AppViewUIMainNavigationController.h"
#include "App/View/AppViewUIResultViewController.h"
#include "App/View/AppViewUIVexloViewController.h"
#include "App/View/AppViewUIVoiceRecordViewController.h"
#include "Kestrel/AppFramework/AdvertManager/KAdvertsKit.h"
#include "Platform/Analytics/AnalyticsClasses.h"
#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(AppContext)
K_DEFINE_CLASS(AppDelegate_Shared)
K_DEFINE_CLASS(AppDelegate_iPad)
K_DEFINE_CLASS(AppDelegate_iPhone)

void registerAppClasses() {
    // A function-local static runs its initializer only once, so every registration happens on the
    // first call and later calls return at once.
    static const bool registered = [] {
        registerKestrelAdvertsKit();
        // The program links the analytics services' clients, so its providers find them.
        registerAnalyticsClasses();
        // The delegates, the context and the navigation controller, then the three screens.
        registerClasses<AppDelegate_Shared, AppDelegate_iPhone, AppDelegate_iPad, AppContext,
                        AppViewUIMainNavigationController>();
        registerClasses<AppViewUIVexloViewController, AppViewUIVoiceRecordViewController,
                        AppViewUIResultViewController>();
        return true;
    }();
    (void)registered;
}
