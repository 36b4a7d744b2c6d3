#include "Kestrel/AppFramework/AppFramework.h"

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/FileManager/KAFFileManager.h"
#include "Kestrel/AppFramework/KAFApplicationDelegate.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/TimerManager/KAFTimerManager.h"
#include "Kestrel/AppFramework/UserDefaultsManager/KAFUserDefaultsManager.h"
#include "Platform/Foundation/NSObject.h"

void registerAppFrameworkClasses() {
    registerClasses<KAFContext, KAFContextComponent, KAFConfig, KAFLog,
                    KAFAppLifecycle, KAFFileManager, KAFTimerManager, KAFUserDefaultsManager, KAFApplicationDelegate>();
}
