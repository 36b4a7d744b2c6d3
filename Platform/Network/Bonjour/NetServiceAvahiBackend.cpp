/*
 * Runs the network service backend on the Avahi daemon's client library. Avahi's sockets and
 * time-outs become sources and timers of the main run loop through an AvahiPoll table. One shared
 * Connection holds the client, connecting on first use and again after the daemon is lost. Each
 * publish, browse or resolve call returns an operation that owns its Avahi objects and sits in the
 * connection's set, so a lost connection reaches each one. Results and failures never reach the
 * caller from inside an Avahi callback: they are handed to NetServicePerformLater with the
 * operation's alive flag, which its destructor clears. Types and domains lose their final dot on
 * the way into Avahi and get it back on the way out.
 */
#include "Platform/Network/Bonjour/NetServiceAvahiBackend.h"

#include <arpa/inet.h>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/watch.h>
#include <string.h>
#include <sys/time.h>

#include <algorithm>
#include <map>
#include <set>

#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Network/Bonjour/NSNetService.h"

// Avahi's sockets and timeouts as sources and timers of the main run loop (its AvahiPoll interface).
struct AvahiWatch {
    int fd;
    AvahiWatchEvent events;
    AvahiWatchEvent happened;
    AvahiWatchCallback callback;
    void* userdata;
    int token;  // the run loop's source; 0 while no events are asked for
};

struct AvahiTimeout {
    Ref<NSTimer> timer;
    AvahiTimeoutCallback callback;
    void* userdata;
};

namespace {

// Rearming drops the old source and adds a new one only when events are asked for, so zero events
// leave no source and a token of 0.
void armWatch(AvahiWatch* w) {
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    if (w->token) loop->removeFileDescriptorSource(w->token);
    w->token = 0;
    if (!w->events) return;
    // The callback may free the watch: nothing of it is touched afterwards.
    w->token = loop->addFileDescriptorSource(w->fd, static_cast<short>(w->events), [w](short revents) {
        // Stored before the callback so that watchGetEvents, called from within it, sees these
        // events.
        w->happened = static_cast<AvahiWatchEvent>(revents);
        w->callback(w, w->fd, static_cast<AvahiWatchEvent>(revents), w->userdata);
    });
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void* userdata) {
    auto* w = new AvahiWatch{fd, events, static_cast<AvahiWatchEvent>(0), callback, userdata, 0};
    armWatch(w);
    return w;
}

void watchUpdate(AvahiWatch* w, AvahiWatchEvent events) {
    w->events = events;
    armWatch(w);
}

// The events of the latest dispatch, not those now pending.
AvahiWatchEvent watchGetEvents(AvahiWatch* w) {
    return w->happened;
}

// The source is removed before the watch is deleted, so no later event is dispatched to it.
void watchFree(AvahiWatch* w) {
    if (w->token) NSRunLoop::mainRunLoop()->removeFileDescriptorSource(w->token);
    delete w;
}

// Avahi's times are absolute times of the system's clock; the timer waits the time left on the run
// loop's clock.
void armTimeout(AvahiTimeout* t, const timeval* when) {
    // Any earlier timer is invalidated first; a null time leaves the timeout disabled.
    if (t->timer) t->timer->invalidate();
    t->timer = nullptr;
    if (!when) return;
    timeval now{};
    ::gettimeofday(&now, nullptr);
    // The time left is computed from both fields. For when = 10.2 s and now = 9.9 s, (10 - 9) +
    // (200000 - 900000) / 1e6 = 0.3 s. A time already past gives a negative delay, which is waited
    // as zero.
    double delay = static_cast<double>(when->tv_sec - now.tv_sec) +
                   static_cast<double>(when->tv_usec - now.tv_usec) / 1e6;
    t->timer =
        NSTimer::scheduledTimerWithTimeInterval(std::max(0.0, delay), false, [t](const Ref<NSTimer>& fired) {
            // A firing timer that is no longer the current one is ignored.
            if (t->timer != fired) return;
            t->timer = nullptr;  // fired: disabled until updated; the callback may free it
            t->callback(t, t->userdata);
        });
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const timeval* when, AvahiTimeoutCallback callback,
                         void* userdata) {
    auto* t = new AvahiTimeout{nullptr, callback, userdata};
    armTimeout(t, when);
    return t;
}

void timeoutUpdate(AvahiTimeout* t, const timeval* when) {
    armTimeout(t, when);
}

void timeoutFree(AvahiTimeout* t) {
    if (t->timer) t->timer->invalidate();
    delete t;
}

// "_http._tcp." and "local." as Avahi writes them, and back.
std::string withoutFinalDot(const std::string& text) {
    // For example, "_http._tcp." becomes "_http._tcp"; text without a final dot, or empty text, is
    // returned unchanged.
    return !text.empty() && text.back() == '.' ? text.substr(0, text.size() - 1) : text;
}
std::string withFinalDot(const char* text) {
    // A null text becomes "."; "local" becomes "local.", and "local." stays as it is.
    std::string form = text ? text : "";
    if (form.empty() || form.back() != '.') form += '.';
    return form;
}

}  // namespace

class AvahiOperation;

// The client and the poll table it runs on. They are shared by the backend and by every operation
// it made, so they outlive the backend while an operation remains.
struct NetServiceAvahiBackend::Connection {
    Connection() {
        api.userdata = this;
        api.watch_new = watchNew;
        api.watch_update = watchUpdate;
        api.watch_get_events = watchGetEvents;
        api.watch_free = watchFree;
        api.timeout_new = timeoutNew;
        api.timeout_update = timeoutUpdate;
        api.timeout_free = timeoutFree;
    }
    // lost() forgets a matching client and frees it itself, so it is not freed here a second time.
    ~Connection() {
        if (client) avahi_client_free(client);
    }

    // The client, connected now if it is not; nil with Avahi's error when no daemon answers.
    AvahiClient* connectedClient(int* error);
    static void clientCallback(AvahiClient* client, AvahiClientState state, void* userdata);
    // The daemon went: every operation fails, and the next one connects again.
    void lost(AvahiClient* client);

    AvahiPoll api{};
    AvahiClient* client = nullptr;
    // Raw pointers, added and removed by each operation's constructor and destructor.
    std::set<AvahiOperation*> operations;
};

// An operation on the daemon: told when the connection is lost, after which its Avahi objects are gone
// with the client.
class AvahiOperation : public NetServiceBackend::Operation {
  public:
    explicit AvahiOperation(std::shared_ptr<NetServiceAvahiBackend::Connection> connection)
        : connection(std::move(connection)) {
        this->connection->operations.insert(this);
    }
    // Clearing alive marks as stale the results this operation queued through
    // NetServicePerformLater.
    ~AvahiOperation() override {
        *alive = false;
        connection->operations.erase(this);
    }
    // Forgets the Avahi objects (freed with the client) and reports the failure.
    virtual void connectionLost() = 0;

    std::shared_ptr<NetServiceAvahiBackend::Connection> connection;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

AvahiClient* NetServiceAvahiBackend::Connection::connectedClient(int* error) {
    // When connecting fails, client stays nil, so the next call tries again; the failure is logged
    // each time.
    if (client) return client;
    *error = 0;
    client = avahi_client_new(&api, static_cast<AvahiClientFlags>(0), clientCallback, this, error);
    if (!client) NSLog("Bonjour: the avahi-daemon does not answer (%s)", avahi_strerror(*error));
    return client;
}

void NetServiceAvahiBackend::Connection::clientCallback(AvahiClient* client, AvahiClientState state,
                                                        void* userdata) {
    // Only the failure state is handled; the other states change nothing here.
    if (state == AVAHI_CLIENT_FAILURE) static_cast<Connection*>(userdata)->lost(client);
}

void NetServiceAvahiBackend::Connection::lost(AvahiClient* gone) {
    NSLog("Bonjour: the connection to the avahi-daemon was lost (%s)",
          avahi_strerror(avahi_client_errno(gone)));
    // Only the current client is forgotten, so the next operation connects anew.
    if (client == gone) client = nullptr;
    // A copy is walked so that operations may leave the set while being told.
    std::set<AvahiOperation*> running = operations;
    for (AvahiOperation* operation : running) operation->connectionLost();
    // Freed once Avahi has left its own callback.
    NSRunLoop::mainRunLoop()->performBlock([gone] { avahi_client_free(gone); });
}

namespace {

// Owns the entry group and the TXT string list; the identity's name is updated on each rename.
class AvahiPublication : public AvahiOperation {
  public:
    using AvahiOperation::AvahiOperation;
    ~AvahiPublication() override {
        if (group) avahi_entry_group_free(group);
        avahi_string_list_free(txt);
    }

    // Adds the service under its present name (another one when that is taken here) and commits.
    int addAndCommit(AvahiEntryGroup* g) {
        // While the name collides and renaming is allowed, the next alternative name is tried. Any
        // other error returns at once, and success commits the group.
        for (;;) {
            int result = avahi_entry_group_add_service_strlst(
                g, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0),
                identity.name.c_str(), withoutFinalDot(identity.type).c_str(),
                withoutFinalDot(identity.domain).c_str(), nullptr, static_cast<uint16_t>(port), txt);
            if (result == AVAHI_ERR_COLLISION && !noAutoRename) {
                rename();
                continue;
            }
            if (result < 0) return result;
            return avahi_entry_group_commit(g);
        }
    }

    void rename() {
        // Avahi gives the alternative to the current name, which is freed once it has been copied
        // into the identity.
        char* next = avahi_alternative_service_name(identity.name.c_str());
        identity.name = next;
        avahi_free(next);
    }

    static void groupCallback(AvahiEntryGroup* g, AvahiEntryGroupState state, void* userdata) {
        auto* self = static_cast<AvahiPublication*>(userdata);
        switch (state) {
            // Reports the name that was established, which may be a renamed one.
            case AVAHI_ENTRY_GROUP_ESTABLISHED:
                NetServicePerformLater(self->alive, [published = self->callbacks.published,
                                                     name = self->identity.name] { published(name); });
                break;
            // A collision found after committing. With renaming off, the publication fails;
            // otherwise the group is emptied and filled again under the next name.
            case AVAHI_ENTRY_GROUP_COLLISION:
                if (self->noAutoRename) {
                    self->fail(NSNetServicesCollisionError);
                } else {
                    self->rename();
                    avahi_entry_group_reset(g);
                    if (self->addAndCommit(g) < 0) self->fail(NSNetServicesUnknownError);
                }
                break;
            case AVAHI_ENTRY_GROUP_FAILURE:
                self->fail(NSNetServicesUnknownError);
                break;
            default:
                break;
        }
    }

    void fail(int error) {
        NetServicePerformLater(alive, [failed = callbacks.failed, error] { failed(error); });
    }

    // The group went with the client, so it is dropped here rather than freed in the destructor.
    void connectionLost() override {
        group = nullptr;
        fail(NSNetServicesUnknownError);
    }

    AvahiEntryGroup* group = nullptr;
    NetServiceIdentity identity;
    int port = 0;
    AvahiStringList* txt = nullptr;
    bool noAutoRename = false;
    NetServiceBackend::PublishCallbacks callbacks;
};

// Watches one type in one domain and counts, for each service, the interfaces and protocols that
// carry it.
class AvahiBrowse : public AvahiOperation {
  public:
    using AvahiOperation::AvahiOperation;
    ~AvahiBrowse() override {
        if (browser) avahi_service_browser_free(browser);
    }

    static void browserCallback(AvahiServiceBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                                const char* name, const char* type, const char* domain,
                                AvahiLookupResultFlags, void* userdata) {
        auto* self = static_cast<AvahiBrowse*>(userdata);
        if (event == AVAHI_BROWSER_FAILURE) {
            self->fail();
            return;
        }
        // Events other than a new or removed service, such as the end of the cached answers, are
        // ignored.
        if ((event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) || !name) return;
        NetServiceIdentity identity{name, withFinalDot(type), withFinalDot(domain)};
        // Each interface and protocol that carries the service counts once.
        if (event == AVAHI_BROWSER_NEW) {
            // For example, one service seen over IPv4 and IPv6 counts 1, then 2, and is reported
            // found once. Its removals count 1, then 0, and it is reported removed at 0. A removal
            // never seen as new is ignored.
            if (++self->carriers[identity] == 1) {
                NetServicePerformLater(self->alive,
                                       [found = self->callbacks.found, identity] { found(identity); });
            }
            return;
        }
        auto it = self->carriers.find(identity);
        if (it == self->carriers.end() || --it->second > 0) return;
        self->carriers.erase(it);
        NetServicePerformLater(self->alive,
                               [removed = self->callbacks.removed, identity] { removed(identity); });
    }

    void fail() {
        NetServicePerformLater(alive, [failed = callbacks.failed] { failed(NSNetServicesUnknownError); });
    }

    // The browser went with the client and is dropped, not freed.
    void connectionLost() override {
        browser = nullptr;
        fail();
    }

    AvahiServiceBrowser* browser = nullptr;
    std::map<NetServiceIdentity, int> carriers;
    NetServiceBackend::BrowseCallbacks callbacks;
};

// Asks over IPv4 and IPv6 at once; the first answer counts, and the resolution fails when both fail.
class AvahiResolution : public AvahiOperation {
  public:
    using AvahiOperation::AvahiOperation;
    ~AvahiResolution() override {
        for (AvahiServiceResolver*& resolver : resolvers) {
            if (resolver) avahi_service_resolver_free(resolver);
        }
    }

    static void resolverCallback(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol,
                                 AvahiResolverEvent event, const char*, const char*, const char*,
                                 const char* hostName, const AvahiAddress* address, uint16_t port,
                                 AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
        auto* self = static_cast<AvahiResolution*>(userdata);
        // After the first answer, the other protocol's answer or failure changes nothing.
        if (self->answered) return;
        if (event != AVAHI_RESOLVER_FOUND) {
            // Failures also count resolvers that could not be made in resolve(), so one failed
            // creation plus one failure event together report not found.
            if (++self->failures == 2) self->fail(NSNetServicesNotFoundError);
            return;
        }
        self->answered = true;
        NetServiceResolution resolution;
        resolution.hostName = withFinalDot(hostName);
        resolution.port = port;
        // Without an address, the resolution carries none; the port is stored in network byte
        // order in each address.
        if (address) {
            sockaddr_storage storage{};
            if (address->proto == AVAHI_PROTO_INET) {
                auto& in4 = reinterpret_cast<sockaddr_in&>(storage);
                in4.sin_family = AF_INET;
                in4.sin_port = htons(port);
                in4.sin_addr.s_addr = address->data.ipv4.address;
                resolution.addresses.push_back(storage);
            } else if (address->proto == AVAHI_PROTO_INET6) {
                auto& in6 = reinterpret_cast<sockaddr_in6&>(storage);
                in6.sin6_family = AF_INET6;
                in6.sin6_port = htons(port);
                memcpy(&in6.sin6_addr, address->data.ipv6.address, sizeof in6.sin6_addr);
                // A link-local IPv6 address is ambiguous without its interface, so the interface
                // index becomes its scope.
                if (IN6_IS_ADDR_LINKLOCAL(&in6.sin6_addr) && interface > 0)
                    in6.sin6_scope_id = static_cast<uint32_t>(interface);
                resolution.addresses.push_back(storage);
            }
        }
        // Each string takes its bytes plus one length byte: "a=1" and "b" need 4 + 2 = 6 bytes.
        // The buffer is then cut to what serialising wrote.
        size_t size = 0;
        for (AvahiStringList* entry = txt; entry; entry = avahi_string_list_get_next(entry)) {
            size += avahi_string_list_get_size(entry) + 1;
        }
        if (size > 0) {
            resolution.TXTRecord.resize(size);
            resolution.TXTRecord.resize(avahi_string_list_serialize(txt, resolution.TXTRecord.data(), size));
        }
        NetServicePerformLater(self->alive,
                               [resolved = self->callbacks.resolved, resolution] { resolved(resolution); });
    }

    void fail(int error) {
        NetServicePerformLater(alive, [failed = callbacks.failed, error] { failed(error); });
    }

    // Both resolvers went with the client; a resolution that has already answered reports nothing
    // more.
    void connectionLost() override {
        resolvers[0] = resolvers[1] = nullptr;
        if (!answered) fail(NSNetServicesUnknownError);
    }

    AvahiServiceResolver* resolvers[2] = {nullptr, nullptr};
    bool answered = false;
    int failures = 0;
    NetServiceBackend::ResolveCallbacks callbacks;
};

}  // namespace

// The connection object is made here, but the client only on first use.
NetServiceAvahiBackend::NetServiceAvahiBackend() : connection_(std::make_shared<Connection>()) {}

NetServiceAvahiBackend::~NetServiceAvahiBackend() = default;

// The steps run in order: TXT record, client, entry group, then add and commit. Each failure is
// reported later through fail(), and the operation is still returned, so the caller holds it
// either way.
std::unique_ptr<NetServiceBackend::Operation> NetServiceAvahiBackend::publish(
    const NetServiceIdentity& service, int port, const std::vector<uint8_t>& TXTRecord, bool noAutoRename,
    PublishCallbacks callbacks) {
    auto publication = std::make_unique<AvahiPublication>(connection_);
    publication->identity = service;
    publication->port = port;
    publication->noAutoRename = noAutoRename;
    publication->callbacks = std::move(callbacks);
    int error = 0;
    // A TXT record that Avahi cannot parse is a bad argument; an empty one publishes with no TXT
    // list.
    if (!TXTRecord.empty() &&
        avahi_string_list_parse(TXTRecord.data(), TXTRecord.size(), &publication->txt) < 0) {
        publication->fail(NSNetServicesBadArgumentError);
        return publication;
    }
    AvahiClient* client = connection_->connectedClient(&error);
    if (client)
        publication->group =
            avahi_entry_group_new(client, AvahiPublication::groupCallback, publication.get());
    if (!publication->group) {
        publication->fail(NSNetServicesUnknownError);
        return publication;
    }
    // A collision maps to NSNetServicesCollisionError and any other error to a bad argument. With
    // renaming on, a collision while adding is retried rather than returned.
    error = publication->addAndCommit(publication->group);
    if (error < 0) {
        publication->fail(error == AVAHI_ERR_COLLISION ? NSNetServicesCollisionError
                                                       : NSNetServicesBadArgumentError);
    }
    return publication;
}

// Having no client or no browser reports NSNetServicesUnknownError through fail().
std::unique_ptr<NetServiceBackend::Operation> NetServiceAvahiBackend::browse(const std::string& type,
                                                                             const std::string& domain,
                                                                             BrowseCallbacks callbacks) {
    auto browse = std::make_unique<AvahiBrowse>(connection_);
    browse->callbacks = std::move(callbacks);
    int error = 0;
    if (AvahiClient* client = connection_->connectedClient(&error)) {
        browse->browser = avahi_service_browser_new(
            client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, withoutFinalDot(type).c_str(),
            withoutFinalDot(domain).c_str(), static_cast<AvahiLookupFlags>(0), AvahiBrowse::browserCallback,
            browse.get());
    }
    if (!browse->browser) browse->fail();
    return browse;
}

std::unique_ptr<NetServiceBackend::Operation> NetServiceAvahiBackend::resolve(
    const NetServiceIdentity& service, ResolveCallbacks callbacks) {
    auto resolution = std::make_unique<AvahiResolution>(connection_);
    resolution->callbacks = std::move(callbacks);
    int error = 0;
    AvahiClient* client = connection_->connectedClient(&error);
    // One resolver is made per protocol of the query, each asking for addresses of any protocol; a
    // resolver that cannot be made counts as a failure.
    const AvahiProtocol protocols[2] = {AVAHI_PROTO_INET, AVAHI_PROTO_INET6};
    for (int i = 0; client && i < 2; ++i) {
        resolution->resolvers[i] = avahi_service_resolver_new(
            client, AVAHI_IF_UNSPEC, protocols[i], service.name.c_str(),
            withoutFinalDot(service.type).c_str(), withoutFinalDot(service.domain).c_str(),
            AVAHI_PROTO_UNSPEC, static_cast<AvahiLookupFlags>(0), AvahiResolution::resolverCallback,
            resolution.get());
        if (!resolution->resolvers[i]) ++resolution->failures;
    }
    // Having no client reports an unknown error; failing to make both resolvers reports a bad
    // argument.
    if (!client || resolution->failures == 2)
        resolution->fail(client ? NSNetServicesBadArgumentError : NSNetServicesUnknownError);
    return resolution;
}
