// The root object: its class, what it answers of every object, and calls by selector. The class records
// and their registry are in NSClass.cpp.
#include "Platform/Foundation/NSObject.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

const Class& NSObject::classObject() {
    // The root record is declared with no superclass, which heads the ancestor chain that inherits
    // indexes.
    static const Class record = NSClass::declare<NSObject>("NSObject", nullptr);
    return record;
}

Class NSObject::getClass() const { return classObject(); }

void kestrel_detail::setKind(NSObject& object, const NSClass* kind) { object.kind_ = kind; }

// make sets kind_ for every class except NSClass, so records fall back to the virtual getClass.
const NSClass* NSObject::kind() const { return kind_ ? kind_ : getClass().get(); }

Ref<NSString> NSObject::className() const { return NSString::stringWithUTF8String(getClass()->name()); }

// A nil class answers NO instead of being dereferenced.
bool NSObject::isKindOfClass(const Class& cls) const { return cls && getClass()->isSubclassOfClass(cls); }

bool NSObject::isMemberOfClass(const Class& cls) const { return cls && getClass() == cls; }

Ref<NSString> NSObject::description() const {
    return NSString::stringWithFormat("<%s: %p>", getClass()->name(), static_cast<const void*>(this));
}

// The address hash agrees with the root's identity equality.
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
    // The one-argument form is tried first. For the other form, "a:b:" yields {argument, nil},
    // while a selector without a colon yields an empty list and drops the argument.
    if (NSClass::Method method = cls->methodForSelector(selector)) return method(*this, argument);
    if (NSClass::MethodWithArguments method = cls->methodWithArgumentsForSelector(selector)) {
        std::vector<Id> arguments(selector.numberOfArguments());
        if (!arguments.empty()) arguments[0] = argument;
        return method(*this, arguments);
    }
    throw NSException(NSInvalidArgumentException,
                      "-[" + cls->name() + " " + selector.name() + "]: unrecognized selector sent to instance");
}

Ref<NSString> NSStringFromSelector(const SEL& selector) { return NSString::stringWithUTF8String(selector.name()); }

// A nil name gives the empty selector, which tests false.
SEL NSSelectorFromString(const Ref<NSString>& name) { return name ? SEL(name->utf8()) : SEL(); }
