// Publishing a service through the backend, and telling the delegate how that went.
#include "Platform/Network/Bonjour/NSNetService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Network/Bonjour/NSNetServicePrivate.h"

using namespace ns_net_service;

// A busy service is refused without netServiceWillPublish and keeps its running activity.
// Otherwise the delegate hears netServiceWillPublish before the arguments are checked, so a bad
// argument is reported after it. Both refusals reach the delegate from the run loop through
// later().
void NSNetService::publishWithOptions(NSNetServiceOptions options) {
    Ref<NSNetService> me = self<NSNetService>();
    if (activity_ != Activity::None) {
        later([](NSNetService& s) { s.notPublished(NSNetServicesActivityInProgress, false); });
        return;
    }
    if (Ref<NSNetServiceDelegate> d = delegate()) d->netServiceWillPublish(me);
    Ref<NSString> type = serviceTypeForm(type_);
    Ref<NSString> domain = domainForm(domain_);
    size_t nameLength = name_->utf8().size();
    // The name is measured in UTF-8 bytes, so a name of 64 bytes is refused even when it has fewer
    // characters; the port must lie within 0 to 65535.
    if (!type || !domain || nameLength == 0 || nameLength > kMaximumLabel || port_ < 0 || port_ > 65535) {
        later([](NSNetService& s) { s.notPublished(NSNetServicesBadArgumentError, false); });
        return;
    }
    std::vector<uint8_t> txt = TXTRecordData_ ? TXTRecordData_->vector() : std::vector<uint8_t>();
    activity_ = Activity::Publishing;
    backend_ = NetServiceCurrentBackend();
    std::shared_ptr<bool> alive = alive_;
    NetServiceBackend::PublishCallbacks callbacks;
    Weak<NSNetService> weak = me;
    // A report is dropped once the service is gone or is no longer publishing. The backend's name
    // replaces name_, because it may be a new one after a collision. The service stays Publishing.
    callbacks.published = [alive, weak](const std::string& name) {
        Ref<NSNetService> service = *alive ? weak.lock() : nullptr;
        if (!service || service->activity_ != Activity::Publishing) return;
        if (Ref<NSString> text = NSString::stringWithUTF8String(std::string_view(name)))
            service->name_ = text;
        if (Ref<NSNetServiceDelegate> d = service->delegate()) d->netServiceDidPublish(service);
    };
    callbacks.failed = [alive, weak](int error) {
        Ref<NSNetService> service = *alive ? weak.lock() : nullptr;
        if (service && service->activity_ == Activity::Publishing) service->notPublished(error, true);
    };
    operation_ = backend_->publish({name_->utf8(), type->utf8(), domain->utf8()}, static_cast<int>(port_),
                                   txt, (options & NSNetServiceNoAutoRename) != 0, std::move(callbacks));
}

// A failure that ends the publication finishes it before the delegate hears, so the delegate sees
// the service idle; a refusal leaves the activity as it was.
void NSNetService::notPublished(int error, bool endsPublishing) {
    if (endsPublishing) finish(Activity::None);
    if (Ref<NSNetServiceDelegate> d = delegate())
        d->netServiceDidNotPublish(self<NSNetService>(), errorDictionary(error));
}
