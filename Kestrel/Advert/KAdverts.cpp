#include "Kestrel/Advert/KAdverts.h"

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Advert/KAdvertSettings.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Advert/KModalAdvertSettings.h"
#include "Kestrel/Advert/KMultipleAdvertViewAdvert.h"
#include "Kestrel/Advert/KNetworkAdverts.h"
#include "Kestrel/Advert/KViewAdvert.h"
#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/AdvertManager/KAFViewTopAndBottomAdvertsViewController.h"
#include "Platform/Foundation/NSObject.h"

void registerAdvertClasses() {
    registerClasses<KAdvertSettings, KViewAdvertSettings, KModalAdvertSettings, KAdvert, KViewAdvert,
                    KModalAdvert>();
    registerClasses<KAFAdvertManager, KAFViewTopAndBottomAdvertsViewController>();
    KAFAdvertManager::registerMethods();
    KAdvert::registerAdvertKind<KMultipleAdvertViewAdvert>();
    registerNetworkAdvertKinds();
}
