/*
 * Builds the analytics providers from the configuration on first request and sends every session
 * and log call to the ones that are available and enabled. initWithContext either waits for the
 * device login's end notification or begins the session at once, and ties save and resume to the
 * application's background, foreground and terminate notifications. beginSession runs once: it
 * sets the event queue's server address, begins each active provider, then may install the
 * terminate handler and observe the configured notifications. When a provider that a merged
 * configuration brought fails, it is left out; a failure of a shipped provider propagates.
 */
#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsManager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>
#include <unordered_set>

#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsProvider.h"
#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"

K_DEFINE_CLASS(KAFAnalyticsManager)

namespace {
// Every configuration key the manager reads sits under the analyticsManager component's own key
// path.
const Ref<NSString> kProvidersKeyPath = ns("KAF.context.components.analyticsManager.providers");
const Ref<NSString> kLogUncaughtExceptionsKeyPath = ns("KAF.context.components.analyticsManager.logUncaughtExceptions");
const Ref<NSString> kLogNotificationsKeyPath = ns("KAF.context.components.analyticsManager.logNotifications");
const Ref<NSString> kServerURLKeyPath = ns("KAF.context.components.analyticsManager.serverURL");

Ref<NSNumber> infoLevel() { return ns(6); }

// Runs when the runtime terminates the process. Only the first thread to get here reports, since
// test_and_set returns false just once. With no exception in flight, as after a direct
// std::terminate call, nothing is reported.
void terminateHandler() {
    static std::atomic_flag reported = ATOMIC_FLAG_INIT;
    if (std::exception_ptr current = std::current_exception(); current && !reported.test_and_set()) {
        try {
            try {
                // Rethrowing sorts the exception by type; NSException is tried first so it keeps
                // its own name and reason, a std::exception is wrapped with its what(), and
                // anything else gets a fixed name and reason.
                std::rethrow_exception(current);
            } catch (const NSException& exception) {
                KAFAnalyticsUncaughtExceptionHandler(exception);
            } catch (const std::exception& exception) {
                KAFAnalyticsUncaughtExceptionHandler(NSException("std::exception", exception.what()));
            } catch (...) {
                KAFAnalyticsUncaughtExceptionHandler(NSException("UnknownException", "an exception of an unknown type"));
            }
        } catch (...) {
            // The report itself failed; the process ends all the same.
        }
    }
    // Reached on every path, including by a second thread while the first reports, so this handler
    // never returns.
    std::abort();
}
}  // namespace

void KAFAnalyticsUncaughtExceptionHandler(const NSException& exception) {
    // A crash never makes a context of its own.
    if (const Ref<KAFContext>& context = KAFContext::existingSharedContext()) {
        // Without an analytics manager component the exception is dropped without a report.
        if (Ref<KAFAnalyticsManager> manager = context->analyticsManager()) manager->logUncaughtException(exception);
    }
}

// Replaces the process-wide handler; beginSession calls this when logUncaughtExceptions is on.
void KAFAnalyticsInstallUncaughtExceptionHandler() { std::set_terminate(terminateHandler); }

void KAFAnalyticsManager::initWithContext(const Ref<KAFContext>& context) {
    // The base initialiser runs first so that context() is set for the observers and for
    // beginSession below.
    KAFContextComponent::initWithContext(context);
    // The device login as it stands: a login that is not there yet is not made here, since one made now
    // could no longer check in.
    if (Ref<KAFContextComponent> login = KAFDeviceLoginToWaitFor(context, this, false)) {
        // Passing the login as the object limits this to that login's end; deviceLoginDidEnd then
        // begins the session.
        context->notificationCenter()->addObserver(self<KAFAnalyticsManager>(), &KAFAnalyticsManager::deviceLoginDidEnd,
                                                   KAFDeviceLoginDidEndNotification, login);
    } else {
        beginSession();
    }
    const Ref<NSNotificationCenter>& center = context->notificationCenter();
    Ref<KAFAppLifecycle> lifecycle = context->appLifecycle();
    auto me = self<KAFAnalyticsManager>();
    // Entering the background and terminating both save, and coming back resumes; passing the
    // lifecycle object ignores the same names posted by other senders.
    center->addObserver(me, &KAFAnalyticsManager::appLifecycleApplicationDidEnterBackground,
                        KAFAppLifecycleApplicationDidEnterBackgroundNotification, lifecycle);
    center->addObserver(me, &KAFAnalyticsManager::appLifecycleApplicationWillEnterForeground,
                        KAFAppLifecycleApplicationWillEnterForegroundNotification, lifecycle);
    center->addObserver(me, &KAFAnalyticsManager::appLifecycleApplicationWillTerminate,
                        KAFAppLifecycleApplicationWillTerminateNotification, lifecycle);
}

// Two centres to leave: the context's for lifecycle and login, and the default one for the names
// observed in beginSession.
KAFAnalyticsManager::~KAFAnalyticsManager() {
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->removeObserver(this);
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

Ref<NSArray> KAFAnalyticsManager::analyticsProviders() {
    // The list is cached on the first successful build, even when empty, so later configuration
    // changes never add or drop providers.
    if (analyticsProviders_) return analyticsProviders_;
    Ref<KAFContext> ctx = context();
    // No context, or a setting that is not a dictionary, gives an empty provider list.
    Ref<NSDictionary> descriptions = ctx ? as<NSDictionary>(ctx->config()->settingForKeyPath(kProvidersKeyPath)) : nullptr;
    auto providers = NSMutableArray::array();
    if (descriptions) {
        const Class& base = KAFAnalyticsProvider::classObject();
        // A description that is not the shipped one came from the server: when it makes no provider, it is
        // left out with a log line. A shipped one that makes none ends the launch as the program's mistake.
        Ref<KAFConfig> config = ctx->config();
        Ref<NSDictionary> shipped;
        // Only a changed setting can hold descriptions from outside; when it is unchanged, every
        // description counts as shipped.
        const bool changed = config->isChangedFromShippedAtKeyPath(kProvidersKeyPath);
        if (changed) shipped = as<NSDictionary>(config->shippedObjectForKeyPath(kProvidersKeyPath));
        for (const auto& [name, value] : *descriptions) {
            Id shippedDescription = shipped ? shipped->objectForKey(name) : nullptr;
            // Example: shipped {flurry: A}, merged {flurry: A, firebase: B}. flurry matches its
            // shipped entry, so its failure ends the launch; firebase has no shipped entry, so it
            // is only left out. A flurry entry changed to A' would count as from outside too.
            const bool fromOutside = changed && !(shippedDescription && shippedDescription->isEqual(value));
            auto description = as<NSDictionary>(value);
            try {
                // A description that is not a dictionary, has no string class, or names an unknown
                // class reaches the assertion with cls null.
                auto className = description ? as<NSString>(description->objectForKey("class")) : nullptr;
                Class cls = className ? NSClassFromString(className) : nullptr;
                K_ASSERT(cls && cls->isSubclassOfClass(base) && cls->canAlloc(),
                         NSString::stringWithFormat("class must be a subclass of %@", base)->utf8());
                auto provider = as<KAFAnalyticsProvider>(cls->alloc());
                // initWithManager runs before optionsStore() is first asked for, so the subclass's
                // setupOptionsStore runs with the manager already set.
                provider->initWithManager(self<KAFAnalyticsManager>());
                auto enabled = as<NSNumber>(description->objectForKey("enabled"));
                // A missing or non-number enabled value leaves the provider off.
                provider->setEnabled(enabled && enabled->boolValue());
                auto options = as<NSDictionary>(description->objectForKey("options"));
                // Missing options still pass an empty dictionary, so every provider's options
                // store is made and declared.
                provider->optionsStore()->setValuesForOptions(options ? options : NSDictionary::dictionary());
                providers->addObject(provider);
                // A plain pointer is enough here: the provider is held by providers and then by
                // the cached array, and these pointers are only compared, never followed.
                if (fromOutside) providersFromOutside_.push_back(provider.get());
            } catch (const std::exception&) {
                // For a shipped description this rethrows and leaves analyticsProviders_ unset, so
                // a later call builds the list again from the start.
                if (!fromOutside) throw;
                KAFLogMessage(this,
                              NSString::stringWithFormat("The analytics provider %@ of the merged configuration "
                                                         "cannot be made; it is left out",
                                                         name),
                              nsarray({"configuration"}), ns(3));
            }
        }
    }
    // Stored as an immutable copy of the mutable list.
    analyticsProviders_ = NSArray::arrayWithArray(providers);
    return analyticsProviders_;
}

std::vector<Ref<KAFAnalyticsProvider>> KAFAnalyticsManager::activeProviders() {
    // Built afresh on each call, so a provider switched off with setEnabled(false) drops out of
    // every later call.
    std::vector<Ref<KAFAnalyticsProvider>> active;
    for (const Id& object : *analyticsProviders()) {
        auto provider = as<KAFAnalyticsProvider>(object);
        // Objects that are not providers are skipped.
        if (provider && provider->available() && provider->enabled()) active.push_back(provider);
    }
    return active;
}

void KAFAnalyticsManager::beginSession() {
    // The flag is set before any work, so a session that fails part way, or a call made without a
    // context, is never retried.
    if (sessionBegun_) return;
    sessionBegun_ = true;
    KAFLogMethodCall(this, "beginSession");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Ref<KAFConfig> config = ctx->config();
    if (config->hasObjectForKeyPath(kServerURLKeyPath)) {
        // Only a value that yields an NSURL changes the queue's server address.
        if (Ref<NSURL> server = config->NSURLForKeyPath(kServerURLKeyPath)) AnalyticsEventQueue::setServerURL(server);
    }
    // activeProviders is taken once here, so switching a provider off inside the loop does not
    // disturb the iteration.
    for (const Ref<KAFAnalyticsProvider>& provider : activeProviders()) {
        KAFLogMessage(this, NSString::stringWithFormat("%@", provider), nullptr, infoLevel());
        try {
            provider->beginSession();
        } catch (const std::exception&) {
            // A provider that the server described and that cannot begin (a required option missing) is
            // switched off; a shipped one ends the launch as the program's mistake.
            if (std::find(providersFromOutside_.begin(), providersFromOutside_.end(), provider.get()) ==
                providersFromOutside_.end()) {
                // The rethrow leaves the remaining providers without a session and skips the
                // handler and notification setup below.
                throw;
            }
            KAFLogMessage(this,
                          ns("An analytics provider of the merged configuration cannot begin its session; it is "
                             "switched off"),
                          nsarray({"configuration"}), ns(3));
            provider->setEnabled(false);
        }
    }
    // Installed after the providers have begun, so an exception that ends beginSession above
    // leaves the earlier terminate handler in place.
    if (config->BOOLForKeyPath(kLogUncaughtExceptionsKeyPath)) KAFAnalyticsInstallUncaughtExceptionHandler();
    if (auto names = as<NSArray>(config->settingForKeyPath(kLogNotificationsKeyPath))) {
        // A name is observed once, however often the list names it: each observation logs an event.
        const Ref<NSNotificationCenter>& center = NSNotificationCenter::defaultCenter();
        // Duplicates are detected by UTF-8 text: the list ["A", "B", "A"] makes two observations.
        std::unordered_set<std::string> observed;
        for (const Id& name : *names) {
            auto text = as<NSString>(name);
            if (text && observed.insert(text->utf8()).second) {
                // A null object observes the name from any sender, on the default centre rather
                // than the context's.
                center->addObserver(self<KAFAnalyticsManager>(), &KAFAnalyticsManager::notificationToLogPosted, text,
                                    nullptr);
            }
        }
    }
}

void KAFAnalyticsManager::saveSession() {
    // Like resumeSession, this does not check sessionBegun_; it reaches whichever providers are
    // active at the time.
    KAFLogMethodCall(this, "saveSession");
    for (const Ref<KAFAnalyticsProvider>& provider : activeProviders()) provider->saveSession();
}

void KAFAnalyticsManager::resumeSession() {
    KAFLogMethodCall(this, "resumeSession");
    for (const Ref<KAFAnalyticsProvider>& provider : activeProviders()) provider->resumeSession();
}

void KAFAnalyticsManager::logLocation(const Ref<CLLocation>& location) {
    KAFLogMethodCall(this, "logLocation:");
    KAFLogMessage(this, NSString::stringWithFormat("%@", location), nullptr, infoLevel());
    for (const Ref<KAFAnalyticsProvider>& provider : activeProviders()) provider->logLocation(location);
}

void KAFAnalyticsManager::logNotification(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "logNotification:");
    // The name and the userInfo's keys only: the values and the object may hold anything, secrets too.
    Ref<NSArray> keys = notification && notification->userInfo() ? notification->userInfo()->allKeys() : NSArray::array();
    KAFLogMessage(this,
                  NSString::stringWithFormat("%@ (%@)", notification ? notification->name() : nullptr,
                                             keys->componentsJoinedByString(ns(", "))),
                  nullptr, infoLevel());
    // Providers still receive the whole notification, values and object included.
    for (const Ref<KAFAnalyticsProvider>& provider : activeProviders()) provider->logNotification(notification);
}

void KAFAnalyticsManager::logUncaughtException(const NSException& exception) {
    KAFLogMethodCall(this, "logUncaughtException:");
    // Logged as name-reason, e.g. "UnknownException-an exception of an unknown type".
    KAFLogMessage(this, NSString::stringWithFormat("%@-%@", exception.name(), exception.reason()), nullptr, infoLevel());
    for (const Ref<KAFAnalyticsProvider>& provider : activeProviders()) provider->logUncaughtException(exception);
}

void KAFAnalyticsManager::appLifecycleApplicationDidEnterBackground(const Ref<NSNotification>&) { saveSession(); }

void KAFAnalyticsManager::appLifecycleApplicationWillEnterForeground(const Ref<NSNotification>&) { resumeSession(); }

// Termination saves the session rather than ending it, the same as entering the background.
void KAFAnalyticsManager::appLifecycleApplicationWillTerminate(const Ref<NSNotification>&) { saveSession(); }

void KAFAnalyticsManager::deviceLoginDidEnd(const Ref<NSNotification>&) {
    if (Ref<KAFContext> ctx = context()) {
        // Removing only the login observation keeps the lifecycle observers; beginSession's flag
        // also guards against a second end notification.
        ctx->notificationCenter()->removeObserver(this, KAFDeviceLoginDidEndNotification, nullptr);
    }
    beginSession();
}

// Target of the observations made in beginSession.
void KAFAnalyticsManager::notificationToLogPosted(const Ref<NSNotification>& notification) { logNotification(notification); }
