// Class records: the registry that finds them by name, and their tables of methods by selector.
#include "Platform/Foundation/NSObject.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSClass)

namespace {
// classes maps each registered name to its record. takenOut holds records removed by
// NSClassSetRegistered, so their names stay reserved until they are re-registered or restored.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, Class> classes;
    std::vector<Class> takenOut;  // by NSClassSetRegistered, until it puts them back
};
Registry& registry() {
    static Registry* instance = new Registry;  // never destroyed: records outlive every object
    return *instance;
}
}  // namespace

NSClass::NSClass(std::string name, Class superclass, Factory factory)
    : name_(std::move(name)), superclass_(std::move(superclass)), factory_(factory) {
    // Copying the superclass's ancestors and appending this gives the chain from root to self. For
    // NSObject, NSData, NSMutableData, NSMutableData's list has three entries and depth_ is 2.
    if (superclass_) ancestors_ = superclass_->ancestors_;
    ancestors_.push_back(this);
    depth_ = ancestors_.size() - 1;
}

namespace {
// Configuration, archives and selectors name classes by their names, so two classes under one name
// would make every such lookup answer one of them silently: a programming error, refused at once. A name
// is taken by a record in the registry or by one taken out of it for a while, other than the given one.
void refuseTakenName(const Registry& r, const std::string& name, const NSClass* record) {
    auto registered = r.classes.find(name);
    bool taken = (registered != r.classes.end() && registered->second.get() != record) ||
                 std::any_of(r.takenOut.begin(), r.takenOut.end(),
                             [&](const Class& c) { return c.get() != record && c->name() == name; });
    if (taken) {
        throw NSException(NSInternalInconsistencyException,
                          std::string("Another class is already registered under the name ") + name);
    }
}
}  // namespace

Class NSClass::enter(const char* name, const Class& superclass, Factory factory) {
    // The record is built before the lock is taken. If the name is taken, the exception leaves the
    // registry unchanged and lock_guard releases the mutex.
    Class record = make<NSClass>(name, superclass, factory);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    refuseTakenName(r, record->name(), record.get());
    r.classes.emplace(name, record);
    return record;
}

// A class with no factory answers nullptr rather than an instance.
Id NSClass::alloc() const { return factory_ ? factory_() : nullptr; }

void NSClass::setEntry(MethodEntry entry) {
    // Linear scan: a selector already in this class's own table is overwritten in place, so each
    // selector appears at most once per class.
    for (MethodEntry& existing : methods_) {
        if (existing.selector == entry.selector) {
            existing = std::move(entry);
            return;
        }
    }
    methods_.push_back(std::move(entry));
}

// Each entry carries one form. Re-adding a selector in the other form clears the form it had.
void NSClass::addMethod(const SEL& selector, Method method) { setEntry({selector.name(), method, nullptr}); }

void NSClass::addMethodWithArguments(const SEL& selector, MethodWithArguments method) {
    setEntry({selector.name(), nullptr, method});
}

const NSClass::MethodEntry* NSClass::entryForSelector(const SEL& selector) const {
    // Searches this class, then each superclass in turn, and returns the first entry whose
    // selector matches. The nearest entry wins even if it holds only the other form, so
    // methodForSelector can return nullptr while a superclass has a plain method.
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
            // Unlike setEntry, only the with-arguments slot is replaced; the entry's method field
            // keeps its value.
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
    // Copies the view into a std::string for the lookup, under the same mutex that guards
    // registration.
    auto it = r.classes.find(std::string(name));
    return it == r.classes.end() ? nullptr : it->second;
}

Class NSClassFromString(const Ref<NSString>& name) { return name ? NSClassFromString(name->utf8()) : nullptr; }

void NSClassSetRegistered(const Class& cls, bool registered) {
    if (!cls) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (registered) {
        // Checks for a clash before anything changes, so if another record took the name meanwhile
        // the call throws and cls stays taken out.
        refuseTakenName(r, cls->name(), cls.get());
        std::erase(r.takenOut, cls);
        r.classes[cls->name()] = cls;
    } else {
        auto it = r.classes.find(cls->name());
        // Removes only the record registered under the name. Unregistering an absent or different
        // record, or the same one twice, changes nothing.
        if (it != r.classes.end() && it->second == cls) {
            r.classes.erase(it);
            r.takenOut.push_back(cls);
        }
    }
}

void NSClassRestoreRegistered() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Puts every taken-out record back under its name, overwriting any entry there, then empties
    // the list.
    for (const Class& cls : r.takenOut) r.classes[cls->name()] = cls;
    r.takenOut.clear();
}

Ref<NSString> NSStringFromClass(const Class& cls) {
    return cls ? NSString::stringWithUTF8String(cls->name()) : nullptr;
}
