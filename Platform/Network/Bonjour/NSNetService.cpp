// A network service: its names and their forms, the TXT record it is given, and ending what it does.
// Publishing, resolving and the TXT record's wire form are in NSNetServicePublishing.cpp,
// NSNetServiceResolving.cpp and NSNetServiceTXTRecord.cpp.
#include "Platform/Network/Bonjour/NSNetService.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Network/Bonjour/NSNetServicePrivate.h"

const Ref<NSString> NSNetServicesErrorCode = ns("NSNetServicesErrorCode");
const Ref<NSString> NSNetServicesErrorDomain = ns("NSNetServicesErrorDomain");

K_DEFINE_CLASS(NSNetService)

using ns_net_service::kMaximumLabel;

namespace {

// The limit for a whole domain name, checked without its final dot; each label is limited
// separately by kMaximumLabel.
constexpr size_t kMaximumDomain = 253;

bool isServiceNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// "_name._tcp" or "_name._udp": a name of 1 to 15 letters, digits and inner hyphens.
bool isServiceType(std::string_view type) {
    // An early rejection only: the shortest type that passes the checks below, "_a._tcp", has 7
    // characters.
    if (type.size() < 6 || type[0] != '_') return false;
    // The first dot splits name from protocol, so a name holding a dot fails: "_a.b._tcp" leaves
    // "b._tcp" as the protocol, which is neither "_tcp" nor "_udp".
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
    // Each dot must close a label that is not empty, so "a..b" and ".a" fail; a control byte, or a
    // 64th byte within one label, fails too.
    for (char c : domain) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
        } else if (static_cast<unsigned char>(c) < 0x20 || ++label > kMaximumLabel) {
            return false;
        }
    }
    // A trailing dot leaves label at 0 and fails, which is why domainForm removes it before
    // calling this.
    return label > 0;
}

}  // namespace

namespace ns_net_service {

Ref<NSDictionary> errorDictionary(int code) {
    return nsdict({{NSNetServicesErrorCode, code}, {NSNetServicesErrorDomain, 10}});
}

}  // namespace ns_net_service

Ref<NSNetService> NSNetService::serviceWithDomainTypeNamePort(const Ref<NSString>& domain,
                                                              const Ref<NSString>& type,
                                                              const Ref<NSString>& name, int port) {
    // Nil arguments become empty strings, so the getters never return nil; nothing is validated
    // here.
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

// The browser's identity holds raw bytes; if any of the three is not UTF-8, its string is nil and
// no service is made.
Ref<NSNetService> NSNetService::serviceFoundOnNetwork(const NetServiceIdentity& identity) {
    Ref<NSString> name = NSString::stringWithUTF8String(std::string_view(identity.name));
    Ref<NSString> type = NSString::stringWithUTF8String(std::string_view(identity.type));
    Ref<NSString> domain = NSString::stringWithUTF8String(std::string_view(identity.domain));
    if (!name || !type || !domain) return nullptr;
    return serviceWithDomainTypeName(domain, type, name);
}

// The flag given to NetServicePerformLater in later() turns false here, so calls still waiting see
// the service as gone; the resolve timer is invalidated so it cannot fire afterwards.
NSNetService::~NSNetService() {
    *alive_ = false;
    if (resolveTimer_) resolveTimer_->invalidate();
}

Ref<NSArray> NSNetService::addresses() const {
    // Never nil: a missing array reads as an empty one.
    return addresses_ ? addresses_ : NSArray::array();
}

Ref<NSString> NSNetService::serviceTypeForm(const Ref<NSString>& type) {
    if (!type) return nullptr;
    std::string text = type->utf8();
    // The final dot is optional on input: "_http._tcp" and "_http._tcp." both give "_http._tcp.".
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (!isServiceType(text)) return nullptr;
    return ns(text + ".");
}

Ref<NSString> NSNetService::domainForm(const Ref<NSString>& domain) {
    std::string text = domain ? domain->utf8() : std::string();
    // Both an empty domain and "." choose the default domain.
    if (text.empty() || text == ".") return ns("local.");
    // For example, "example.com." is checked as "example.com" and returned with its dot restored.
    if (text.back() == '.') text.pop_back();
    if (!isDomainName(text)) return nullptr;
    return ns(text + ".");
}

bool NSNetService::setTXTRecordData(const Ref<NSData>& data) {
    // Nil or empty data clears the record without parsing; other data is stored only if it parses,
    // so a rejected call keeps the previous record.
    if (data && data->length() > 0 && !dictionaryFromTXTRecordData(data)) return false;
    TXTRecordData_ = data;
    return true;
}

void NSNetService::later(std::function<void(NSNetService&)> call) {
    // The posted call holds only a weak reference, so a waiting delegate call does not keep the
    // service alive and is dropped if the service is gone.
    NetServicePerformLater(alive_, [weak = weakSelf<NSNetService>(), call] {
        if (Ref<NSNetService> service = weak.lock()) call(*service);
    });
}

void NSNetService::finish(Activity activity) {
    activity_ = activity;
    // Whatever ends the activity also stops the resolve timer, so an ended resolution cannot time
    // out later.
    if (resolveTimer_) {
        resolveTimer_->invalidate();
        resolveTimer_ = nullptr;
    }
    // The operation goes after the state is settled: ending it may release what the caller holds.
    std::unique_ptr<NetServiceBackend::Operation> operation = std::move(operation_);
    // operation_ is already empty while the operation is destroyed, so anything run during that
    // destruction finds no operation on this service.
    operation.reset();
}

void NSNetService::stop() {
    // Stopping an idle service does nothing: the delegate hears netServiceDidStop only when a
    // publication or resolution was actually ended.
    if (activity_ == Activity::None) return;
    finish(Activity::None);
    // The delegate is called after finish, so it sees the service idle.
    if (Ref<NSNetServiceDelegate> d = delegate()) d->netServiceDidStop(self<NSNetService>());
}

Ref<NSString> NSNetService::description() const {
    // The port is cast to long to match the %ld format.
    return NSString::stringWithFormat("<NSNetService> %@ %@ %@ %ld", domain_, type_, name_,
                                      static_cast<long>(port_));
}

