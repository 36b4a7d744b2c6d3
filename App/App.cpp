#include "App/App.h"

#include "App/Context/AppContext.h"
#include "App/Delegate/AppDelegate_iPad.h"
#include "App/Delegate/AppDelegate_iPhone.h"
#include "Kestrel/AppFramework/AppFramework.h"
#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIKit.h"

void registerAppClasses() {
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerQuartzCoreClasses();
    registerUIKitClasses();
    registerAppFrameworkClasses();
    registerClasses<AppDelegate_Shared, AppDelegate_iPhone, AppDelegate_iPad, AppContext>();
}
