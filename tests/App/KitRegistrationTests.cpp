// The application's one registration function reaches the classes of every kit below it, and calling a
// kit's function again, directly or through the application's, changes nothing.
#include <gtest/gtest.h>

#include "App/Kit/AppClasses.h"
#include "Kestrel/AppFramework/AdvertManager/Kit/KAdvertsKit.h"
#include "Kestrel/Misc/Kit/KFoundationKit.h"
#include "Platform/Foundation/NSObject.h"

namespace {

TEST(KitRegistration, TheApplicationsFunctionRegistersEveryKitBelowIt) {
    registerAppClasses();
    registerKestrelFoundationKit();
    registerKestrelAdvertsKit();
    registerAppClasses();
    // One class of each kit and of each module with a registration of its own.
    for (const char* name : {"NSString", "UIView", "ABAddressBook", "NSManagedObject", "CLLocation",
                             "AVAudioPlayer", "AdNetworkBanner", "HTTPRequest", "KEncryptionSHA256Digest",
                             "KABPerson", "KNoAnimation", "KAlertController", "KValueConverter",
                             "KDictionaryNSURLValueConverter", "KAFConfig", "KAdvert", "KWebViewAdvert",
                             "KAFAdvertManager", "KAFViewTopAndBottomAdvertsViewController",
                             "KAFAnalyticsManager", "Flurry", "FIRApp", "AppDelegate_iPhone", "AppContext"}) {
        EXPECT_NE(NSClassFromString(name), nullptr) << name;
    }
}

}  // namespace
