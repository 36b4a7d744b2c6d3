/*
 * Copies the declared property values of one object onto another object of the same class or a
 * subclass, optionally only the properties named in a key list.
 */
#include "Kestrel/Value/KMiscFunctions.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSProperty.h"
#include "Platform/Foundation/NSString.h"

void KAssignPropertiesFromObjectToObject(const Id& fromObject, const Id& toObject, const Ref<NSArray>& keys) {
    // The subclass check covers the source's declared properties, so each one looked up on the
    // target is expected to exist there.
    if (!fromObject || !toObject || !toObject->getClass()->isSubclassOfClass(fromObject->getClass())) {
        NSLog("KAssignPropertiesFromObjectToObject: %s is no kind of %s",
              toObject ? toObject->getClass()->name().c_str() : "nil",
              fromObject ? fromObject->getClass()->name().c_str() : "nil");
        return;
    }
    const NSClass* toClass = toObject->getClass().get();
    for (const NSDeclaredProperty& property : NSClassDeclaredProperties(fromObject->getClass().get())) {
        // Names are compared as NSStrings, and a nil key list lets every property through.
        if (keys && !keys->containsObject(NSString::stringWithUTF8String(property.name))) continue;
        const NSDeclaredProperty* target = NSClassFindProperty(toClass, property.name);
        // A property without a same-named setter on the target, such as a read-only one, is
        // skipped without logging.
        if (!target || !target->setter) continue;
        target->setter(*toObject, property.getter(*fromObject));
    }
}
