#pragma once
// The Flurry analytics client: one session per process. startSession begins it with the application's
// key and the settings of a session builder, and sends its start; events and errors queue for the
// service "flurry" (AnalyticsEventQueue.h) and go in batches: when a batch is full, when the application
// enters the background (with session reports on pause) and when it terminates (with session reports on
// close). At termination, and at once for an error (a crash report), the unsent events are written to
// disk, so that the next session sends them.

#include "Platform/Analytics/AnalyticsFwd.h"
#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"

class NSException;

class FlurrySessionBuilder : public NSObject {
    K_CLASS(FlurrySessionBuilder, NSObject)

    static Ref<FlurrySessionBuilder> builder();
    Ref<FlurrySessionBuilder> withLogLevel(int level);
    Ref<FlurrySessionBuilder> withCrashReporting(bool enabled);
    Ref<FlurrySessionBuilder> withSessionContinueSeconds(int seconds);

    int logLevel() const { return logLevel_; }
    bool crashReporting() const { return crashReporting_; }
    int sessionContinueSeconds() const { return sessionContinueSeconds_; }

protected:
    FlurrySessionBuilder() = default;

private:
    int logLevel_ = 0;
    bool crashReporting_ = false;
    int sessionContinueSeconds_ = 10;
};

class Flurry : public NSObject {
    K_CLASS(Flurry, NSObject)

    // Begins the session: the queue takes over what earlier sessions kept, the event "session.start"
    // (with the key, the settings and the launch options' keys) is queued and everything is sent.
    static void startSessionWithOptionsWithSessionBuilder(const Ref<NSString>& apiKey, const Ref<NSDictionary>& launchOptions,
                                                          const Ref<FlurrySessionBuilder>& builder);
    static void setShowErrorInLogEnabled(bool enabled);
    static void setSessionContinueSeconds(int seconds);
    static void setSessionReportsOnCloseEnabled(bool enabled);
    static void setSessionReportsOnPauseEnabled(bool enabled);
    static void setEventLoggingEnabled(bool enabled);
    // Queues the event, unless event logging is off or no session has begun.
    static void logEventWithParameters(const Ref<NSString>& eventName, const Ref<NSDictionary>& parameters);
    // Queues the error "error" with its identifier, the message and the exception's name and reason, and
    // writes the queue to disk. Any thread.
    static void logErrorMessageException(const Ref<NSString>& errorID, const Ref<NSString>& message,
                                         const NSException& exception);
    // Queues the event "location".
    static void setLatitudeLongitudeHorizontalAccuracyVerticalAccuracy(double latitude, double longitude,
                                                                       float horizontalAccuracy, float verticalAccuracy);

    // The session's queue; nil before the session begins.
    static Ref<AnalyticsEventQueue> eventQueue();
    // Ends the session without sending, as a new process would start (tests).
    static void resetSession();

protected:
    Flurry() = default;
};
