/*
 * Registers the advert module's classes with the runtime and its concrete kinds with the advert
 * factory. The network kinds are registered afterwards by their own function.
 */
#include "Kestrel/Advert/KAdverts.h"

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Advert/KAdvertSettings.h"
#include "Kestrel/Advert/KActionSheetModalAdvert.h"
#include "Kestrel/Advert/KAlertControllerModalAdvert.h"
#include "Kestrel/Advert/KAlertViewModalAdvert.h"
#include "Kestrel/Advert/KIAdViewAdvertView.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Advert/KModalAdvertSettings.h"
#include "Kestrel/Advert/KMultipleAdvertViewAdvert.h"
#include "Kestrel/Advert/KNetworkAdverts.h"
#include "Kestrel/Advert/KViewAdvert.h"
#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Kestrel/Advert/KWebViewAdvert.h"
#include "Kestrel/Advert/KWebViewModalAdvert.h"
#include "Kestrel/Advert/KWebViewViewControllerModalAdvert.h"
#include "Platform/Foundation/NSObject.h"

void registerAdvertClasses() {
    // The settings classes, the abstract bases and the iAd host view are registered only as
    // classes. The concrete kinds below go through KAdvert::registerAdvertKind instead.
    registerClasses<KAdvertSettings, KViewAdvertSettings, KModalAdvertSettings, KAdvert, KViewAdvert,
                    KModalAdvert, KIAdViewAdvertView>();
    KAdvert::registerAdvertKind<KWebViewAdvert>();
    KAdvert::registerAdvertKind<KWebViewModalAdvert>();
    KAdvert::registerAdvertKind<KWebViewViewControllerModalAdvert>();
    KAdvert::registerAdvertKind<KAlertControllerModalAdvert>();
    KAdvert::registerAdvertKind<KActionSheetModalAdvert>();
    KAdvert::registerAdvertKind<KAlertViewModalAdvert>();
    KAdvert::registerAdvertKind<KMultipleAdvertViewAdvert>();
    // The network kinds come after the local kinds.
    registerNetworkAdvertKinds();
}
