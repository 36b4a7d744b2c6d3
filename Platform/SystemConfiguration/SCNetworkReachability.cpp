/*
 * Implements reachability targets as shared objects that hold a host name or address, a callback
 * with a weakly held info object, and their scheduling state. Scheduled targets are kept as weak
 * pointers in one Registry together with the backend, which is created as the Linux one when none
 * is installed. Scheduling the first target starts the backend's watching with networkChanged.
 * Each change reads the flags of every live scheduled target again and calls back those whose
 * flags differ from the last ones. Unscheduling stops the watching once no live target remains,
 * and replacing the backend unschedules every target.
 */
#include "Platform/SystemConfiguration/SCNetworkReachability.h"

#include <arpa/inet.h>
#include <string.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/SystemConfiguration/SCNetworkReachabilityBackend.h"
#include "Platform/SystemConfiguration/SCNetworkReachabilityLinuxBackend.h"

class SCNetworkReachability {
public:
    explicit SCNetworkReachability(SCNetworkReachabilityTarget target) : target(std::move(target)) {}

    const SCNetworkReachabilityTarget target;
    SCNetworkReachabilityCallBack callback = nullptr;
    // Held weakly, so the target does not keep the info object alive; once it is gone the callback
    // receives nil.
    Weak<NSObject> info;
    bool scheduled = false;
    // The flags last seen while scheduled: the callback runs when they change.
    std::optional<SCNetworkReachabilityFlags> lastFlags;
};

std::string SCNetworkReachabilityTarget::text() const {
    if (!isAddress()) return name;
    // Stays empty for a family that is neither IPv4 nor IPv6, so text() then returns an empty
    // string.
    char buffer[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, buffer, sizeof buffer);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, buffer, sizeof buffer);
    }
    return buffer;
}

namespace {

// The backend and the scheduled targets. Everything runs on the main thread.
struct Registry {
    std::shared_ptr<SCNetworkReachabilityBackend> backend;
    // Weak pointers, so scheduling does not keep a target alive; a target released by its owner is
    // dropped at the next cleanup.
    std::vector<std::weak_ptr<SCNetworkReachability>> scheduled;
    bool watching = false;
};

Registry& registry() {
    static Registry* shared = new Registry();  // never destroyed: targets may outlive static destruction
    return *shared;
}

SCNetworkReachabilityBackend& backend() {
    Registry& r = registry();
    // Created on first use, and again after SCNetworkReachabilitySetBackend(nullptr) has cleared
    // it.
    if (!r.backend) r.backend = std::make_shared<SCNetworkReachabilityLinuxBackend>();
    return *r.backend;
}

void stopWatchingWhenIdle() {
    Registry& r = registry();
    // Removes targets that were destroyed without being unscheduled, so they do not keep the
    // watching running.
    std::erase_if(r.scheduled, [](const auto& weak) { return weak.expired(); });
    if (r.scheduled.empty() && r.watching) {
        r.watching = false;
        backend().stopWatching();
    }
}

// The network changed: every scheduled target whose flags differ from the last ones hears of it.
void networkChanged() {
    // Strong copies are taken first, so a callback that unschedules or releases targets cannot
    // change the list being walked or destroy a target in the middle of the loop.
    std::vector<SCNetworkReachabilityRef> targets;
    for (const auto& weak : registry().scheduled) {
        if (auto target = weak.lock()) targets.push_back(target);
    }
    for (const auto& target : targets) {
        if (!target->scheduled) continue;  // unscheduled by an earlier callback
        SCNetworkReachabilityFlags flags = 0;
        // A failed read counts as no flags, so a target that becomes unreadable is reported once,
        // with 0.
        if (!backend().flagsForTarget(target->target, &flags)) flags = 0;
        // lastFlags is empty when the read at scheduling failed, so the first change after that
        // always calls back, even with flags 0.
        if (target->lastFlags == flags) continue;
        target->lastFlags = flags;
        if (target->callback) target->callback(target, flags, target->info.lock());
    }
}

bool isLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A DNS name of labels of letters, digits, "-" and "_" (1 to 63 of them, 253 in all, a final dot
// allowed), or a numeric IPv4 or IPv6 address.
bool isHostName(std::string_view name) {
    in6_addr scratch;
    std::string text(name);
    // IPv6 text is accepted whole before the label checks, since its colons would fail them;
    // dotted IPv4 text passes those checks as digits and dots.
    if (inet_pton(AF_INET6, text.c_str(), &scratch) == 1) return true;
    // One trailing dot is removed before the length is measured, so "example.com." counts as 11
    // characters.
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (name.empty() || name.size() > 253) return false;
    size_t label = 0;
    for (char c : name) {
        if (c == '.') {
            // An empty label, as in "a..b" or a name that starts with ".", rejects the name.
            if (label == 0) return false;
            label = 0;
        } else if (!isLabelCharacter(c) || ++label > 63) {
            return false;
        }
    }
    // Rejects a name that still ends in a dot after one dot was removed, such as "a..".
    return label > 0;
}

}  // namespace

SCNetworkReachabilityRef SCNetworkReachabilityCreateWithName(const char* nodename) {
    if (!nodename || !isHostName(nodename)) return nullptr;
    SCNetworkReachabilityTarget target;
    target.name = nodename;
    return std::make_shared<SCNetworkReachability>(std::move(target));
}

SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const sockaddr* address) {
    if (!address) return nullptr;
    SCNetworkReachabilityTarget target;
    if (address->sa_family == AF_INET) {
        // Only the size of the family's structure is copied, so the rest of the zero-initialised
        // storage stays zero.
        memcpy(&target.address, address, sizeof(sockaddr_in));
    } else if (address->sa_family == AF_INET6) {
        memcpy(&target.address, address, sizeof(sockaddr_in6));
    } else {
        return nullptr;
    }
    return std::make_shared<SCNetworkReachability>(std::move(target));
}

bool SCNetworkReachabilityGetFlags(const SCNetworkReachabilityRef& target, SCNetworkReachabilityFlags* flags) {
    if (!target || !flags) return false;
    return backend().flagsForTarget(target->target, flags);
}

bool SCNetworkReachabilitySetCallback(const SCNetworkReachabilityRef& target, SCNetworkReachabilityCallBack callback,
                                      const Weak<NSObject>& info) {
    if (!target) return false;
    target->callback = callback;
    // Without a callback the info is dropped as well.
    target->info = callback ? info : Weak<NSObject>();
    return true;
}

bool SCNetworkReachabilityScheduleWithRunLoop(const SCNetworkReachabilityRef& target, const Ref<NSRunLoop>& runLoop,
                                              const Ref<NSString>& mode) {
    if (!target || !runLoop || !mode) return false;
    // Scheduling twice does nothing and still reports success. The run loop and the mode are only
    // checked for null and are not kept.
    if (target->scheduled) return true;
    Registry& r = registry();
    if (!r.watching) {
        // Watching starts with the first scheduled target; if it cannot start, the target stays
        // unscheduled.
        if (!backend().startWatching(networkChanged)) return false;
        r.watching = true;
    }
    SCNetworkReachabilityFlags flags = 0;
    // The current flags become the baseline, so the callback runs only on a later change, not for
    // the state at the time of scheduling.
    if (backend().flagsForTarget(target->target, &flags)) {
        target->lastFlags = flags;
    } else {
        target->lastFlags.reset();
    }
    target->scheduled = true;
    r.scheduled.push_back(target);
    return true;
}

bool SCNetworkReachabilityUnscheduleFromRunLoop(const SCNetworkReachabilityRef& target, const Ref<NSRunLoop>&,
                                                const Ref<NSString>&) {
    if (!target || !target->scheduled) return false;
    target->scheduled = false;
    // The locked pointers are compared, so this target's entry is removed; expired entries lock to
    // null and stay until stopWatchingWhenIdle removes them.
    std::erase_if(registry().scheduled, [&](const auto& weak) { return weak.lock() == target; });
    stopWatchingWhenIdle();
    return true;
}

void SCNetworkReachabilitySetBackend(std::shared_ptr<SCNetworkReachabilityBackend> replacement) {
    Registry& r = registry();
    // Every scheduled target is also marked unscheduled, so each one must be scheduled again to
    // hear of changes through the new backend.
    if (r.watching && r.backend) r.backend->stopWatching();
    r.watching = false;
    for (const auto& weak : r.scheduled) {
        if (auto target = weak.lock()) target->scheduled = false;
    }
    r.scheduled.clear();
    r.backend = std::move(replacement);
}
