/*
 * Registers the value kit, then the framework's classes; a function-local static makes later calls
 * do nothing.
 */
#include "Kestrel/AppFramework/Kit/KAFFrameworkKit.h"

#include "Kestrel/AppFramework/AppFramework.h"
#include "Kestrel/Value/Kit/KValueKit.h"

void registerKestrelFrameworkKit() {
    static const bool registered = [] {
        registerKestrelValueKit();
        registerAppFrameworkClasses();
        return true;
    }();
    (void)registered;
}
