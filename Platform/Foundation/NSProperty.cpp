/*
 * Looks up declared properties by name and reads or writes them through their table's getter and
 * setter. A lookup scans the class's own table in order, then each superclass in turn. The nearest
 * declaring class wins, so a subclass entry hides an inherited one of the same name.
 */
#include "Platform/Foundation/NSProperty.h"

NSPropertyList NSClassDeclaredProperties(const NSClass* cls) {
    if (!cls) return {nullptr, 0};
    return {cls->declaredPropertyTable(), cls->declaredPropertyCount()};
}

const NSDeclaredProperty* NSClassDeclaredProperty(const NSClass* cls, std::string_view name) {
    for (const NSDeclaredProperty& property : NSClassDeclaredProperties(cls)) {
        if (name == property.name) return &property;
    }
    return nullptr;
}

const NSDeclaredProperty* NSClassFindProperty(const NSClass* cls, std::string_view name) {
    for (const NSClass* c = cls; c; c = c->superclass().get()) {
        if (const NSDeclaredProperty* property = NSClassDeclaredProperty(c, name)) return property;
    }
    return nullptr;
}

bool NSObjectSetValueForProperty(NSObject& object, std::string_view name, const Id& value) {
    const NSDeclaredProperty* property = NSClassFindProperty(object.getClass().get(), name);
    // A read-only property has a null setter, so it reports false just as a missing name does.
    if (!property || !property->setter) return false;
    property->setter(object, value);
    return true;
}

Id NSObjectValueForProperty(const NSObject& object, std::string_view name) {
    const NSDeclaredProperty* property = NSClassFindProperty(object.getClass().get(), name);
    return property ? property->getter(object) : nullptr;
}
