// The context's preload, which makes the components and other lazy objects that the configuration's list
// switches on, and those other lazy objects: the operation queue and the background dispatch queues.
#include "Kestrel/AppFramework/KAFContextPrivate.h"

#include <string_view>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSString.h"

using kaf_context::kPreloadEnabledKeyPath;
using kaf_context::kPreloadOnDeviceLoginDidEndKeyPath;

namespace {

const Ref<NSString> kPreloadComponentsKeyPath = ns("KAF.context.preloadComponents.components");
const Ref<NSString> kOperationQueueKeyPath = ns("KAF.context.operationQueue");
const Ref<NSString> kApplicationIdentifierKeyPath = ns("KAF.application.identifier");

// The accessors that the preload list may name besides the 25 components: the four other lazy objects.
// Nothing else is ever called by a name from the configuration.
struct LazyObject {
    std::string_view name;
    void (*make)(KAFContext& context);
};
constexpr LazyObject kLazyObjects[] = {
    {"operationQueue", [](KAFContext& c) { c.operationQueue(); }},
    {"backgroundSerialDispatchQueue", [](KAFContext& c) { c.backgroundSerialDispatchQueue(); }},
    {"backgroundConcurrentDispatchQueue", [](KAFContext& c) { c.backgroundConcurrentDispatchQueue(); }},
    {"notificationCenter", [](KAFContext& c) { c.notificationCenter(); }},
};

// Makes what the name names: a component of the table or one of the lazy objects; NO for any other name.
bool makeNamedObject(KAFContext& context, const Ref<NSString>& name) {
    KAFComponentIndex index = KAFContext::componentIndexForName(name);
    if (index < KAFComponentCount) {
        context.component(index);
        return true;
    }
    if (!name) return false;
    for (const LazyObject& object : kLazyObjects) {
        if (name->utf8() == object.name) {
            object.make(context);
            return true;
        }
    }
    return false;
}

}  // namespace

void KAFContext::preloadComponents() {
    auto components = as<NSDictionary>(config()->settingForKeyPath(kPreloadComponentsKeyPath));
    if (!components) return;
    for (const auto& [key, value] : *components) {
        auto flag = as<NSNumber>(value);
        auto text = as<NSString>(value);
        if (!(flag ? flag->boolValue() : text && text->boolValue())) continue;
        if (!makeNamedObject(*this, as<NSString>(key))) {
            KAFLogMessage(this, NSString::stringWithFormat("The preload list names %@, which is no accessor of the context", key),
                          nsarray({"preload"}), ns(3));
        }
    }
}

void KAFContext::deviceLoginDidEnd(const Ref<NSNotification>&) {
    Ref<KAFConfig> configuration = config();
    if (configuration->BOOLForKeyPath(kPreloadEnabledKeyPath) &&
        configuration->BOOLForKeyPath(kPreloadOnDeviceLoginDidEndKeyPath)) {
        preloadComponents();
    }
}

Ref<NSOperationQueue> KAFContext::operationQueue() {
    if (!operationQueue_) operationQueue_ = config()->NSOperationQueueForKeyPath(kOperationQueueKeyPath);
    return operationQueue_;
}

const Ref<DispatchQueue>& KAFContext::backgroundSerialDispatchQueue() {
    if (!backgroundSerialDispatchQueue_) {
        Ref<NSString> label = NSString::stringWithFormat("%@.background.serial",
                                                         config()->settingForKeyPath(kApplicationIdentifierKeyPath));
        backgroundSerialDispatchQueue_ = dispatch_queue_create(label->UTF8String(), DISPATCH_QUEUE_SERIAL);
    }
    return backgroundSerialDispatchQueue_;
}

const Ref<DispatchQueue>& KAFContext::backgroundConcurrentDispatchQueue() {
    if (!backgroundConcurrentDispatchQueue_) {
        Ref<NSString> label = NSString::stringWithFormat("%@.background.concurrent",
                                                         config()->settingForKeyPath(kApplicationIdentifierKeyPath));
        backgroundConcurrentDispatchQueue_ = dispatch_queue_create(label->UTF8String(), DISPATCH_QUEUE_CONCURRENT);
    }
    return backgroundConcurrentDispatchQueue_;
}
