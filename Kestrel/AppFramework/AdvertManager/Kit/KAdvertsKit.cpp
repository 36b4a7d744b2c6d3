/*
 * Registers every class the adverts and analytics kit needs: the framework kit first, then the
 * advert classes, the advert manager with its methods, the screens' base controller and the
 * analytics classes.
 */
#include "Kestrel/AppFramework/AdvertManager/Kit/KAdvertsKit.h"

#include "Kestrel/Advert/KAdverts.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/AdvertManager/KAFViewTopAndBottomAdvertsViewController.h"
#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalytics.h"
#include "Kestrel/AppFramework/Kit/KAFFrameworkKit.h"
#include "Platform/Foundation/NSObject.h"

void registerKestrelAdvertsKit() {
    // A function-local static's initialiser runs once, even under concurrent first calls, so later
    // calls only read the flag.
    static const bool registered = [] {
        registerKestrelFrameworkKit();
        registerAdvertClasses();
        registerClasses<KAFAdvertManager, KAFViewTopAndBottomAdvertsViewController>();
        KAFAdvertManager::registerMethods();
        registerAnalyticsManagerClasses();
        return true;
    }();
    (void)registered;
}
