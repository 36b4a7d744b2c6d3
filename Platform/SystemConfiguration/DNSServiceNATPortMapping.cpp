/*
 * Runs one NAT-PMP request as a state machine driven by NSTimer callbacks and by
 * DNSServiceProcessResult. start opens an eventfd, an epoll descriptor and the libnatpmp socket,
 * and lists the opcodes of a round. send, retry and handle then walk those steps with one request
 * out at a time, retried with a doubling delay. Replies are queued and the eventfd is signalled;
 * when the epoll descriptor turns readable, DNSServiceProcessResult reads the socket and hands one
 * queued reply to the reply function. A socket error records a failure that lasts for the rest of
 * the service's life.
 */
#include "Platform/SystemConfiguration/DNSServiceNATPortMapping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <natpmp.h>
#include <net/if.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/NSTimer.h"
#include "Platform/SystemConfiguration/NATPMPAnswer.h"

namespace {

// With kTries 9, the waits after each send are 0.25, 0.5, ... 64 s (0.25 * 2^tries), so a silent
// gateway is given up after 127.75 s.
constexpr double kFirstRetry = 0.25;
constexpr int kTries = 9;
// Seconds requested when the caller's ttl is 0, and the basis of renewal when nothing was granted.
constexpr uint32_t kDefaultLifetime = 7200;

std::optional<sockaddr_in>& gatewayOverride() {
    static std::optional<sockaddr_in> gateway;
    return gateway;
}

DNSServiceErrorType errorForResultCode(uint16_t resultCode) {
    switch (resultCode) {
        case 1:
        case 5:
            return kDNSServiceErr_NATPortMappingUnsupported;
        case 2:
            return kDNSServiceErr_NATPortMappingDisabled;
        case 3:
            return kDNSServiceErr_NoRouter;
        default:
            return kDNSServiceErr_Unknown;
    }
}

DNSServiceErrorType errorForSocketFailure(int error) {
    // On a connected UDP socket, a port-unreachable from the gateway shows up as ECONNREFUSED,
    // meaning nothing answers NAT-PMP there.
    return error == ECONNREFUSED ? kDNSServiceErr_NATPortMappingUnsupported : kDNSServiceErr_Unknown;
}

}  // namespace

struct DNSService {
    struct Reply {
        DNSServiceErrorType error;
        uint32_t address;
        DNSServiceProtocol protocol;
        uint16_t internalPort;  // network byte order
        uint16_t externalPort;  // network byte order
        uint32_t ttl;
    };

    ~DNSService();

    DNSServiceErrorType start();
    void send();
    void retry();
    void readAnswers();
    void handle(const NATPMPAnswer& answer);
    void scheduleRound(double delay);
    void schedule(double delay, void (DNSService::*action)());
    void deliver(const Reply& reply);
    void fail(DNSServiceErrorType error);
    void signal();
    uint8_t currentOpcode() const { return steps[step]; }
    DNSServiceProtocol currentProtocol() const;
    double renewalDelay() const;

    // The request.
    uint32_t interfaceIndex = 0;
    DNSServiceProtocol protocol = 0;
    uint16_t internalPort = 0;  // host byte order
    uint16_t externalPort = 0;
    uint32_t ttl = 0;
    DNSServiceNATPortMappingReply callBack = nullptr;
    void* context = nullptr;

    // The conversation with the gateway: the opcodes of one round (address, then each mapping).
    natpmp_t natpmp{};
    bool natpmpOpen = false;
    // At most one timer: schedule invalidates the previous one, so a retry and a renewal never
    // both run.
    Ref<NSTimer> timer;
    std::vector<uint8_t> steps;
    size_t step = 0;
    int tries = 0;
    bool awaiting = false;  // a request of the current step is out
    uint32_t publicAddress = 0;
    // 0 when no mapping of the round carried a lifetime; reset when the round's address answer
    // arrives.
    uint32_t shortestLifetime = 0;  // of the mappings granted in the latest round

    // What waits for DNSServiceProcessResult: answers on the socket, and replies made by the timers,
    // which signal the event descriptor. The caller watches one descriptor that stands for both.
    int pollFd = -1;
    // An eventfd counter: signal adds 1, and DNSServiceProcessResult reads it back to 0.
    int signalFd = -1;
    std::deque<Reply> replies;
    // Once set, the socket is no longer read, and DNSServiceProcessResult answers this value after
    // the queued replies.
    DNSServiceErrorType failure = kDNSServiceErr_NoError;
};

DNSService::~DNSService() {
    if (timer) timer->invalidate();
    if (natpmpOpen) closenatpmp(&natpmp);
    if (signalFd >= 0) ::close(signalFd);
    if (pollFd >= 0) ::close(pollFd);
}

DNSServiceErrorType DNSService::start() {
    signalFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    pollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (signalFd < 0 || pollFd < 0) return kDNSServiceErr_Unknown;
    const auto& gateway = gatewayOverride();
    int result = gateway ? initnatpmp(&natpmp, 1, gateway->sin_addr.s_addr) : initnatpmp(&natpmp, 0, 0);
    if (result == NATPMP_ERR_CANNOTGETGATEWAY) return kDNSServiceErr_NoRouter;
    if (result < 0) return kDNSServiceErr_Unknown;
    natpmpOpen = true;
    ::fcntl(natpmp.s, F_SETFD, FD_CLOEXEC);
    // connect replaces the peer that initnatpmp set, giving the override's port as well as its
    // address.
    if (gateway && ::connect(natpmp.s, reinterpret_cast<const sockaddr*>(&*gateway), sizeof *gateway) != 0) {
        return kDNSServiceErr_Unknown;
    }
    // The address always comes first, so mapping replies can carry the public address; TCP is
    // asked for before UDP.
    steps.push_back(kNATPMPPublicAddressOpcode);
    if (protocol & kDNSServiceProtocol_TCP) steps.push_back(kNATPMPMapTCPOpcode);
    if (protocol & kDNSServiceProtocol_UDP) steps.push_back(kNATPMPMapUDPOpcode);
    // Both descriptors are level-triggered on input, so pollFd stays readable while either one has
    // data.
    for (int fd : {signalFd, natpmp.s}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (::epoll_ctl(pollFd, EPOLL_CTL_ADD, fd, &event) != 0) return kDNSServiceErr_Unknown;
    }
    send();
    return kDNSServiceErr_NoError;
}

DNSServiceProtocol DNSService::currentProtocol() const {
    switch (currentOpcode()) {
        case kNATPMPMapTCPOpcode:
            return kDNSServiceProtocol_TCP;
        case kNATPMPMapUDPOpcode:
            return kDNSServiceProtocol_UDP;
        default:
            return 0;
    }
}

double DNSService::renewalDelay() const {
    // Granted lifetimes of 3600 and 7200 give a renewal after 1800 s; with none granted and a ttl
    // of 0, after 3600 s; never under 1 s.
    uint32_t lifetime = shortestLifetime ? shortestLifetime : ttl ? ttl : kDefaultLifetime;
    return std::max(1.0, lifetime / 2.0);
}

void DNSService::send() {
    uint8_t opcode = currentOpcode();
    int result = opcode == kNATPMPPublicAddressOpcode
                     ? sendpublicaddressrequest(&natpmp)
                     : sendnewportmappingrequest(&natpmp,
                                                 opcode == kNATPMPMapTCPOpcode ? NATPMP_PROTOCOL_TCP
                                                                               : NATPMP_PROTOCOL_UDP,
                                                 internalPort, externalPort, ttl ? ttl : kDefaultLifetime);
    // A failed send stops the service instead of being retried.
    if (result < 0) {
        fail(errorForSocketFailure(errno));
        return;
    }
    awaiting = true;
    schedule(kFirstRetry * (1 << tries), &DNSService::retry);
}

void DNSService::retry() {
    if (++tries < kTries) {
        send();
        return;
    }
    // The gateway never answered: it does not speak NAT-PMP. A mapping is tried again at the next round.
    awaiting = false;
    deliver({kDNSServiceErr_NATPortMappingUnsupported, 0, currentProtocol(), 0, 0, 0});
    // An address-only request schedules nothing more and ends with this reply; a mapping request
    // starts a fresh round after the renewal delay.
    if (protocol) scheduleRound(renewalDelay());
}

void DNSService::schedule(double delay, void (DNSService::*action)()) {
    if (timer) timer->invalidate();
    // Non-repeating; the lambda holds a raw this, which stays valid because the destructor
    // invalidates the timer.
    timer = NSTimer::scheduledTimerWithTimeInterval(delay, false, [this, action](const Ref<NSTimer>&) {
        (this->*action)();
    });
}

// step and tries are reset now, though the send runs later, so the next round starts again from
// the address request.
void DNSService::scheduleRound(double delay) {
    schedule(delay, &DNSService::send);
    step = 0;
    tries = 0;
}

void DNSService::readAnswers() {
    uint8_t buffer[64];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // Drains every waiting datagram without blocking; EAGAIN ends the loop normally.
        ssize_t received = ::recvfrom(natpmp.s, buffer, sizeof buffer, MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            if (errno == EINTR) continue;
            // Any other error, such as ECONNREFUSED after the gateway's port-unreachable, ends the
            // service.
            if (errno != EAGAIN && errno != EWOULDBLOCK) fail(errorForSocketFailure(errno));
            return;
        }
        NATPMPAnswer answer;
        if (from.sin_addr.s_addr != natpmp.gateway ||
            !NATPMPReadAnswer(buffer, static_cast<size_t>(received), &answer)) {
            continue;  // not from the gateway, or not an answer
        }
        // Answers to earlier requests, or to requests of other programs, are not this one's.
        if (!awaiting || answer.opcode != currentOpcode()) continue;
        // A successful mapping answer for another local port belongs to another request; failed
        // answers carry no port and are taken.
        if (answer.resultCode == 0 && answer.opcode != kNATPMPPublicAddressOpcode &&
            answer.privatePort != internalPort) {
            continue;
        }
        handle(answer);
        if (failure != kDNSServiceErr_NoError) return;
    }
}

void DNSService::handle(const NATPMPAnswer& answer) {
    awaiting = false;
    // timer is always set here: awaiting only becomes true after send has scheduled the retry.
    timer->invalidate();
    DNSServiceProtocol mapped = currentProtocol();
    if (answer.resultCode != 0) {
        deliver({errorForResultCode(answer.resultCode), 0, mapped, 0, 0, 0});
        // A refusal on any step abandons the rest of the round; the next round restarts from the
        // address.
        if (protocol) scheduleRound(renewalDelay());
        return;
    }
    if (answer.opcode == kNATPMPPublicAddressOpcode) {
        publicAddress = answer.publicAddress;
        // An address-only request ends after one reply: no retry or renewal is scheduled.
        if (!protocol) {
            deliver({kDNSServiceErr_NoError, publicAddress, 0, 0, 0, 0});
            return;
        }
        shortestLifetime = 0;
    } else {
        // The ports go back to network byte order for the reply; the address is already in it.
        deliver({kDNSServiceErr_NoError, publicAddress, mapped, htons(answer.privatePort),
                 htons(answer.mappedPublicPort), answer.lifetime});
        // A lifetime of 0 is not counted; 3600 followed by 1800 leaves 1800.
        if (answer.lifetime && (!shortestLifetime || answer.lifetime < shortestLifetime)) {
            shortestLifetime = answer.lifetime;
        }
    }
    if (++step < steps.size()) {
        tries = 0;
        send();
    } else {
        scheduleRound(renewalDelay());
    }
}

void DNSService::deliver(const Reply& reply) {
    replies.push_back(reply);
    signal();
}

void DNSService::fail(DNSServiceErrorType error) {
    awaiting = false;
    if (timer) timer->invalidate();
    // The socket is no longer read: it must not keep the descriptor readable.
    ::epoll_ctl(pollFd, EPOLL_CTL_DEL, natpmp.s, nullptr);
    failure = error;
    signal();
}

void DNSService::signal() {
    uint64_t one = 1;
    // A nonblocking eventfd write fails only when the counter is at its maximum, and then the
    // descriptor is already readable.
    [[maybe_unused]] ssize_t written = ::write(signalFd, &one, sizeof one);
}

DNSServiceErrorType DNSServiceNATPortMappingCreate(DNSServiceRef* sdRef, DNSServiceFlags, uint32_t interfaceIndex,
                                                   DNSServiceProtocol protocol, uint16_t internalPort,
                                                   uint16_t externalPort, uint32_t ttl,
                                                   DNSServiceNATPortMappingReply callBack, void* context) {
    if (!sdRef || !callBack) return kDNSServiceErr_BadParam;
    *sdRef = nullptr;
    bool addressOnly = protocol == 0;
    // Refuses protocol bits other than 0x10 and 0x20, an address-only request that has any port,
    // and a mapping whose internal port is 0.
    if ((protocol & ~(kDNSServiceProtocol_TCP | kDNSServiceProtocol_UDP)) ||
        (addressOnly && (internalPort || externalPort)) || (!addressOnly && !internalPort)) {
        return kDNSServiceErr_BadParam;
    }
    char name[IF_NAMESIZE];
    if (interfaceIndex && !if_indextoname(interfaceIndex, name)) return kDNSServiceErr_BadParam;
    auto service = std::make_unique<DNSService>();
    service->interfaceIndex = interfaceIndex;
    service->protocol = protocol;
    service->internalPort = ntohs(internalPort);
    service->externalPort = ntohs(externalPort);
    service->ttl = ttl;
    service->callBack = callBack;
    service->context = context;
    // On error the unique_ptr deletes the half-started service, and its destructor closes what
    // start opened.
    DNSServiceErrorType error = service->start();
    if (error != kDNSServiceErr_NoError) return error;
    *sdRef = service.release();
    return kDNSServiceErr_NoError;
}

int DNSServiceRefSockFD(DNSServiceRef sdRef) { return sdRef ? sdRef->pollFd : -1; }

DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef) {
    if (!sdRef) return kDNSServiceErr_BadParam;
    uint64_t count;
    [[maybe_unused]] ssize_t read = ::read(sdRef->signalFd, &count, sizeof count);
    // After a failure the socket is left alone, so only queued replies and the failure remain.
    if (sdRef->failure == kDNSServiceErr_NoError) sdRef->readAnswers();
    // With no reply waiting this answers the failure, or NoError when the wakeup brought only
    // answers that produced no reply.
    if (sdRef->replies.empty()) return sdRef->failure;
    DNSService::Reply reply = sdRef->replies.front();
    sdRef->replies.pop_front();
    // Signals again so the descriptor stays readable while another reply or a failure remains: one
    // reply per call.
    if (!sdRef->replies.empty() || sdRef->failure != kDNSServiceErr_NoError) sdRef->signal();
    // The reply function may deallocate the service: nothing of it is touched afterwards.
    sdRef->callBack(sdRef, 0, sdRef->interfaceIndex, reply.error, reply.address, reply.protocol, reply.internalPort,
                    reply.externalPort, reply.ttl, sdRef->context);
    return kDNSServiceErr_NoError;
}

void DNSServiceRefDeallocate(DNSServiceRef sdRef) { delete sdRef; }

void DNSServiceSetNATGateway(const sockaddr_in* gateway) {
    if (gateway) {
        gatewayOverride() = *gateway;
    } else {
        gatewayOverride().reset();
    }
}
