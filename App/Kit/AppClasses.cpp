/*
 * Registers the kits below the application, then the analytics clients, then the application's own
 * delegates, context and screens, all once per process.
 */
#include "App/Kit/AppClasses.h"

#include "App/Context/AppContext.h"
#include "App/Delegate/AppDelegate_Shared.h"
#include "App/Delegate/AppDelegate_iPad.h"
#include "App/Delegate/AppDelegate_iPhone.h"
#include "App/View/AppViewUIMainNavigationController.h"
#include "App/View/AppViewUIResultViewController.h"
#include "App/View/AppViewUIVexloViewController.h"
#include "App/View/AppViewUIVoiceRecordViewController.h"
#include "Kestrel/AppFramework/AdvertManager/Kit/KAdvertsKit.h"
#include "Platform/Analytics/AnalyticsClasses.h"
#include "Platform/Foundation/NSObject.h"

void registerAppClasses() {
    // The static's one-time initialization makes repeated calls free, because the lambda runs only
    // on the first call.
    static const bool registered = [] {
        // The adverts kit goes first, so its classes exist before the application's are
        // registered.
        registerKestrelAdvertsKit();
        // The program links the analytics services' clients, so its providers find them.
        registerAnalyticsClasses();
        registerClasses<AppDelegate_Shared, AppDelegate_iPhone, AppDelegate_iPad, AppContext,
                        AppViewUIMainNavigationController>();
        registerClasses<AppViewUIVexloViewController, AppViewUIVoiceRecordViewController,
                        AppViewUIResultViewController>();
        return true;
    }();
    (void)registered;
}
