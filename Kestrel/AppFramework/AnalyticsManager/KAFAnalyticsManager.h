#pragma once
// The analytics component ("analyticsManager"): makes the analytics providers that the configuration
// names ("KAF.context.components.analyticsManager.providers": name -> {"class", "enabled", "options"}),
// begins their session once the launch check-in has ended (at once when there is no check-in or it has
// already ended), saves it when the application enters the background or terminates and resumes it when
// the application returns. At session begin it installs the uncaught-exception handler when
// "...analyticsManager.logUncaughtExceptions" is on, and observes the notifications named by
// "...analyticsManager.logNotifications" on the default centre, each name once however often the list
// names it. It also sets the analytics services' server address from "...analyticsManager.serverURL".
// Everything it logs goes to each provider that is available and enabled.
//
// The manager never makes the device login: a device login that does not exist yet when the manager is
// made would be made too late to check in, and its end would never come.

#include <vector>

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSString.h"

class CLLocation;
class KAFAnalyticsProvider;
class NSException;

class KAFAnalyticsManager : public KAFContextComponent {
    K_CLASS(KAFAnalyticsManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("analyticsManager"); }

    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFAnalyticsManager() override;

    // Made on first request, in the configuration's order. Raises NSInternalInconsistencyException
    // ("class must be a subclass of KAFAnalyticsProvider") for a class that is not a provider, and what the
    // options store raises for options outside a provider's declaration.
    Ref<NSArray> analyticsProviders();

    // Runs once per manager.
    void beginSession();
    void saveSession();
    void resumeSession();
    bool sessionBegun() const { return sessionBegun_; }

    void logLocation(const Ref<CLLocation>& location);
    void logNotification(const Ref<NSNotification>& notification);
    void logUncaughtException(const NSException& exception);

    void appLifecycleApplicationDidEnterBackground(const Ref<NSNotification>& notification);
    void appLifecycleApplicationWillEnterForeground(const Ref<NSNotification>& notification);
    void appLifecycleApplicationWillTerminate(const Ref<NSNotification>& notification);
    void deviceLoginDidEnd(const Ref<NSNotification>& notification);
    void notificationToLogPosted(const Ref<NSNotification>& notification);

protected:
    KAFAnalyticsManager() = default;

private:
    // The providers that are available and enabled, made first when needed.
    std::vector<Ref<KAFAnalyticsProvider>> activeProviders();

    Ref<NSArray> analyticsProviders_;
    // The providers whose descriptions a merged configuration brought: one that fails is left out (the
    // shipped ones end the launch as the program's mistake).
    std::vector<const KAFAnalyticsProvider*> providersFromOutside_;
    bool sessionBegun_ = false;
};

// Hands the exception to the shared context's analytics manager (when a context exists).
void KAFAnalyticsUncaughtExceptionHandler(const NSException& exception);

// Installs the process's terminate handler: an exception that nothing catches, on any thread, goes to
// KAFAnalyticsUncaughtExceptionHandler once (as an NSException; another C++ exception under the name
// "std::exception" with its what(), anything else as "UnknownException"), then the process aborts. It
// replaces any handler installed before and does not call it.
void KAFAnalyticsInstallUncaughtExceptionHandler();
