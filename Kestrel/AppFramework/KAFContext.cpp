// The context: the shared instance, the component table, the making of each component of its active class
// after its switches and dependencies, and the device login's states that the context and others read,
// with the rule of which device login to wait for.
#include "Kestrel/AppFramework/KAFContextPrivate.h"

#include <array>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/AppFramework/AppFramework.h"
#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"

using kaf_context::kPreloadEnabledKeyPath;
using kaf_context::kPreloadOnDeviceLoginDidEndKeyPath;

const Ref<NSString> KAFDeviceLoginDidEndNotification = ns("KAFDeviceLoginDidEndNotification");
const Ref<NSString> KAFDeviceLoginDidInitializeState = ns("KAFDeviceLoginDidInitializeState");
const Ref<NSString> KAFDeviceLoginBegunState = ns("KAFDeviceLoginBegunState");
const Ref<NSString> KAFDeviceLoginSucceededState = ns("KAFDeviceLoginSucceededState");
const Ref<NSString> KAFDeviceLoginFailedState = ns("KAFDeviceLoginFailedState");
const Ref<NSString> KAFDeviceLoginDidNotPerformState = ns("KAFDeviceLoginDidNotPerformState");

bool KAFDeviceLoginHasEnded(const Ref<KAFContextComponent>& deviceLogin) {
    auto state = deviceLogin ? as<NSString>(deviceLogin->valueForKey(ns("state"))) : nullptr;
    if (!state) return false;
    for (const Ref<NSString>& ended : {KAFDeviceLoginSucceededState, KAFDeviceLoginFailedState, KAFDeviceLoginDidNotPerformState}) {
        if (state->isEqualToString(ended)) return true;
    }
    return false;
}

Ref<KAFContextComponent> KAFDeviceLoginToWaitFor(const Ref<KAFContext>& context, const NSObject* waiter,
                                                 bool makeIt) {
    if (!context) return nullptr;
    Ref<KAFContextComponent> deviceLogin = makeIt ? context->component(KAFComponentDeviceLogin)
                                                  : context->existingComponent(KAFComponentDeviceLogin);
    if (!deviceLogin || KAFDeviceLoginHasEnded(deviceLogin)) return nullptr;
    if (context->componentWasMadeAfterLaunching(KAFComponentDeviceLogin)) {
        KAFLogMessage(waiter,
                      ns("The device login was made after launching had finished and will not check in: not "
                         "waiting for it"),
                      nsarray({"launch"}), ns(4));
        return nullptr;
    }
    return deviceLogin;
}

K_DEFINE_CLASS(KAFContext)

namespace {

struct TableEntry {
    Ref<NSString> name;
    Ref<NSString> className;
    Ref<NSString> enabledKeyPath;
    Ref<NSString> dependenciesKeyPath;
    // "KAF.context.components.<name>": all of the component's settings.
    Ref<NSString> sectionKeyPath;
};

// The fixed table, with the key paths of each component's switches made once.
const std::array<TableEntry, KAFComponentCount>& table() {
    static const std::array<TableEntry, KAFComponentCount>* entries = [] {
        auto* result = new std::array<TableEntry, KAFComponentCount>{{
#define KAF_TABLE_ENTRY(accessor, Type, Suffix) {ns(#accessor), ns(#Type), nullptr, nullptr, nullptr},
            KAF_CONTEXT_COMPONENTS(KAF_TABLE_ENTRY)
#undef KAF_TABLE_ENTRY
        }};
        for (TableEntry& entry : *result) {
            entry.enabledKeyPath = KAFContextComponent::settingKeyPath(entry.name, "enabled");
            entry.dependenciesKeyPath = KAFContextComponent::settingKeyPath(entry.name, "dependencies");
            std::string section = KAFContextComponent::settingKeyPath(entry.name, "")->utf8();
            section.pop_back();  // the separator before the empty key
            entry.sectionKeyPath = NSString::fromUTF8(std::move(section));
        }
        return result;
    }();
    return *entries;
}

const Ref<NSString> kUseDefaultsReferencesKeyPath =
    KAFConfig::settingKeyPath(KAFConfig::componentName(), "useDefaultsReferences");
const Ref<NSString> kUseInternalReferencesKeyPath =
    KAFConfig::settingKeyPath(KAFConfig::componentName(), "useInternalReferences");
const Ref<NSString> kReturnNilObjectsKeyPath =
    KAFConfig::settingKeyPath(KAFConfig::componentName(), "returnNilObjects");
const Ref<NSString> kPreloadOnInitKeyPath = ns("KAF.context.preloadComponents.occasions.init");

Ref<KAFContext>& sharedStorage() {
    static Ref<KAFContext>* shared = new Ref<KAFContext>();  // never released: the process's context
    return *shared;
}

// Set while resetSharedContext releases the old context.
bool releasingSharedContext = false;

// The sections of the configuration that making the component reads: its own, and those of the components
// that the shipped configuration says it depends on.
std::vector<Ref<NSString>> sectionsReadByMaking(KAFConfig& configuration, KAFComponentIndex index) {
    std::vector<Ref<NSString>> sections{table()[index].sectionKeyPath};
    auto dependencies = as<NSArray>(configuration.shippedObjectForKeyPath(table()[index].dependenciesKeyPath));
    if (!dependencies) return sections;
    for (const Id& dependency : *dependencies) {
        KAFComponentIndex dependencyIndex = KAFContext::componentIndexForName(as<NSString>(dependency));
        if (dependencyIndex < KAFComponentCount) sections.push_back(table()[dependencyIndex].sectionKeyPath);
    }
    return sections;
}

}  // namespace

const Ref<NSString> kaf_context::kPreloadEnabledKeyPath = ns("KAF.context.preloadComponents.enabled");
const Ref<NSString> kaf_context::kPreloadOnDeviceLoginDidEndKeyPath =
    ns("KAF.context.preloadComponents.occasions.deviceLoginDidEnd");

const Ref<KAFContext>& KAFContext::sharedContext(const Class& receivingClass) {
    Ref<KAFContext>& shared = sharedStorage();
    if (shared || releasingSharedContext) return shared;
    auto context = receivingClass ? as<KAFContext>(receivingClass->alloc()) : nullptr;
    K_ASSERT(context, "The shared context's class must be KAFContext or a subclass of it");
    shared = context;
    try {
        context->init();
    } catch (...) {
        // A context that could not start is not kept: the next call starts again.
        if (sharedStorage() == context) sharedStorage() = nullptr;
        throw;
    }
    return sharedStorage();
}

const Ref<KAFContext>& KAFContext::existingSharedContext() { return sharedStorage(); }

void KAFContext::resetSharedContext() {
    Ref<KAFContext> old = std::move(sharedStorage());
    sharedStorage() = nullptr;
    // What its objects do as they go (a controller leaving the window logs the call) finds no context
    // rather than making a new one.
    bool wasReleasing = std::exchange(releasingSharedContext, true);
    old.reset();
    releasingSharedContext = wasReleasing;
}

const Ref<NSString>& KAFContext::componentNameAtIndex(KAFComponentIndex index) { return table()[index].name; }

KAFComponentIndex KAFContext::componentIndexForName(const Ref<NSString>& componentName) {
    if (!componentName) return KAFComponentCount;
    for (size_t i = 0; i < KAFComponentCount; ++i) {
        if (table()[i].name->isEqualToString(componentName)) return static_cast<KAFComponentIndex>(i);
    }
    return KAFComponentCount;
}

void KAFContext::init() {
    registerAppFrameworkClasses();

    // 1. The platform objects.
    sharedApplication_ = UIApplication::sharedApplication();
    mainBundle_ = NSBundle::mainBundle();
    currentDevice_ = UIDevice::currentDevice();
    currentLocale_ = NSLocale::currentLocale();

    // 2. The component table, and the active classes as a mutable copy of it.
    auto base = NSMutableDictionary::dictionaryWithCapacity(KAFComponentCount);
    for (const TableEntry& entry : table()) base->setObjectForKey(entry.className, entry.name);
    Ref<NSDictionary> baseTable = NSDictionary::dictionaryWithDictionary(base);
    activeClasses_ = NSMutableDictionary::dictionaryWithDictionary(baseTable);
    componentClasses_ = nsdict({{"base", baseTable}, {"active", activeClasses_}});

    // 3. The configuration, loaded by its first read, and its three flags.
    Ref<KAFConfig> configuration = config();

    // 4.-6. The preload.
    if (!configuration->BOOLForKeyPath(kPreloadEnabledKeyPath)) return;
    if (configuration->BOOLForKeyPath(kPreloadOnInitKeyPath)) preloadComponents();
    if (configuration->BOOLForKeyPath(kPreloadOnDeviceLoginDidEndKeyPath)) {
        notificationCenter()->addObserver(self<KAFContext>(), &KAFContext::deviceLoginDidEnd,
                                          KAFDeviceLoginDidEndNotification, nullptr);
    }
}

KAFContext::~KAFContext() = default;

Ref<KAFContextComponent> KAFContext::configComponent() {
    Slot& slot = components_[KAFComponentConfig];
    if (slot.component || slot.making) return slot.component;
    slot.making = true;
    try {
        slot.component = newComponentCheckEnabledCheckDependencies(table()[KAFComponentConfig].name, false, false);
    } catch (...) {
        slot.making = false;
        throw;
    }
    slot.making = false;
    // The flags are read once, in this order, each with the earlier ones in force, while returnNilObjects
    // is still off: all three keys must be present.
    auto configuration = std::static_pointer_cast<KAFConfig>(slot.component);
    configuration->setUseDefaultsReferences(configuration->BOOLForKeyPath(kUseDefaultsReferencesKeyPath));
    configuration->setUseInternalReferences(configuration->BOOLForKeyPath(kUseInternalReferencesKeyPath));
    configuration->setReturnNilObjects(configuration->BOOLForKeyPath(kReturnNilObjectsKeyPath));
    return slot.component;
}

Ref<KAFContextComponent> KAFContext::component(KAFComponentIndex index) {
    if (index >= KAFComponentCount) return nullptr;
    if (index == KAFComponentConfig) return configComponent();
    Slot& slot = components_[index];
    if (slot.component || slot.making || slot.refused) return slot.component;
    const Ref<NSString>& name = table()[index].name;
    struct Making {
        bool& making;
        explicit Making(bool& flag) : making(flag) { making = true; }
        ~Making() { making = false; }
        Making(const Making&) = delete;
        Making& operator=(const Making&) = delete;
    } making(slot.making);
    const bool launched = launchingHasFinished();
    // What the server merged may leave a component without what it needs: it switched the component on
    // where the application ships it off, emptied its settings, or switched off or emptied a component
    // that it depends on. Such a component is left off, rather than end the program; it is not made, not
    // even to find out whose fault it is, and is not tried again.
    auto leaveOff = [&] {
        slot.refused = true;
        NSLog("The component %@ cannot be made from the merged configuration; it is left off", name);
        return nullptr;
    };
    try {
        if (!isAllowedToBeMade(name, true, true)) return nullptr;
    } catch (const std::exception&) {
        // The switches are the configuration's to read: read as shipped, they tell whether the fault is
        // the merge's. One that the shipped configuration has too raises as ever.
        if (!isComponentChangedByMerge(index) || shippedTestsRaise(index)) throw;
        return leaveOff();
    }
    Class cls = classToMake(name);
    if (!cls) return nullptr;
    try {
        slot.component = makeComponent(cls, name);
    } catch (const std::exception&) {
        // Its own initialisation raised: the merge's fault where it changed what the making reads.
        if (!isComponentChangedByMerge(index)) throw;
        return leaveOff();
    }
    slot.madeAfterLaunching = launched;
    return slot.component;
}

bool KAFContext::isComponentChangedByMerge(KAFComponentIndex index) {
    auto configuration = std::static_pointer_cast<KAFConfig>(configComponent());
    if (!configuration || !configuration->hasMergedConfiguration()) return false;
    // Its switch or its settings (a switch turned on changes them too), or those of a component that it
    // depends on.
    for (const Ref<NSString>& section : sectionsReadByMaking(*configuration, index)) {
        if (configuration->isChangedFromShippedAtKeyPath(section)) return true;
    }
    return false;
}

bool KAFContext::shippedTestsRaise(KAFComponentIndex index) {
    auto configuration = std::static_pointer_cast<KAFConfig>(configComponent());
    if (!configuration) return false;
    bool raises = false;
    configuration->readShippedConfiguration([&] {
        // Nothing shipped the component's section: the shipped configuration makes no such component.
        if (!configuration->hasObjectForKeyPath(table()[index].sectionKeyPath)) return;
        try {
            isAllowedToBeMade(table()[index].name, true, true);
        } catch (const std::exception&) {
            raises = true;
        }
    });
    return raises;
}

bool KAFContext::launchingHasFinished() const {
    auto lifecycle = std::static_pointer_cast<KAFAppLifecycle>(existingComponent(KAFComponentAppLifecycle));
    return lifecycle && lifecycle->hasFinishedLaunching();
}

void KAFContext::checkDependenciesForComponent(const Ref<NSString>& componentName) {
    KAFComponentIndex index = componentIndexForName(componentName);
    Ref<NSString> keyPath = index < KAFComponentCount
                                ? table()[index].dependenciesKeyPath
                                : KAFContextComponent::settingKeyPath(componentName, "dependencies");
    Ref<KAFConfig> configuration = config();
    Ref<NSSet> dependencies = configuration->NSSetForKeyPath(keyPath);
    if (!dependencies) return;
    for (const Id& dependency : *dependencies) {
        KAFComponentIndex dependencyIndex = componentIndexForName(as<NSString>(dependency));
        // A dependency that is not a string names its component by its text.
        Ref<NSString> enabledKeyPath =
            dependencyIndex < KAFComponentCount
                ? table()[dependencyIndex].enabledKeyPath
                : KAFContextComponent::settingKeyPath(NSTextOfValue(dependency), "enabled");
        if (!configuration->BOOLForKeyPath(enabledKeyPath)) {
            KLogicException::exceptionWithReason(
                NSString::stringWithFormat("Component %@ requires component %@ to be enabled", componentName, dependency),
                nullptr)
                .raise();
        }
    }
}

Ref<KAFContextComponent> KAFContext::newComponentCheckEnabledCheckDependencies(const Ref<NSString>& componentName,
                                                                               bool checkEnabled,
                                                                               bool checkDependencies) {
    if (!isAllowedToBeMade(componentName, checkEnabled, checkDependencies)) return nullptr;
    Class cls = classToMake(componentName);
    return cls ? makeComponent(cls, componentName) : nullptr;
}

bool KAFContext::isAllowedToBeMade(const Ref<NSString>& componentName, bool checkEnabled, bool checkDependencies) {
    if (checkEnabled) {
        auto configuration = std::static_pointer_cast<KAFConfig>(configComponent());
        if (!configuration) return false;
        KAFComponentIndex index = componentIndexForName(componentName);
        Ref<NSString> keyPath = index < KAFComponentCount
                                    ? table()[index].enabledKeyPath
                                    : KAFContextComponent::settingKeyPath(componentName, "enabled");
        if (!configuration->BOOLForKeyPath(keyPath)) return false;
    }
    if (checkDependencies) checkDependenciesForComponent(componentName);
    return true;
}

Class KAFContext::classToMake(const Ref<NSString>& componentName) {
    // A component of the table whose class is not part of the program (yet) is not made.
    KAFComponentIndex index = componentIndexForName(componentName);
    if (index < KAFComponentCount) {
        auto active = as<NSString>(activeClasses_->objectForKey(componentName));
        if (active && active->isEqualToString(table()[index].className) && !NSClassFromString(active)) return nullptr;
    }
    return activeClassForComponent(componentName);
}

Ref<KAFContextComponent> KAFContext::makeComponent(const Class& cls, const Ref<NSString>& componentName) {
    auto component = as<KAFContextComponent>(cls->alloc());
    K_ASSERT(component, "The component class " + cls->name() + " cannot be made");
    KAFComponentIndex index = componentIndexForName(componentName);
    if (index >= KAFComponentCount) {
        component->initWithContext(self<KAFContext>());
        return component;
    }
    // Reachable through componentBeingMade while its initialisation runs.
    Ref<KAFContextComponent> outer = std::exchange(components_[index].beingMade, component);
    try {
        component->initWithContext(self<KAFContext>());
    } catch (...) {
        components_[index].beingMade = outer;
        throw;
    }
    components_[index].beingMade = outer;
    return component;
}

Class KAFContext::activeClassForComponent(const Ref<NSString>& componentName) {
    auto activeName = as<NSString>(activeClasses_->objectForKey(componentName));
    auto baseName = as<NSString>(as<NSDictionary>(componentClasses_->objectForKey("base"))->objectForKey(componentName));
    Class active = NSClassFromString(activeName);
    Class base = NSClassFromString(baseName);
    if (active && (!base || active->isSubclassOfClass(base))) return active;
    KInvalidArgumentException::exceptionWithArgumentName(
        NSString::stringWithFormat("_componentClasses.active.%@", componentName)->utf8(), activeName, this,
        "activeClassForComponent:", nullptr)
        .raise();
}

void KAFContext::setActiveClassForComponent(const Class& cls, const Ref<NSString>& componentName) {
    auto baseName = as<NSString>(as<NSDictionary>(componentClasses_->objectForKey("base"))->objectForKey(componentName));
    Class base = NSClassFromString(baseName);
    bool ok = cls && base && cls->isSubclassOfClass(base);
    KInvalidArgumentException::throwExceptionWithArgumentName("activeComponentClass", cls, this,
                                                              "setActiveClass:forComponent:", nullptr, ok);
    activeClasses_->setObjectForKey(NSStringFromClass(cls), componentName);
}
