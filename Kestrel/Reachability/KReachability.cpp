/*
 * Wraps one system reachability reference, made by one of four factories, and answers from its
 * flags whether the target can be reached and how, using the three statuses of the anonymous enum.
 * description, isConnectionRequired and currentReachabilityStatus each read the flags again on
 * every call; none keeps them. Notifications run on a nesting count: the first begin installs the
 * callback, with a weak reference to this object as its info, and schedules it on the current run
 * loop in the default mode. The last end unschedules it. Between the two, each change the system
 * reports reaches reachabilityDidChange through the callback, which posts the did-change
 * notification. Begin and end both name the current run loop, so a matching pair has to run on the
 * same thread's run loop.
 */
#include "Kestrel/Reachability/KReachability.h"

#include <arpa/inet.h>

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"

const Ref<NSString> KReachabilityReachabilityDidChangeNotification = ns("KReachabilityReachabilityDidChangeNotification");

K_DEFINE_CLASS(KReachability)

namespace {

// The values currentReachabilityStatus returns. 1 also covers a route that needs a connection but
// connects on demand or on traffic without intervention.
enum : int { kNotReachable = 0, kReachableViaWiFi = 1, kReachableViaWWAN = 2 };

// The system calls this on the run loop with the object given as the callback's info.
void KReachability_ReachabilityCallback(const SCNetworkReachabilityRef&, SCNetworkReachabilityFlags, const Id& info) {
    // as<> gives null when info is no KReachability. The exception call below is given
    // reachability != nullptr as its condition, so the last line is reached only with an object.
    auto reachability = as<KReachability>(info);
    KInvalidArgumentException::throwExceptionWithArgumentName("info", info, "KReachability_ReachabilityCallback",
                                                              nullptr, reachability != nullptr);
    reachability->reachabilityDidChange();
}

// One character of description: the given letter when the bit is set, '-' when it is not.
char flag(SCNetworkReachabilityFlags flags, SCNetworkReachabilityFlags bit, char set) {
    return (flags & bit) ? set : '-';
}

bool has(SCNetworkReachabilityFlags flags, SCNetworkReachabilityFlags bit) { return (flags & bit) != 0; }

}  // namespace

// Returns null for a null name, for a name holding a NUL, or when the system makes no reference.
// An empty name is passed on unchecked.
Ref<KReachability> KReachability::reachabilityWithHostName(const Ref<NSString>& hostName) {
    // A name with a NUL in it would be cut short to another name.
    if (!hostName || hostName->utf8().find('\0') != std::string::npos) return nullptr;
    // UTF8String ends at the first NUL, which is why a name holding one is refused above.
    SCNetworkReachabilityRef reachability = SCNetworkReachabilityCreateWithName(hostName->UTF8String());
    if (!reachability) return nullptr;
    auto object = make<KReachability>();
    // A reference made by name is never treated as link-local Wi-Fi.
    object->initWithReachability(reachability, false);
    return object;
}

// hostAddress is passed to the system as is. A null result from the system gives a null object.
Ref<KReachability> KReachability::reachabilityWithAddress(const sockaddr_in* hostAddress) {
    SCNetworkReachabilityRef reachability =
        SCNetworkReachabilityCreateWithAddress(reinterpret_cast<const sockaddr*>(hostAddress));
    if (!reachability) return nullptr;
    auto object = make<KReachability>();
    object->initWithReachability(reachability, false);
    return object;
}

Ref<KReachability> KReachability::reachabilityForInternetConnection() {
    // Value-initialised, so the port and address are zero and only the family is set.
    sockaddr_in zeroAddress{};
    zeroAddress.sin_family = AF_INET;
    return reachabilityWithAddress(&zeroAddress);
}

Ref<KReachability> KReachability::reachabilityForLocalWiFi() {
    sockaddr_in localWiFiAddress{};
    localWiFiAddress.sin_family = AF_INET;
    // htonl turns the host-order constant into the network byte order that sin_addr holds.
    localWiFiAddress.sin_addr.s_addr = htonl(0xA9FE0000);  // 169.254.0.0
    Ref<KReachability> reachability = reachabilityWithAddress(&localWiFiAddress);
    // Only this factory sets the flag, which switches currentReachabilityStatus to its direct-link
    // rule.
    if (reachability) reachability->setLocalWiFiRef(true);
    return reachability;
}

// Resets the flag and the count only; reachabilityRef_ is left as it is.
void KReachability::init() {
    localWiFiRef_ = false;
    nestingCount_ = 0;
}

// init runs first so that the nesting count starts at zero before the reference and flag are
// stored.
void KReachability::initWithReachability(const SCNetworkReachabilityRef& reachability, bool localWiFiRef) {
    init();
    reachabilityRef_ = reachability;
    localWiFiRef_ = localWiFiRef;
}

KReachability::~KReachability() {
    // Destructors must not throw: the misuse is logged, and the notifications stop here.
    if (nestingCount_ > 0) {
        NSLog("-dealloc sent to %@, but still generating reachability notifications", description());
        // Unscheduling and clearing the callback leave the system nothing to call for this object.
        // The count itself is not reset.
        SCNetworkReachabilityUnscheduleFromRunLoop(reachabilityRef_, NSRunLoop::currentRunLoop(), NSDefaultRunLoopMode);
        SCNetworkReachabilitySetCallback(reachabilityRef_, nullptr, {});
    }
}

// With Reachable and IsDirect set, the text is "-R ------d". With no reference, or when the flags
// cannot be read, flagsText stays null and the brackets hold the null text.
Ref<NSString> KReachability::description() const {
    SCNetworkReachabilityFlags flags = 0;
    Ref<NSString> flagsText;
    if (reachabilityRef_ && SCNetworkReachabilityGetFlags(reachabilityRef_, &flags)) {
        flagsText = NSString::stringWithFormat(
            "%c%c %c%c%c%c%c%c%c", flag(flags, kSCNetworkReachabilityFlagsIsWWAN, 'W'),
            flag(flags, kSCNetworkReachabilityFlagsReachable, 'R'),
            flag(flags, kSCNetworkReachabilityFlagsTransientConnection, 't'),
            flag(flags, kSCNetworkReachabilityFlagsConnectionRequired, 'c'),
            flag(flags, kSCNetworkReachabilityFlagsConnectionOnTraffic, 'C'),
            flag(flags, kSCNetworkReachabilityFlagsInterventionRequired, 'i'),
            flag(flags, kSCNetworkReachabilityFlagsConnectionOnDemand, 'D'),
            flag(flags, kSCNetworkReachabilityFlagsIsLocalAddress, 'l'),
            flag(flags, kSCNetworkReachabilityFlagsIsDirect, 'd'));
    }
    return NSString::stringWithFormat("%@ [%@]", NSObject::description(), flagsText);
}

// Returns false both when no connection is required and when the flags cannot be read.
bool KReachability::isConnectionRequired() {
    K_ASSERT(reachabilityRef_ != nullptr, "connectionRequired called with NULL reachabilityRef");
    SCNetworkReachabilityFlags flags = 0;
    if (!SCNetworkReachabilityGetFlags(reachabilityRef_, &flags)) return false;
    return has(flags, kSCNetworkReachabilityFlagsConnectionRequired);
}

// Example: Reachable | ConnectionRequired | ConnectionOnTraffic without InterventionRequired is
// neither WWAN nor free of the required bit, but it connects automatically, so the result is 1.
// Adding InterventionRequired makes it 0.
int KReachability::currentReachabilityStatus() {
    K_ASSERT(reachabilityRef_ != nullptr, "currentNetworkStatus called with NULL reachabilityRef");
    SCNetworkReachabilityFlags flags = 0;
    if (!SCNetworkReachabilityGetFlags(reachabilityRef_, &flags)) return kNotReachable;
    // For the link-local reference, only Reachable together with IsDirect counts, and WWAN is
    // never reported.
    if (localWiFiRef_) {
        bool direct = has(flags, kSCNetworkReachabilityFlagsReachable) && has(flags, kSCNetworkReachabilityFlagsIsDirect);
        return direct ? kReachableViaWiFi : kNotReachable;
    }
    if (!has(flags, kSCNetworkReachabilityFlagsReachable)) return kNotReachable;
    if (has(flags, kSCNetworkReachabilityFlagsIsWWAN)) return kReachableViaWWAN;
    if (!has(flags, kSCNetworkReachabilityFlagsConnectionRequired)) return kReachableViaWiFi;
    bool automatic = has(flags, kSCNetworkReachabilityFlagsConnectionOnDemand) ||
                     has(flags, kSCNetworkReachabilityFlagsConnectionOnTraffic);
    if (automatic && !has(flags, kSCNetworkReachabilityFlagsInterventionRequired)) return kReachableViaWiFi;
    return kNotReachable;
}

bool KReachability::beginGeneratingReachabilityNotifications() {
    // Post-increment: the test reads the old count, so only the call that takes it from 0 to 1
    // installs anything. Nested calls only count and return true.
    if (nestingCount_++ > 0) return true;
    bool installed = SCNetworkReachabilitySetCallback(reachabilityRef_, KReachability_ReachabilityCallback,
                                                      weakSelf<NSObject>()) &&
                     SCNetworkReachabilityScheduleWithRunLoop(reachabilityRef_, NSRunLoop::currentRunLoop(),
                                                              NSDefaultRunLoopMode);
    // When either installing step fails, the count goes back to 0 and false is returned, so a
    // later begin tries again.
    if (!installed) --nestingCount_;
    return installed;
}

void KReachability::endGeneratingReachabilityNotifications() {
    // Ending more often than beginning raises a logic exception before the count is touched.
    if (nestingCount_ <= 0) {
        KLogicException::exceptionWithReason(ns("Cannot end reachability notifications, not currently generating them"),
                                             nullptr)
            .raise();
    }
    // Only the last end unschedules. The callback stays set, and the next first begin sets it
    // again.
    if (--nestingCount_ == 0) {
        SCNetworkReachabilityUnscheduleFromRunLoop(reachabilityRef_, NSRunLoop::currentRunLoop(), NSDefaultRunLoopMode);
    }
}

void KReachability::reachabilityDidChange() {
    // Posts only when existingNotificationCenter gives a centre; none is made here for the
    // purpose.
    if (const auto& center = existingNotificationCenter()) {
        center->postNotificationName(KReachabilityReachabilityDidChangeNotification, self(), nullptr);
    }
}

void KReachability::setLocalWiFiRef(bool localWiFiRef) {
    if (localWiFiRef_ != localWiFiRef) localWiFiRef_ = localWiFiRef;
}
