/*
 * Registers the value kit, then the framework's classes, exactly once; later calls do nothing.
 */
#include "Kestrel/AppFramework/KAFFrameworkKit.h"

#include "Kestrel/AppFramework/AppFramework.h"
#include "Kestrel/Value/KValueKit.h"

void registerKestrelFrameworkKit() {
    static const bool registered = [] {
        registerKestrelValueKit();
        registerAppFrameworkClasses();
        return true;
    }();
    (void)registered;
}
