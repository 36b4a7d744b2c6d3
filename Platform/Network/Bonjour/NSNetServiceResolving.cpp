// Resolving a service to its host, port, addresses and TXT record through the backend, within a time-out.
#include "Platform/Network/Bonjour/NSNetService.h"

#include <netinet/in.h>

#include <algorithm>
#include <memory>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Network/Bonjour/NSNetServicePrivate.h"

using namespace ns_net_service;

// As in publishing, a busy service is refused without netServiceWillResolve and the arguments are
// checked after it. Here only an empty name is refused, with no length or port limit.
void NSNetService::resolveWithTimeout(NSTimeInterval timeout) {
    Ref<NSNetService> me = self<NSNetService>();
    if (activity_ != Activity::None) {
        later([](NSNetService& s) { s.notResolved(NSNetServicesActivityInProgress, false); });
        return;
    }
    if (Ref<NSNetServiceDelegate> d = delegate()) d->netServiceWillResolve(me);
    Ref<NSString> type = serviceTypeForm(type_);
    Ref<NSString> domain = domainForm(domain_);
    if (!type || !domain || name_->utf8().empty()) {
        later([](NSNetService& s) { s.notResolved(NSNetServicesBadArgumentError, false); });
        return;
    }
    // Set before the backend is asked; each callback and the timer act only while it still holds.
    activity_ = Activity::Resolving;
    backend_ = NetServiceCurrentBackend();
    std::shared_ptr<bool> alive = alive_;
    Weak<NSNetService> weak = me;
    NetServiceBackend::ResolveCallbacks callbacks;
    // A success replaces the host name, port, addresses and TXT record, and ends the resolution
    // before the delegate hears netServiceDidResolveAddress.
    callbacks.resolved = [alive, weak](const NetServiceResolution& resolution) {
        Ref<NSNetService> service = *alive ? weak.lock() : nullptr;
        if (!service || service->activity_ != Activity::Resolving) return;
        service->hostName_ = NSString::stringWithUTF8String(std::string_view(resolution.hostName));
        service->port_ = resolution.port;
        Ref<NSMutableArray> addresses = NSMutableArray::array();
        for (const sockaddr_storage& address : resolution.addresses) {
            // Each address is kept at the size of its family's sockaddr, not of sockaddr_storage;
            // any family other than AF_INET6 is taken as IPv4.
            size_t size = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
            addresses->addObject(NSData::dataWithBytes(&address, size));
        }
        service->addresses_ = addresses;
        Ref<NSData> txt = NSData::dataWithVector(resolution.TXTRecord);
        // A record that does not read is kept out, as if the service had none.
        service->TXTRecordData_ =
            txt->length() == 0 || dictionaryFromTXTRecordData(txt) ? txt : NSData::data();
        service->finish(Activity::None);
        if (Ref<NSNetServiceDelegate> d = service->delegate()) d->netServiceDidResolveAddress(service);
    };
    callbacks.failed = [alive, weak](int error) {
        Ref<NSNetService> service = *alive ? weak.lock() : nullptr;
        if (service && service->activity_ == Activity::Resolving) service->notResolved(error, true);
    };
    operation_ = backend_->resolve({name_->utf8(), type->utf8(), domain->utf8()}, std::move(callbacks));
    // The timer starts after the backend is asked, and a negative time-out counts as zero. It
    // reports NSNetServicesTimeoutError only while the service is still resolving, so after an
    // answer or a failure it does nothing.
    resolveTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        std::max(0.0, timeout), false, [alive, weak](const Ref<NSTimer>&) {
            Ref<NSNetService> s = *alive ? weak.lock() : nullptr;
            if (s && s->activity_ == Activity::Resolving) {
                s->notResolved(NSNetServicesTimeoutError, true);
            }
        });
}

// The service is finished first only when the failure ends a running resolution; a refusal leaves
// the activity as it was.
void NSNetService::notResolved(int error, bool endsResolving) {
    if (endsResolving) finish(Activity::None);
    if (Ref<NSNetServiceDelegate> d = delegate())
        d->netServiceDidNotResolve(self<NSNetService>(), errorDictionary(error));
}
