/*
 * Wraps a NAT port-mapping request of the DNS service library behind an options store and the run
 * loop. open validates the options, creates the service with this mapper as reply context and
 * watches its socket on the current run loop; each readable event runs processResult, whose
 * processing calls the reply function, which stores the error, address and port and posts the
 * notification. disconnect undoes open; close also clears the error, the only state under a mutex.
 */
#include "Kestrel/Network/KNetworkPortMapper.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <limits>

#include "Kestrel/Misc/KErrorDomain.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/SystemConfiguration/DNSServiceNATPortMapping.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"

const Ref<NSString> KNetworkPortMapperPrivatePortOption = ns("KNetworkPortMapperPrivatePortOption");
const Ref<NSString> KNetworkPortMapperDesiredPublicPortOption = ns("KNetworkPortMapperDesiredPublicPortOption");
const Ref<NSString> KNetworkPortMapperShouldMapTCPOption = ns("KNetworkPortMapperShouldMapTCPOption");
const Ref<NSString> KNetworkPortMapperShouldMapUDPOption = ns("KNetworkPortMapperShouldMapUDPOption");
const Ref<NSString> KNetworkPortMapperInterfaceIndexOption = ns("KNetworkPortMapperInterfaceIndexOption");
const Ref<NSString> KNetworkPortMapperTTLOption = ns("KNetworkPortMapperTTLOption");

const Ref<NSString> KNetworkPortMapperChangedNotification = ns("PortMapperChanged");

K_DEFINE_CLASS(KNetworkPortMapper)

namespace {

// The service's reply function; the context is the mapper, which the service never outlives.
void KNetworkPortMapperReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode,
                             uint32_t externalAddress, DNSServiceProtocol, uint16_t, uint16_t externalPort, uint32_t,
                             void* context) {
    // The port is turned from network to host byte order here; the address passes on unchanged, in
    // network order.
    try {
        static_cast<KNetworkPortMapper*>(context)->portMappingDidReceiveReplyWithErrorPublicAddressPublicPort(
            errorCode, externalAddress, ntohs(externalPort));
    } catch (...) {
        // A failure while handling one reply must not stop the service's others.
    }
}

// The option's number when it lies between 0 and the maximum.
bool optionValue(KNetworkPortMapper& mapper, const Ref<NSString>& option, unsigned long long maximum,
                 unsigned long long* value) {
    // A missing value or one that is not a number is refused; so is a negative, too large or
    // fractional one: 70000 exceeds a port's 65535, and 80.5 reads as 80 as a long long but 80.5
    // as a double.
    auto number = as<NSNumber>(mapper.valueForOption(option));
    if (!number) return false;
    long long read = number->longLongValue();
    if (read < 0 || static_cast<unsigned long long>(read) > maximum || number->doubleValue() != static_cast<double>(read))
        return false;
    *value = static_cast<unsigned long long>(read);
    return true;
}

}  // namespace

Ref<KNetworkPortMapper> KNetworkPortMapper::portMapper() {
    auto mapper = make<KNetworkPortMapper>();
    mapper->init();
    return mapper;
}

void KNetworkPortMapper::init() {
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setDelegate(weakSelf<KNetworkPortMapper>());
    auto names = nsarray({KNetworkPortMapperPrivatePortOption, KNetworkPortMapperDesiredPublicPortOption,
                          KNetworkPortMapperShouldMapTCPOption, KNetworkPortMapperShouldMapUDPOption,
                          KNetworkPortMapperInterfaceIndexOption, KNetworkPortMapperTTLOption});
    optionsStore_->addSupportedOptionNames(names);
    auto classes = NSMutableDictionary::dictionary();
    for (const Id& name : *names) classes->setObjectForKey(NSNumber::classObject(), name);
    optionsStore_->addOptionClasses(classes);
    // With these defaults open asks for no protocol and port 0, the address-only request.
    optionsStore_->addDefaultOptions(nsdict({{KNetworkPortMapperPrivatePortOption, 0},
                                             {KNetworkPortMapperDesiredPublicPortOption, 0},
                                             {KNetworkPortMapperShouldMapTCPOption, false},
                                             {KNetworkPortMapperShouldMapUDPOption, false},
                                             {KNetworkPortMapperInterfaceIndexOption, 0},
                                             {KNetworkPortMapperTTLOption, 0}}));
}

KNetworkPortMapper::~KNetworkPortMapper() {
    if (service_) disconnect();
}

bool KNetworkPortMapper::open() {
    K_ASSERT(service_ == nullptr, "Already open");
    // 65535 bounds the ports and 4294967295 the interface index and TTL, the widths they are cast
    // to below.
    constexpr unsigned long long kPortMaximum = std::numeric_limits<uint16_t>::max();
    constexpr unsigned long long kCountMaximum = std::numeric_limits<uint32_t>::max();
    unsigned long long privatePort, desiredPort, interfaceIndex, ttl;
    // A number that does not fit its field would ask for another port than the one meant.
    if (!optionValue(*this, KNetworkPortMapperPrivatePortOption, kPortMaximum, &privatePort) ||
        !optionValue(*this, KNetworkPortMapperDesiredPublicPortOption, kPortMaximum, &desiredPort) ||
        !optionValue(*this, KNetworkPortMapperInterfaceIndexOption, kCountMaximum, &interfaceIndex) ||
        !optionValue(*this, KNetworkPortMapperTTLOption, kCountMaximum, &ttl)) {
        // A refused option creates nothing, so the mapper stays closed.
        setErrorCode(kDNSServiceErr_BadParam);
        return false;
    }
    DNSServiceProtocol protocol = 0;
    auto tcp = as<NSNumber>(valueForOption(KNetworkPortMapperShouldMapTCPOption));
    auto udp = as<NSNumber>(valueForOption(KNetworkPortMapperShouldMapUDPOption));
    if (tcp && tcp->boolValue()) protocol |= kDNSServiceProtocol_TCP;
    if (udp && udp->boolValue()) protocol |= kDNSServiceProtocol_UDP;

    DNSServiceRef service = nullptr;
    // Ports go to the service in network byte order; the reply context is this raw pointer, kept
    // valid by the source's hold.
    DNSServiceErrorType error = DNSServiceNATPortMappingCreate(
        &service, 0, static_cast<uint32_t>(interfaceIndex), protocol, htons(static_cast<uint16_t>(privatePort)),
        htons(static_cast<uint16_t>(desiredPort)), static_cast<uint32_t>(ttl), KNetworkPortMapperReply, this);
    if (error != kDNSServiceErr_NoError) {
        setErrorCode(error);
        return false;
    }
    service_ = service;
    int fd = DNSServiceRefSockFD(service_);
    // A negative descriptor leaves no source, and without one no reply would be processed.
    if (fd >= 0) {
        // The source holds the mapper until disconnect, so that replies always find it.
        socketSource_ = NSRunLoop::currentRunLoop()->addFileDescriptorSource(
            fd, POLLIN, [mapper = self<KNetworkPortMapper>()](short) { mapper->processResult(); });
    }
    if (socketSource_) return true;
    // close comes before setErrorCode because it clears the error; it also frees the service just
    // created.
    close();
    setErrorCode(kDNSServiceErr_Unknown);
    return false;
}

bool KNetworkPortMapper::openAndWait() {
    // Openness is judged by the source, not the service, so an open mapper is not reopened.
    if (!socketSource_ && !open()) return false;
    const Ref<NSRunLoop>& runLoop = NSRunLoop::currentRunLoop();
    // The monotonic clock keeps wall-clock changes from stretching or cutting the wait; each turn
    // runs the loop for the time left.
    double deadline = PlatformClock::monotonicNow() + KNetworkPortMapperOpenAndWaitTimeout;
    // A reply without error but with address 0 keeps the wait going.
    while (!error() && publicAddress_ == 0) {
        double left = deadline - PlatformClock::monotonicNow();
        if (left <= 0) {
            setErrorCode(kDNSServiceErr_Timeout);
            break;
        }
        // When the run loop has nothing to run the wait ends without an error, so YES can come
        // with no address known.
        if (!runLoop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(left))) break;
    }
    return error() == nullptr;
}

void KNetworkPortMapper::close() {
    disconnect();
    setError(nullptr);
}

void KNetworkPortMapper::disconnect() {
    // Removal targets the current thread's run loop, the one open added to only when both run on
    // the same thread; the source goes before the service whose socket it watches.
    if (socketSource_) {
        NSRunLoop::currentRunLoop()->removeFileDescriptorSource(socketSource_);
        socketSource_ = 0;
    }
    if (service_) {
        DNSServiceRefDeallocate(service_);
        service_ = nullptr;
    }
    publicAddress_ = 0;
    publicPort_ = 0;
}

bool KNetworkPortMapper::isMapped() {
    if (publicAddress_ == 0) return false;
    auto addresses = NetworkInterfaceActiveIPv4Addresses();
    if (!addresses) return false;
    return std::find(addresses->begin(), addresses->end(), publicAddress_) == addresses->end();
}

void KNetworkPortMapper::processResult() {
    if (!service_) return;
    // DNSServiceProcessResult reads the reply and calls KNetworkPortMapperReply before returning.
    DNSServiceErrorType error = DNSServiceProcessResult(service_);
    if (error != kDNSServiceErr_NoError) {
        // A processing failure is reported like a reply, with address and port 0, so observers
        // hear of it; disconnect then keeps that error.
        portMappingDidReceiveReplyWithErrorPublicAddressPublicPort(error, 0, 0);
        disconnect();
    }
}

void KNetworkPortMapper::portMappingDidReceiveReplyWithErrorPublicAddressPublicPort(int errorCode,
                                                                                   uint32_t publicAddress,
                                                                                   uint16_t publicPort) {
    auto desired = as<NSNumber>(valueForOption(KNetworkPortMapperDesiredPublicPortOption));
    // A request that named a public port but got port 0 without error reads as
    // kDNSServiceErr_NATPortMappingUnsupported; an address-only request keeps its success.
    if (errorCode == kDNSServiceErr_NoError && publicPort == 0 && desired && desired->longLongValue() != 0) {
        errorCode = kDNSServiceErr_NATPortMappingUnsupported;
    }
    Ref<NSError> current = error();
    // No error counts as code 0, so a repeated success or code keeps the current NSError object.
    if (errorCode != (current ? current->code() : 0)) setErrorCode(errorCode);
    publicAddress_ = publicAddress;
    publicPort_ = publicPort;
    // Posted after the state changes, so observers read the new values; with no center, nothing is
    // posted.
    if (const auto& center = existingNotificationCenter()) {
        center->postNotificationName(KNetworkPortMapperChangedNotification, self(), nullptr);
    }
}

Ref<NSError> KNetworkPortMapper::error() const {
    // The mutex is mutable so this const getter can copy the error under it.
    std::lock_guard lock(errorMutex_);
    return error_;
}

void KNetworkPortMapper::setError(const Ref<NSError>& error) {
    std::lock_guard lock(errorMutex_);
    error_ = error;
}

// Non-zero codes become an NSError in the class's domain with no user info.
void KNetworkPortMapper::setErrorCode(int code) {
    // A code of 0 is no error: a recovered mapping reads as a success again.
    setError(code == kDNSServiceErr_NoError
                 ? nullptr
                 : NSError::errorWithDomain(KErrorDomainForClassName("KNetworkPortMapper"), code, nullptr));
}
