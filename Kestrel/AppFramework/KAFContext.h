#pragma once
// The root object of the application framework: one shared instance per process, made by the
// application delegate when launching is about to finish and kept until the process ends. It owns the
// framework's 25 components, each made on first use by its accessor from the table of component name to
// class name, and lets the configuration decide whether a component exists ("enabled"), which other
// components must be switched on for it ("dependencies"), and which are made ahead of use (the preload
// list). Beside them it owns the framework's private notification centre, an operation queue described
// by the configuration and two background dispatch queues named after the application identifier.
//
// The accessors name their component classes without including them: a caller includes the header of
// the component it uses. A component whose class is not part of the program is simply not made.

#include <array>

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAFAppLifecycle;
class KAFConfig;
class KAFFileManager;
class KAFLog;
class KAFTimerManager;
class KAFUserDefaultsManager;

// Each component: accessor and table name, class, enumerator suffix.
#define KAF_CONTEXT_COMPONENTS(X)                                          \
    X(addressBookManager, KAFAddressBookManager, AddressBookManager)       \
    X(advertManager, KAFAdvertManager, AdvertManager)                      \
    X(analyticsManager, KAFAnalyticsManager, AnalyticsManager)             \
    X(appLifecycle, KAFAppLifecycle, AppLifecycle)                         \
    X(audioManager, KAFAudioManager, AudioManager)                         \
    X(bonjourManager, KAFBonjourManager, BonjourManager)                   \
    X(capabilitiesDetector, KAFCapabilitiesDetector, CapabilitiesDetector) \
    X(config, KAFConfig, Config)                                           \
    X(device, KAFDevice, Device)                                           \
    X(deviceLogin, KAFDeviceLogin, DeviceLogin)                            \
    X(fileManager, KAFFileManager, FileManager)                            \
    X(keyboardMonitor, KAFKeyboardMonitor, KeyboardMonitor)                \
    X(keychainManager, KAFKeychainManager, KeychainManager)                \
    X(locationManager, KAFLocationManager, LocationManager)                \
    X(log, KAFLog, Log)                                                    \
    X(model, KAFModel, Model)                                              \
    X(networkManager, KAFNetworkManager, NetworkManager)                   \
    X(otherApplicationsManager, KAFOtherApplicationsManager, OtherApplicationsManager) \
    X(passcodeLockManager, KAFPasscodeLockManager, PasscodeLockManager)    \
    X(pushNotificationsManager, KAFPushNotificationsManager, PushNotificationsManager) \
    X(sharingManager, KAFSharingManager, SharingManager)                   \
    X(timerManager, KAFTimerManager, TimerManager)                         \
    X(upgradeManager, KAFUpgradeManager, UpgradeManager)                   \
    X(userDefaultsManager, KAFUserDefaultsManager, UserDefaultsManager)    \
    X(view, KAFView, View)

#define KAF_DECLARE_COMPONENT_CLASS(accessor, Type, Suffix) class Type;
KAF_CONTEXT_COMPONENTS(KAF_DECLARE_COMPONENT_CLASS)
#undef KAF_DECLARE_COMPONENT_CLASS

enum KAFComponentIndex : size_t {
#define KAF_COMPONENT_ENUMERATOR(accessor, Type, Suffix) KAFComponent##Suffix,
    KAF_CONTEXT_COMPONENTS(KAF_COMPONENT_ENUMERATOR)
#undef KAF_COMPONENT_ENUMERATOR
        KAFComponentCount
};

// Posted on the context's centre by the device login component when its check-in has ended
// (succeeded, failed or not performed). The context and the file manager observe it.
extern const Ref<NSString> KAFDeviceLoginDidEndNotification;
// The states of the device login component, which answers its "state" by name (valueForKey). The
// last three mean that the check-in has ended.
extern const Ref<NSString> KAFDeviceLoginDidInitializeState;
extern const Ref<NSString> KAFDeviceLoginBegunState;
extern const Ref<NSString> KAFDeviceLoginSucceededState;
extern const Ref<NSString> KAFDeviceLoginFailedState;
extern const Ref<NSString> KAFDeviceLoginDidNotPerformState;
// Whether the device login's check-in has ended: its state is one of the three end states.
bool KAFDeviceLoginHasEnded(const Ref<KAFContextComponent>& deviceLogin);
// The device login whose end a component waits for before doing what follows the check-in, or nil when
// there is none to wait for: no device login, a check-in that has ended, or a device login made after
// launching had finished, which missed did-finish-launching and will never check in (a line logged for
// the waiter says so). The device login is asked for through the context's accessor, which makes it when
// it is switched on, unless makeIt is NO (then only one that exists counts).
Ref<KAFContextComponent> KAFDeviceLoginToWaitFor(const Ref<KAFContext>& context, const NSObject* waiter,
                                                 bool makeIt = true);

// Declares a subclass of the context (in place of K_CLASS): Name::sharedContext() asks through Name, so
// that the first call makes the shared context an instance of Name.
#define K_CONTEXT_CLASS(Name, Super) \
    K_CLASS(Name, Super)             \
    static const Ref<KAFContext>& sharedContext() { return KAFContext::sharedContext(classObject()); }

class KAFContext : public NSObject, public KNotificationCenterOwner {
    K_CLASS(KAFContext, NSObject)

    // The one shared context. The first call makes it, as an instance of the given class (KAFContext
    // or a subclass), and sets the shared reference before initialising it, so that code run during the
    // initialisation (a preloaded component, a log line) gets this same context. Later calls answer it
    // whatever class they name. A subclass declared with K_CONTEXT_CLASS names itself. While
    // resetSharedContext releases the old context, it answers nil and makes none.
    static const Ref<KAFContext>& sharedContext(const Class& receivingClass = classObject());
    // The shared context if one exists; nil otherwise. Never makes one.
    static const Ref<KAFContext>& existingSharedContext();
    // Forgets the shared context (tests); the next sharedContext call makes a new one.
    static void resetSharedContext();

    // Builds the context: platform objects, component table, configuration and its three flags, and the
    // preload at "init" when switched on. Raises what the configuration raises when it cannot be loaded.
    virtual void init();
    ~KAFContext() override;

    // Calls the accessors whose names the preload list switches on.
    void preloadComponents();
    // Raises KLogicException when a component named in the component's dependencies is switched off.
    void checkDependenciesForComponent(const Ref<NSString>& componentName);
    // A new component of the active class, or nil when the enabled test says NO.
    Ref<KAFContextComponent> newComponentCheckEnabledCheckDependencies(const Ref<NSString>& componentName,
                                                                       bool checkEnabled, bool checkDependencies);

#define KAF_COMPONENT_ACCESSOR(accessor, Type, Suffix)                              \
    template <class T = Type>                                                       \
    Ref<T> accessor() {                                                             \
        return std::static_pointer_cast<T>(component(KAFComponent##Suffix));        \
    }
    KAF_CONTEXT_COMPONENTS(KAF_COMPONENT_ACCESSOR)
#undef KAF_COMPONENT_ACCESSOR

    // The accessor of the component at the index: its field, made first when nil (the configuration
    // without the enabled and dependencies tests). While a component is being made, its own accessor
    // answers nil to the code that the making runs. A component that a merge left without what it needs
    // is left off, with a log line, and answers nil from then on; nothing of it is made to tell so. Where
    // the tests of its switch and of its dependencies' switches raise, the fault is the merge's when a
    // merge changed its section or one that it depends on and the same tests read from the shipped
    // configuration pass (or it ships no section); where its own initialisation raises, when a merge
    // changed those sections. Every other fault raises as ever.
    Ref<KAFContextComponent> component(KAFComponentIndex index);
    // The component if it has been made; never makes one.
    Ref<KAFContextComponent> existingComponent(KAFComponentIndex index) const { return components_[index].component; }
    // Whether the component was made once the application lifecycle had posted did-finish-launching, so
    // that it did not hear it.
    bool componentWasMadeAfterLaunching(KAFComponentIndex index) const {
        return index < KAFComponentCount && components_[index].madeAfterLaunching;
    }
    // The component whose initialisation is running (its accessor answers nil until that has ended); nil
    // otherwise. For code that the making runs and that needs the instance itself: the log reaches the
    // file manager that is making it, and lines logged while the log is being made reach the log.
    Ref<KAFContextComponent> componentBeingMade(KAFComponentIndex index) const {
        return index < KAFComponentCount ? components_[index].beingMade : nullptr;
    }
    static const Ref<NSString>& componentNameAtIndex(KAFComponentIndex index);
    // The index of a table name; KAFComponentCount for a name that is not in the table.
    static KAFComponentIndex componentIndexForName(const Ref<NSString>& componentName);

    Ref<NSOperationQueue> operationQueue();
    const Ref<DispatchQueue>& backgroundSerialDispatchQueue();
    const Ref<DispatchQueue>& backgroundConcurrentDispatchQueue();

    // Raises KInvalidArgumentException ("activeComponentClass") when the class is not the component's
    // table class or a subclass of it; a component already made keeps its class.
    void setActiveClassForComponent(const Class& cls, const Ref<NSString>& componentName);
    // Raises KInvalidArgumentException ("_componentClasses.active.%@") when the active entry names no
    // class of the component's family.
    Class activeClassForComponent(const Ref<NSString>& componentName);
    // {"base": table, "active": the table with the active classes}.
    const Ref<NSDictionary>& componentClasses() const { return componentClasses_; }

    // Observer of KAFDeviceLoginDidEndNotification: runs the preload again when both switches are on.
    void deviceLoginDidEnd(const Ref<NSNotification>& notification);

    const Ref<UIApplication>& sharedApplication() const { return sharedApplication_; }
    const Ref<NSBundle>& mainBundle() const { return mainBundle_; }
    const Ref<UIDevice>& currentDevice() const { return currentDevice_; }
    // The current locale (it follows the platform's settings).
    const Ref<NSLocale>& currentLocale() const { return currentLocale_; }

protected:
    KAFContext() = default;

private:
    struct Slot {
        Ref<KAFContextComponent> component;
        bool making = false;
        bool madeAfterLaunching = false;
        // A component that could not be made from what the server merged is not tried again.
        bool refused = false;
        Ref<KAFContextComponent> beingMade;
    };
    Ref<KAFContextComponent> configComponent();
    // Whether a merged configuration changed what making the component reads: its switch or settings
    // (switched on, emptied), or the switch or settings of a component that it depends on.
    bool isComponentChangedByMerge(KAFComponentIndex index);
    // Whether the tests of the component's switch and of its dependencies' switches raise when read from
    // the shipped configuration too. They only read: nothing is made. NO where nothing shipped the
    // component's section (the shipped configuration makes no such component).
    bool shippedTestsRaise(KAFComponentIndex index);
    // The three steps of newComponentCheckEnabledCheckDependencies, apart so that the accessor can tell
    // where a making failed. Whether the tests asked for let the component be made: NO when its switch
    // reads NO; raises KLogicException when a dependency's switch is off.
    bool isAllowedToBeMade(const Ref<NSString>& componentName, bool checkEnabled, bool checkDependencies);
    // The active class of the component; nil when its table class is not part of the program. Raises
    // KInvalidArgumentException as activeClassForComponent does.
    Class classToMake(const Ref<NSString>& componentName);
    // A new instance of the class, initialised with the context (reachable through componentBeingMade
    // meanwhile).
    Ref<KAFContextComponent> makeComponent(const Class& cls, const Ref<NSString>& componentName);
    bool launchingHasFinished() const;

    Ref<UIApplication> sharedApplication_;
    Ref<NSBundle> mainBundle_;
    Ref<UIDevice> currentDevice_;
    Ref<NSLocale> currentLocale_;
    std::array<Slot, KAFComponentCount> components_;
    Ref<NSDictionary> componentClasses_;
    Ref<NSMutableDictionary> activeClasses_;
    Ref<NSOperationQueue> operationQueue_;
    Ref<DispatchQueue> backgroundSerialDispatchQueue_;
    Ref<DispatchQueue> backgroundConcurrentDispatchQueue_;
};
