/*
 * Registers the classes and kept places of each framework the platform stands in for, once per
 * process: the frameworks' classes first, Foundation leading, then the HTTP client for URL reads,
 * then the places of modules that register no classes of their own.
 */
#include "Platform/Kit/PlatformClasses.h"

#include "Platform/AVFoundation/AVFoundationClasses.h"
#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/AdSupport/AdSupportPlaces.h"
#include "Platform/AddressBook/AddressBookClasses.h"
#include "Platform/Analytics/AnalyticsClasses.h"
#include "Platform/CoreData/CoreDataClasses.h"
#include "Platform/CoreGraphics/CoreGraphicsClasses.h"
#include "Platform/CoreLocation/CoreLocationClasses.h"
#include "Platform/Foundation/FoundationClasses.h"
#include "Platform/MessageUI/MessageUIPlaces.h"
#include "Platform/Network/NetworkClasses.h"
#include "Platform/QuartzCore/QuartzCoreClasses.h"
#include "Platform/Security/SecurityPlaces.h"
#include "Platform/UIKit/UIKitClasses.h"

void registerPlatformClasses() {
    // A function-local static is initialised once, even when first calls come from several
    // threads, so the registrations run once and later calls return at once.
    static const bool registered = [] {
        registerFoundationClasses();
        registerCoreGraphicsClasses();
        registerQuartzCoreClasses();
        registerUIKitClasses();
        registerAddressBookClasses();
        registerCoreDataClasses();
        registerCoreLocationClasses();
        registerAVFoundationClasses();
        registerAdNetworkClasses();
        // URL reads get the HTTP client, as the program's.
        registerNetworkClasses();
        // The places of the modules that register no classes here.
        registerSecurityPlaces();
        registerAdSupportPlaces();
        registerMessageUIPlaces();
        // Only the analytics places are kept here.
        registerAnalyticsPlaces();
        return true;
    }();
    (void)registered;
}
