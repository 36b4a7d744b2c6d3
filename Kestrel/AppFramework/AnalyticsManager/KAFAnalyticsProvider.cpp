/*
 * Supplies the parts every provider shares: the weak link back to the manager, the options store
 * made on first request, and abstract methods that raise. Subclasses override available,
 * setupOptionsStore and the session and logging methods.
 */
#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsProvider.h"

#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsManager.h"
#include "Kestrel/Misc/KException.h"

K_DEFINE_CLASS(KAFAnalyticsProvider)

void KAFAnalyticsProvider::initWithManager(const Ref<KAFAnalyticsManager>& manager) { manager_ = manager; }

const Ref<KOptionsStore>& KAFAnalyticsProvider::optionsStore() {
    // The store is assigned before setupOptionsStore runs, so the subclass can call optionsStore()
    // there without recursing.
    if (!optionsStore_) {
        optionsStore_ = KOptionsStore::store();
        setupOptionsStore();
    }
    return optionsStore_;
}

void KAFAnalyticsProvider::abstractMethod(const char* selector) const {
    // The exception names KAFAnalyticsProvider as the class, along with this object and the method
    // name.
    KAbstractMethodException::exceptionWithMethod(selector, KAFAnalyticsProvider::classObject(), this, nullptr).raise();
}

// abstractMethod is noreturn, so these bodies need no return value.
bool KAFAnalyticsProvider::available() { abstractMethod("available"); }
void KAFAnalyticsProvider::setupOptionsStore() { abstractMethod("setupOptionsStore"); }
void KAFAnalyticsProvider::beginSession() { abstractMethod("beginSession"); }
void KAFAnalyticsProvider::saveSession() { abstractMethod("saveSession"); }
void KAFAnalyticsProvider::resumeSession() { abstractMethod("resumeSession"); }
void KAFAnalyticsProvider::logLocation(const Ref<CLLocation>&) { abstractMethod("logLocation:"); }
void KAFAnalyticsProvider::logNotification(const Ref<NSNotification>&) { abstractMethod("logNotification:"); }
void KAFAnalyticsProvider::logUncaughtException(const NSException&) { abstractMethod("logUncaughtException:"); }
