/*
 * Holds the Firebase client's one event queue in a mutex-guarded global: configure creates it once
 * and sends "app.configure", eventQueue reads it, and resetConfiguration clears it for a later
 * configure.
 */
#include "Platform/Analytics/FIRApp.h"

#include <mutex>

#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(FIRApp)

namespace {
std::mutex mutex;
Ref<AnalyticsEventQueue> queue;
}  // namespace

void FIRApp::configure() {
    Ref<AnalyticsEventQueue> configured;
    {
        std::lock_guard lock(mutex);
        // A second call returns here, before anything is queued.
        if (queue) return;
        queue = configured = AnalyticsEventQueue::queueForService(ns("firebase"));
    }
    configured->addEventWithParameters(ns("app.configure"), nullptr);
    configured->send();
}

Ref<AnalyticsEventQueue> FIRApp::eventQueue() {
    std::lock_guard lock(mutex);
    return queue;
}

void FIRApp::resetConfiguration() {
    std::lock_guard lock(mutex);
    queue = nullptr;
}
