/*
 * Registers the module's classes in groups with registerClasses, and for five of them also calls
 * registerMethods, each right after the call that names its class. It ends by keeping the log's
 * files place through kLogFiles.keep(). The whole function is a fixed sequence with no branches or
 * conditions.
 */
#include "Kestrel/AppFramework/AppFramework.h"

#include "Kestrel/AppFramework/AddressBookManager/KAFAddressBookManager.h"
#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/AudioManager/KAFAudioManager.h"
#include "Kestrel/AppFramework/BonjourManager/KAFBonjourManager.h"
#include "Kestrel/AppFramework/CapabilitiesDetector/KAFCapabilitiesDetector.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Device/KAFDevice.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/FileManager/KAFFileManager.h"
#include "Kestrel/AppFramework/KAFApplicationDelegate.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Kestrel/AppFramework/KeyboardMonitor/KAFKeyboardMonitor.h"
#include "Kestrel/AppFramework/KeychainManager/KAFKeychainManager.h"
#include "Kestrel/AppFramework/LocationManager/KAFLocationManager.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/Model/KAFModel.h"
#include "Kestrel/AppFramework/PasscodeLockManager/KAFPasscodeLockManager.h"
#include "Kestrel/AppFramework/PasscodeLockManager/KAFPasscodeViewController.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsManager.h"
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsViewController.h"
#include "Kestrel/AppFramework/SharingManager/KAFSharingManager.h"
#include "Kestrel/AppFramework/TimerManager/KAFTimerManager.h"
#include "Kestrel/AppFramework/UpgradeManager/KAFUpgradeManager.h"
#include "Kestrel/AppFramework/UserDefaultsManager/KAFUserDefaultsManager.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/KAFViewBasicNavigationController.h"
#include "Kestrel/AppFramework/View/KAFViewBasicViewController.h"
#include "Kestrel/AppFramework/View/KAFViewHelper.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBasic.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBasicViewController.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBlank.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBlankViewController.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIMainBasic.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Platform/Foundation/NSObject.h"

void registerAppFrameworkClasses() {
    // A new class of this module that is looked up by name has to be listed in one of these calls.
    registerClasses<KAFContext, KAFContextComponent, KAFConfig, KAFLog,
                    KAFAppLifecycle, KAFFileManager, KAFTimerManager, KAFUserDefaultsManager, KAFApplicationDelegate>();
    registerClasses<KAFView, KAFViewUI, KAFViewHelper, KAFViewUIComponent, KAFViewUILaunchBasic, KAFViewUILaunchBlank,
                    KAFViewUIMainBasic, KAFViewBasicViewController, KAFViewBasicNavigationController,
                    KAFViewUILaunchBasicViewController, KAFViewUILaunchBlankViewController, KAFCapabilitiesDetector>();
    registerClasses<KAFModel, KAFAddressBookManager>();
    registerClasses<KAFAudioManager>();
    registerClasses<KAFKeychainManager, KAFPasscodeLockManager, KAFPasscodeViewController, KAFKeyboardMonitor>();
    registerClasses<KAFNetworkManager, KAFDevice, KAFDeviceLogin>();
    // Methods are registered after their classes: KAFNetworkManager and KAFDeviceLogin are both in
    // the call just above, and that order is kept throughout.
    KAFNetworkManager::registerMethods();
    KAFDeviceLogin::registerMethods();
    registerClasses<KAFUpgradeManager, KAFSharingManager>();
    // KAFSharingManager, registered alongside, gets no registerMethods call here.
    KAFUpgradeManager::registerMethods();
    registerClasses<KAFLocationManager>();
    registerClasses<KAFPushNotificationsManager>();
    registerClasses<KAFBonjourManager>();
    registerClasses<KAFOtherApplicationsManager, KAFOtherApplicationsViewController>();
    // Both classes of the call above register methods, the manager first.
    KAFOtherApplicationsManager::registerMethods();
    KAFOtherApplicationsViewController::registerMethods();
    // The place is kept on every call, after all classes are registered.
    kLogFiles.keep();
}
