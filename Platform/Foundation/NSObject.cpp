#include "Platform/Foundation/NSObject.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSClass)

namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, Class> classes;
};
Registry& registry() {
    static Registry* instance = new Registry;  // never destroyed: records outlive every object
    return *instance;
}
}  // namespace

const Class& NSObject::classObject() {
    static const Class record = NSClass::declare<NSObject>("NSObject", nullptr);
    return record;
}

Class NSObject::getClass() const { return classObject(); }

void kestrel_detail::setKind(NSObject& object, const NSClass* kind) { object.kind_ = kind; }

const NSClass* NSObject::kind() const { return kind_ ? kind_ : getClass().get(); }

Ref<NSString> NSObject::className() const { return NSString::stringWithUTF8String(getClass()->name()); }

bool NSObject::isKindOfClass(const Class& cls) const { return cls && getClass()->isSubclassOfClass(cls); }

bool NSObject::isMemberOfClass(const Class& cls) const { return cls && getClass() == cls; }

Ref<NSString> NSObject::description() const {
    return NSString::stringWithFormat("<%s: %p>", getClass()->name(), static_cast<const void*>(this));
}

NSUInteger NSObject::hash() const { return reinterpret_cast<std::uintptr_t>(this); }

Id NSObject::copy() const {
    throw NSException(NSInvalidArgumentException,
                      "-[" + getClass()->name() + " copyWithZone:]: unrecognized selector sent to instance");
}

Id NSObject::mutableCopy() const {
    throw NSException(NSInvalidArgumentException, "-[" + getClass()->name() +
                                                      " mutableCopyWithZone:]: unrecognized selector sent to instance");
}

size_t SEL::numberOfArguments() const { return static_cast<size_t>(std::count(name_.begin(), name_.end(), ':')); }

bool NSObject::respondsToSelector(const SEL& selector) const {
    return getClass()->instancesRespondToSelector(selector);
}

Id NSObject::performSelector(const SEL& selector, const Id& argument) {
    const Class& cls = getClass();
    if (NSClass::Method method = cls->methodForSelector(selector)) return method(*this, argument);
    if (NSClass::MethodWithArguments method = cls->methodWithArgumentsForSelector(selector)) {
        std::vector<Id> arguments(selector.numberOfArguments());
        if (!arguments.empty()) arguments[0] = argument;
        return method(*this, arguments);
    }
    throw NSException(NSInvalidArgumentException,
                      "-[" + cls->name() + " " + selector.name() + "]: unrecognized selector sent to instance");
}

NSClass::NSClass(std::string name, Class superclass, Factory factory)
    : name_(std::move(name)), superclass_(std::move(superclass)), factory_(factory) {
    if (superclass_) ancestors_ = superclass_->ancestors_;
    ancestors_.push_back(this);
    depth_ = ancestors_.size() - 1;
}

Class NSClass::enter(const char* name, const Class& superclass, Factory factory) {
    Class record = make<NSClass>(name, superclass, factory);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.classes[name] = record;
    return record;
}

Id NSClass::alloc() const { return factory_ ? factory_() : nullptr; }

void NSClass::setEntry(MethodEntry entry) {
    for (MethodEntry& existing : methods_) {
        if (existing.selector == entry.selector) {
            existing = std::move(entry);
            return;
        }
    }
    methods_.push_back(std::move(entry));
}

void NSClass::addMethod(const SEL& selector, Method method) { setEntry({selector.name(), method, nullptr}); }

void NSClass::addMethodWithArguments(const SEL& selector, MethodWithArguments method) {
    setEntry({selector.name(), nullptr, method});
}

const NSClass::MethodEntry* NSClass::entryForSelector(const SEL& selector) const {
    for (const NSClass* c = this; c; c = c->superclass_.get()) {
        for (const MethodEntry& entry : c->methods_) {
            if (entry.selector == selector.name()) return &entry;
        }
    }
    return nullptr;
}

void NSClass::addClassMethodWithArguments(const SEL& selector, MethodWithArguments method) {
    for (MethodEntry& existing : classMethods_) {
        if (existing.selector == selector.name()) {
            existing.methodWithArguments = method;
            return;
        }
    }
    classMethods_.push_back({selector.name(), nullptr, method});
}

const NSClass::MethodEntry* NSClass::classEntryForSelector(const SEL& selector) const {
    for (const NSClass* c = this; c; c = c->superclass_.get()) {
        for (const MethodEntry& entry : c->classMethods_) {
            if (entry.selector == selector.name()) return &entry;
        }
    }
    return nullptr;
}

NSClass::MethodWithArguments NSClass::classMethodWithArgumentsForSelector(const SEL& selector) const {
    const MethodEntry* entry = classEntryForSelector(selector);
    return entry ? entry->methodWithArguments : nullptr;
}

NSClass::Method NSClass::methodForSelector(const SEL& selector) const {
    const MethodEntry* entry = entryForSelector(selector);
    return entry ? entry->method : nullptr;
}

NSClass::MethodWithArguments NSClass::methodWithArgumentsForSelector(const SEL& selector) const {
    const MethodEntry* entry = entryForSelector(selector);
    return entry ? entry->methodWithArguments : nullptr;
}

Ref<NSString> NSClass::description() const { return NSString::stringWithUTF8String(name_); }

Class NSClassFromString(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(std::string(name));
    return it == r.classes.end() ? nullptr : it->second;
}

Class NSClassFromString(const Ref<NSString>& name) { return name ? NSClassFromString(name->utf8()) : nullptr; }

void NSClassSetRegistered(const Class& cls, bool registered) {
    if (!cls) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (registered) {
        r.classes[cls->name()] = cls;
    } else {
        auto it = r.classes.find(cls->name());
        if (it != r.classes.end() && it->second == cls) r.classes.erase(it);
    }
}

Ref<NSString> NSStringFromClass(const Class& cls) {
    return cls ? NSString::stringWithUTF8String(cls->name()) : nullptr;
}

Ref<NSString> NSStringFromSelector(const SEL& selector) { return NSString::stringWithUTF8String(selector.name()); }

SEL NSSelectorFromString(const Ref<NSString>& name) { return name ? SEL(name->utf8()) : SEL(); }
