#include "Platform/Network/Bonjour/NSNetService.h"

#include <netinet/in.h>

#include <algorithm>
#include <string_view>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSTimer.h"

const Ref<NSString> NSNetServicesErrorCode = ns("NSNetServicesErrorCode");
const Ref<NSString> NSNetServicesErrorDomain = ns("NSNetServicesErrorDomain");

K_DEFINE_CLASS(NSNetService)

namespace {

constexpr size_t kMaximumLabel = 63;
constexpr size_t kMaximumDomain = 253;
constexpr size_t kMaximumTXTString = 255;

bool isServiceNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// "_name._tcp" or "_name._udp": a name of 1 to 15 letters, digits and inner hyphens.
bool isServiceType(std::string_view type) {
    if (type.size() < 6 || type[0] != '_') return false;
    size_t dot = type.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view name = type.substr(1, dot - 1);
    std::string_view protocol = type.substr(dot + 1);
    if (protocol != "_tcp" && protocol != "_udp") return false;
    if (name.empty() || name.size() > 15 || name.front() == '-' || name.back() == '-') return false;
    return std::all_of(name.begin(), name.end(), isServiceNameCharacter);
}

// Labels of 1 to 63 bytes, 253 in all.
bool isDomainName(std::string_view domain) {
    if (domain.empty() || domain.size() > kMaximumDomain) return false;
    size_t label = 0;
    for (char c : domain) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
        } else if (static_cast<unsigned char>(c) < 0x20 || ++label > kMaximumLabel) {
            return false;
        }
    }
    return label > 0;
}

bool isTXTKey(std::string_view key) {
    if (key.empty()) return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '='; });
}

Ref<NSDictionary> errorDictionary(int code) {
    return nsdict({{NSNetServicesErrorCode, code}, {NSNetServicesErrorDomain, 10}});
}

}  // namespace

Ref<NSNetService> NSNetService::serviceWithDomainTypeNamePort(const Ref<NSString>& domain,
                                                              const Ref<NSString>& type,
                                                              const Ref<NSString>& name, int port) {
    Ref<NSNetService> service = make<NSNetService>();
    service->domain_ = domain ? domain : ns("");
    service->type_ = type ? type : ns("");
    service->name_ = name ? name : ns("");
    service->port_ = port;
    service->addresses_ = NSArray::array();
    return service;
}

Ref<NSNetService> NSNetService::serviceWithDomainTypeName(const Ref<NSString>& domain,
                                                          const Ref<NSString>& type,
                                                          const Ref<NSString>& name) {
    return serviceWithDomainTypeNamePort(domain, type, name, -1);
}

Ref<NSNetService> NSNetService::serviceFoundOnNetwork(const NetServiceIdentity& identity) {
    Ref<NSString> name = NSString::stringWithUTF8String(std::string_view(identity.name));
    Ref<NSString> type = NSString::stringWithUTF8String(std::string_view(identity.type));
    Ref<NSString> domain = NSString::stringWithUTF8String(std::string_view(identity.domain));
    if (!name || !type || !domain) return nullptr;
    return serviceWithDomainTypeName(domain, type, name);
}

NSNetService::~NSNetService() {
    *alive_ = false;
    if (resolveTimer_) resolveTimer_->invalidate();
}

Ref<NSArray> NSNetService::addresses() const {
    return addresses_ ? addresses_ : NSArray::array();
}

Ref<NSString> NSNetService::serviceTypeForm(const Ref<NSString>& type) {
    if (!type) return nullptr;
    std::string text = type->utf8();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (!isServiceType(text)) return nullptr;
    return ns(text + ".");
}

Ref<NSString> NSNetService::domainForm(const Ref<NSString>& domain) {
    std::string text = domain ? domain->utf8() : std::string();
    if (text.empty() || text == ".") return ns("local.");
    if (text.back() == '.') text.pop_back();
    if (!isDomainName(text)) return nullptr;
    return ns(text + ".");
}

bool NSNetService::setTXTRecordData(const Ref<NSData>& data) {
    if (data && data->length() > 0 && !dictionaryFromTXTRecordData(data)) return false;
    TXTRecordData_ = data;
    return true;
}

void NSNetService::later(std::function<void(NSNetService&)> call) {
    NetServicePerformLater(alive_, [weak = weakSelf<NSNetService>(), call] {
        if (Ref<NSNetService> service = weak.lock()) call(*service);
    });
}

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

void NSNetService::notPublished(int error, bool endsPublishing) {
    if (endsPublishing) finish(Activity::None);
    if (Ref<NSNetServiceDelegate> d = delegate())
        d->netServiceDidNotPublish(self<NSNetService>(), errorDictionary(error));
}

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
    activity_ = Activity::Resolving;
    backend_ = NetServiceCurrentBackend();
    std::shared_ptr<bool> alive = alive_;
    Weak<NSNetService> weak = me;
    NetServiceBackend::ResolveCallbacks callbacks;
    callbacks.resolved = [alive, weak](const NetServiceResolution& resolution) {
        Ref<NSNetService> service = *alive ? weak.lock() : nullptr;
        if (!service || service->activity_ != Activity::Resolving) return;
        service->hostName_ = NSString::stringWithUTF8String(std::string_view(resolution.hostName));
        service->port_ = resolution.port;
        Ref<NSMutableArray> addresses = NSMutableArray::array();
        for (const sockaddr_storage& address : resolution.addresses) {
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
    resolveTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        std::max(0.0, timeout), false, [alive, weak](const Ref<NSTimer>&) {
            Ref<NSNetService> s = *alive ? weak.lock() : nullptr;
            if (s && s->activity_ == Activity::Resolving) {
                s->notResolved(NSNetServicesTimeoutError, true);
            }
        });
}

void NSNetService::notResolved(int error, bool endsResolving) {
    if (endsResolving) finish(Activity::None);
    if (Ref<NSNetServiceDelegate> d = delegate())
        d->netServiceDidNotResolve(self<NSNetService>(), errorDictionary(error));
}

void NSNetService::finish(Activity activity) {
    activity_ = activity;
    if (resolveTimer_) {
        resolveTimer_->invalidate();
        resolveTimer_ = nullptr;
    }
    // The operation goes after the state is settled: ending it may release what the caller holds.
    std::unique_ptr<NetServiceBackend::Operation> operation = std::move(operation_);
    operation.reset();
}

void NSNetService::stop() {
    if (activity_ == Activity::None) return;
    finish(Activity::None);
    if (Ref<NSNetServiceDelegate> d = delegate()) d->netServiceDidStop(self<NSNetService>());
}

Ref<NSString> NSNetService::description() const {
    return NSString::stringWithFormat("<NSNetService> %@ %@ %@ %ld", domain_, type_, name_,
                                      static_cast<long>(port_));
}

Ref<NSDictionary> NSNetService::dictionaryFromTXTRecordData(const Ref<NSData>& data) {
    if (!data) return nullptr;
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    std::string_view bytes = data->view();
    size_t at = 0;
    while (at < bytes.size()) {
        size_t length = static_cast<unsigned char>(bytes[at++]);
        if (length > bytes.size() - at) return nullptr;
        std::string_view entry = bytes.substr(at, length);
        at += length;
        if (entry.empty()) continue;  // the one empty string of a record without entries
        size_t equals = entry.find('=');
        std::string_view key = entry.substr(0, equals);
        if (!isTXTKey(key)) return nullptr;
        Ref<NSString> keyText = ns(std::string(key));
        if (dictionary->objectForKey(keyText)) continue;
        std::string_view value =
            equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
        dictionary->setObjectForKey(NSData::dataWithBytes(value.data(), value.size()), keyText);
    }
    return dictionary;
}

Ref<NSData> NSNetService::dataFromTXTRecordDictionary(const Ref<NSDictionary>& dictionary) {
    if (!dictionary) return nullptr;
    Ref<NSMutableData> data = NSMutableData::data();
    for (const auto& [key, value] : *dictionary) {
        auto keyText = as<NSString>(key);
        if (!keyText || !isTXTKey(keyText->utf8())) return nullptr;
        std::string entry = keyText->utf8();
        if (auto bytes = as<NSData>(value)) {
            entry += "=";
            entry += bytes->view();
        } else if (auto text = as<NSString>(value)) {
            entry += "=" + text->utf8();
        } else if (value && !value->isKindOf<NSNull>()) {
            return nullptr;
        }
        if (entry.size() > kMaximumTXTString) return nullptr;
        uint8_t length = static_cast<uint8_t>(entry.size());
        data->appendBytes(&length, 1);
        data->appendBytes(entry.data(), entry.size());
    }
    return data;
}
