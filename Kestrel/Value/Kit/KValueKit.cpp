/*
 * Registers the UI kit, then the value classes, then the dictionary converter classes, all in one
 * step that runs at most once.
 */
#include "Kestrel/Value/Kit/KValueKit.h"

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Value/KValue.h"
#include "Kestrel/View/Kit/KUIKit.h"

void registerKestrelValueKit() {
    // The initializer of a function-local static runs once, even when several threads make the
    // first call together.
    static const bool registered = [] {
        registerKestrelUIKit();
        registerValueClasses();
        registerDictionaryValueConverterClasses();
        return true;
    }();
    (void)registered;
}
