#pragma once
// The base of the analytics providers: one provider talks to one analytics service. A provider keeps the
// manager that made it (without owning it: the manager owns its providers), its options (an options store
// made on first request and declared by the subclass's setupOptionsStore) and whether it takes part
// (enabled). The session and logging methods and available are abstract here: each raises
// KAbstractMethodException naming KAFAnalyticsProvider.

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"

class CLLocation;
class KAFAnalyticsManager;
class NSException;

class KAFAnalyticsProvider : public NSObject {
    K_CLASS(KAFAnalyticsProvider, NSObject)

    void initWithManager(const Ref<KAFAnalyticsManager>& manager);
    Ref<KAFAnalyticsManager> manager() const { return manager_.lock(); }
    // Made on first request: a new store, then setupOptionsStore.
    const Ref<KOptionsStore>& optionsStore();

    // Whether the service's client is present at run time.
    virtual bool available();
    virtual void setupOptionsStore();
    virtual void beginSession();
    virtual void saveSession();
    virtual void resumeSession();
    virtual void logLocation(const Ref<CLLocation>& location);
    virtual void logNotification(const Ref<NSNotification>& notification);
    virtual void logUncaughtException(const NSException& exception);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

protected:
    KAFAnalyticsProvider() = default;
    [[noreturn]] void abstractMethod(const char* selector) const;

private:
    Weak<KAFAnalyticsManager> manager_;
    Ref<KOptionsStore> optionsStore_;
    bool enabled_ = false;
};
