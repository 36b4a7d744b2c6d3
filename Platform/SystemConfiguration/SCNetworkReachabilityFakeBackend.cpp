/*
 * Answers from a default flag value, from per-target flags keyed by the target's text(), and from
 * a readable switch; each setter then queues a change notice on the main run loop while watching.
 * The queued block holds the fake weakly and checks watching again when it runs, so a fake that is
 * replaced or stopped before the loop turns reports nothing.
 */
#include "Platform/SystemConfiguration/SCNetworkReachabilityFakeBackend.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"

std::shared_ptr<SCNetworkReachabilityFakeBackend> SCNetworkReachabilityFakeBackend::install() {
    auto fake = std::make_shared<SCNetworkReachabilityFakeBackend>();
    SCNetworkReachabilitySetBackend(fake);
    return fake;
}

void SCNetworkReachabilityFakeBackend::setFlags(SCNetworkReachabilityFlags flags) {
    flags_ = flags;
    reportChange();
}

void SCNetworkReachabilityFakeBackend::setFlagsForTarget(const std::string& target, SCNetworkReachabilityFlags flags) {
    targetFlags_[target] = flags;
    reportChange();
}

void SCNetworkReachabilityFakeBackend::setFlagsReadable(bool readable) {
    readable_ = readable;
    reportChange();
}

bool SCNetworkReachabilityFakeBackend::flagsForTarget(const SCNetworkReachabilityTarget& target,
                                                      SCNetworkReachabilityFlags* flags) {
    if (!readable_) return false;
    // The lookup uses text(), so an address target matches its numeric form, and a per-target
    // entry takes precedence over the default flags.
    auto found = targetFlags_.find(target.text());
    *flags = found != targetFlags_.end() ? found->second : flags_;
    return true;
}

bool SCNetworkReachabilityFakeBackend::startWatching(std::function<void()> changed) {
    // With watching disabled this fails, and SCNetworkReachabilityScheduleWithRunLoop then leaves
    // the target unscheduled.
    if (!watchingPossible_) return false;
    watching_ = true;
    changed_ = std::move(changed);
    return true;
}

void SCNetworkReachabilityFakeBackend::stopWatching() {
    watching_ = false;
    // Dropping the function as well means that blocks already queued find nothing to call.
    changed_ = nullptr;
}

void SCNetworkReachabilityFakeBackend::reportChange() {
    if (!watching_) return;
    NSRunLoop::mainRunLoop()->performBlock([weak = weak_from_this()] {
        // A fake replaced or stopped in between reports nothing.
        auto fake = weak.lock();
        if (!fake || !fake->watching_) return;
        auto changed = fake->changed_;  // a callback may stop the watching
        if (changed) changed();
    });
}
