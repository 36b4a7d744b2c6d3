#include "App/App.h"

#include "App/Context/AppContext.h"
#include "App/Delegate/AppDelegate_iPad.h"
#include "App/Delegate/AppDelegate_iPhone.h"
#include "App/View/AppViewUIMainNavigationController.h"
#include "Kestrel/Animation/Animation.h"
#include "Kestrel/AppFramework/AppFramework.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Encryption/KEncryption.h"
#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIKit.h"
#include "App/Delegate/AppDelegate_Shared.h"

K_DEFINE_CLASS(AppContext)
K_DEFINE_CLASS(AppDelegate_Shared)
K_DEFINE_CLASS(AppDelegate_iPad)
K_DEFINE_CLASS(AppDelegate_iPhone)

void registerAppClasses() {
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerQuartzCoreClasses();
    registerUIKitClasses();
    registerEncryptionClasses();
    registerAnimationClasses();
    registerDictionaryValueConverterClasses();
    registerAppFrameworkClasses();
    registerClasses<AppDelegate_Shared, AppDelegate_iPhone, AppDelegate_iPad, AppContext,
                    AppViewUIMainNavigationController>();
}
