/*
 * Keeps one process-wide session behind a mutex, holding the queue for "flurry", the two
 * notification observers and the flags set by the setters. Starting a session creates the queue,
 * replaces any earlier observers and sends "session.start". The observers send the queue when the
 * application enters the background; at termination they keep it and then send it, reading the
 * report flags only when they fire. Event, error and location calls reach the queue through the
 * session and do nothing before a start; resetSession removes the observers and restores the
 * defaults.
 */
#include "Platform/Analytics/Flurry.h"

#include <mutex>

#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"

K_DEFINE_CLASS(FlurrySessionBuilder)
K_DEFINE_CLASS(Flurry)

Ref<FlurrySessionBuilder> FlurrySessionBuilder::builder() { return make<FlurrySessionBuilder>(); }

// Each setter returns the builder itself, so calls chain from builder().
Ref<FlurrySessionBuilder> FlurrySessionBuilder::withLogLevel(int level) {
    logLevel_ = level;
    return self<FlurrySessionBuilder>();
}

Ref<FlurrySessionBuilder> FlurrySessionBuilder::withCrashReporting(bool enabled) {
    crashReporting_ = enabled;
    return self<FlurrySessionBuilder>();
}

Ref<FlurrySessionBuilder> FlurrySessionBuilder::withSessionContinueSeconds(int seconds) {
    sessionContinueSeconds_ = seconds;
    return self<FlurrySessionBuilder>();
}

namespace {
// The client's one session.
struct Session {
    std::mutex mutex;
    Ref<AnalyticsEventQueue> queue;
    // Tokens from addObserverForName, kept so stopObserving can remove them; null when not
    // observing.
    Id backgroundObserver;
    Id terminateObserver;
    // These defaults must match the values resetSession restores.
    bool eventLogging = true;
    bool reportsOnPause = true;
    bool reportsOnClose = true;
    bool showErrors = false;
    int continueSeconds = 10;
};

Session& session() {
    // Allocated once and never deleted, so no destructor runs at exit.
    static Session* shared = new Session;
    return *shared;
}

Ref<AnalyticsEventQueue> currentQueue() {
    std::lock_guard lock(session().mutex);
    return session().queue;
}

// Callers hold state.mutex. Both observers are removed, so a new start or a reset leaves none
// behind.
void stopObserving(Session& state) {
    const Ref<NSNotificationCenter>& center = NSNotificationCenter::defaultCenter();
    if (state.backgroundObserver) center->removeObserver(state.backgroundObserver);
    if (state.terminateObserver) center->removeObserver(state.terminateObserver);
    state.backgroundObserver = nullptr;
    state.terminateObserver = nullptr;
}
}  // namespace

void Flurry::startSessionWithOptionsWithSessionBuilder(const Ref<NSString>& apiKey, const Ref<NSDictionary>& launchOptions,
                                                       const Ref<FlurrySessionBuilder>& builder) {
    Session& state = session();
    // The new queue replaces any earlier one in the session; the earlier queue's observers are
    // removed by stopObserving below.
    auto queue = AnalyticsEventQueue::queueForService(ns("flurry"));
    const Ref<NSNotificationCenter>& center = NSNotificationCenter::defaultCenter();
    {
        std::lock_guard lock(state.mutex);
        stopObserving(state);
        state.queue = queue;
        // The builder's value overrides any earlier setSessionContinueSeconds.
        state.continueSeconds = builder->sessionContinueSeconds();
        // Applies a showErrors setting made before the session started.
        queue->setLogsErrors(state.showErrors);
        state.backgroundObserver = center->addObserverForName(
            UIApplicationDidEnterBackgroundNotification, nullptr, [queue](const Ref<NSNotification>&) {
                if (std::lock_guard lock(session().mutex); !session().reportsOnPause) return;
                queue->send();
            });
        state.terminateObserver = center->addObserverForName(
            UIApplicationWillTerminateNotification, nullptr, [queue](const Ref<NSNotification>&) {
                // Keeping comes before the flag check, so unsent events are written at termination
                // even when reports on close are off.
                queue->keep();
                if (std::lock_guard lock(session().mutex); !session().reportsOnClose) return;
                queue->send();
            });
    }
    // Null launch options give an empty list; keys a and b give "a,b" or "b,a", in allKeys order.
    Ref<NSArray> launchKeys = launchOptions ? launchOptions->allKeys() : NSArray::array();
    queue->addEventWithParameters(ns("session.start"),
                                  nsdict({{"apiKey", apiKey ? apiKey : ns("")},
                                          {"logLevel", builder->logLevel()},
                                          {"crashReporting", builder->crashReporting()},
                                          {"sessionContinueSeconds", builder->sessionContinueSeconds()},
                                          {"launchOptions", launchKeys->componentsJoinedByString(ns(","))}}));
    queue->send();
}

void Flurry::setShowErrorInLogEnabled(bool enabled) {
    std::lock_guard lock(session().mutex);
    session().showErrors = enabled;
    if (session().queue) session().queue->setLogsErrors(enabled);
}

void Flurry::setSessionContinueSeconds(int seconds) {
    std::lock_guard lock(session().mutex);
    session().continueSeconds = seconds;
}

void Flurry::setSessionReportsOnCloseEnabled(bool enabled) {
    std::lock_guard lock(session().mutex);
    session().reportsOnClose = enabled;
}

void Flurry::setSessionReportsOnPauseEnabled(bool enabled) {
    std::lock_guard lock(session().mutex);
    session().reportsOnPause = enabled;
}

void Flurry::setEventLoggingEnabled(bool enabled) {
    std::lock_guard lock(session().mutex);
    session().eventLogging = enabled;
}

void Flurry::logEventWithParameters(const Ref<NSString>& eventName, const Ref<NSDictionary>& parameters) {
    Ref<AnalyticsEventQueue> queue;
    {
        std::lock_guard lock(session().mutex);
        // With event logging off the event is dropped, not queued for later.
        if (!session().eventLogging) return;
        queue = session().queue;
    }
    // Queued after the lock is released; the queue is null when no session has begun.
    if (queue) queue->addEventWithParameters(eventName, parameters);
}

void Flurry::logErrorMessageException(const Ref<NSString>& errorID, const Ref<NSString>& message,
                                      const NSException& exception) {
    // Unlike logEventWithParameters, errors ignore the event-logging flag and need only a session.
    Ref<AnalyticsEventQueue> queue = currentQueue();
    if (!queue) return;
    queue->addEventWithParameters(ns("error"), nsdict({{"errorID", errorID},
                                                       {"message", message ? message : ns("")},
                                                       {"exceptionName", exception.name()},
                                                       {"exceptionReason", exception.reason()}}));
    // Kept at once, so the error survives if the process ends before the next send.
    queue->keep();
}

void Flurry::setLatitudeLongitudeHorizontalAccuracyVerticalAccuracy(double latitude, double longitude,
                                                                    float horizontalAccuracy, float verticalAccuracy) {
    if (Ref<AnalyticsEventQueue> queue = currentQueue()) {
        queue->addEventWithParameters(ns("location"), nsdict({{"latitude", latitude},
                                                              {"longitude", longitude},
                                                              {"horizontalAccuracy", horizontalAccuracy},
                                                              {"verticalAccuracy", verticalAccuracy}}));
    }
}

Ref<AnalyticsEventQueue> Flurry::eventQueue() { return currentQueue(); }

void Flurry::resetSession() {
    Session& state = session();
    std::lock_guard lock(state.mutex);
    stopObserving(state);
    state.queue = nullptr;
    // Back to the Session defaults; the queue is dropped without being sent.
    state.eventLogging = state.reportsOnPause = state.reportsOnClose = true;
    state.showErrors = false;
    state.continueSeconds = 10;
}
