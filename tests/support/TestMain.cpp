#include <gtest/gtest.h>

#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/AddressBook/AddressBookClasses.h"
#include "Platform/CoreData/CoreDataClasses.h"
#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/NetworkClasses.h"
#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIKit.h"
#ifdef KESTREL_FOUNDATION_KIT
#include "Kestrel/AddressBook/KAddressBook.h"
#include "Kestrel/Encryption/KEncryption.h"
#endif
#ifdef KESTREL_UI_KIT
#include "Kestrel/Animation/Animation.h"
#include "Kestrel/View/KestrelView.h"
#endif
#ifdef KESTREL_MEDIA_KIT
#include "Kestrel/Image/KMedia.h"
#endif
#ifdef KESTREL_ADVERTS_KIT
#include "Kestrel/Advert/KAdverts.h"
#endif
#ifdef KESTREL_APP_KIT
#include "App/App.h"
#endif

// Every test program shares this main but links only its own library and those below it; each library
// target defines its KESTREL_..._KIT for the code that links it, so exactly the linked modules register.
// The application's tests register as the program does, through the application's one function.
int main(int argc, char** argv) {
#ifdef KESTREL_APP_KIT
    registerAppClasses();
#else
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerQuartzCoreClasses();
    registerUIKitClasses();
    registerAddressBookClasses();
    registerCoreDataClasses();
    registerAdNetworkClasses();
#ifdef KESTREL_FOUNDATION_KIT
    registerEncryptionClasses();
    registerKestrelAddressBookClasses();
#endif
#ifdef KESTREL_UI_KIT
    registerAnimationClasses();
    registerKestrelViewClasses();
#endif
#ifdef KESTREL_MEDIA_KIT
    registerMediaClasses();
#endif
#ifdef KESTREL_ADVERTS_KIT
    registerAdvertClasses();
#endif
#endif
    // As the program does: URL reads get the HTTP client.
    registerNetworkClasses();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
