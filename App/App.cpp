#include "App/App.h"

#include "App/Context/AppContext.h"
#include "App/Delegate/AppDelegate_Shared.h"
#include "App/Delegate/AppDelegate_iPad.h"
#include "App/Delegate/AppDelegate_iPhone.h"
#include "App/View/AppViewUIMainNavigationController.h"
#include "App/View/AppViewUIResultViewController.h"
#include "App/View/AppViewUIVexloViewController.h"
#include "App/View/AppViewUIVoiceRecordViewController.h"
#include "Kestrel/AddressBook/KAddressBook.h"
#include "Kestrel/Advert/KAdverts.h"
#include "Kestrel/Animation/AnimationClasses.h"
#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalytics.h"
#include "Kestrel/AppFramework/AppFramework.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Encryption/KEncryption.h"
#include "Kestrel/View/KestrelView.h"
#include "Platform/AddressBook/AddressBookClasses.h"
#include "Platform/Analytics/AnalyticsClasses.h"
#include "Platform/CoreData/CoreDataClasses.h"
#include "Platform/CoreGraphics/CoreGraphicsClasses.h"
#include "Platform/Foundation/FoundationClasses.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/QuartzCoreClasses.h"
#include "Platform/UIKit/UIKitClasses.h"

K_DEFINE_CLASS(AppContext)
K_DEFINE_CLASS(AppDelegate_Shared)
K_DEFINE_CLASS(AppDelegate_iPad)
K_DEFINE_CLASS(AppDelegate_iPhone)

void registerAppClasses() {
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerQuartzCoreClasses();
    registerUIKitClasses();
    registerAddressBookClasses();
    registerCoreDataClasses();
    registerEncryptionClasses();
    registerKestrelAddressBookClasses();
    registerAnimationClasses();
    registerKestrelViewClasses();
    registerDictionaryValueConverterClasses();
    registerAppFrameworkClasses();
    registerAnalyticsClasses();
    registerAnalyticsManagerClasses();
    registerAdvertClasses();
    registerClasses<AppDelegate_Shared, AppDelegate_iPhone, AppDelegate_iPad, AppContext,
                    AppViewUIMainNavigationController>();
    registerClasses<AppViewUIVexloViewController, AppViewUIVoiceRecordViewController, AppViewUIResultViewController>();
}
