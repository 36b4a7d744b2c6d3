#pragma once
// Services through Avahi: libavahi-client talks to the avahi-daemon over the system's D-Bus (or the bus
// that DBUS_SYSTEM_BUS_ADDRESS names). Its sockets and timeouts are sources and timers of the main run
// loop, so every answer arrives there. The connection is made on first use and made again after the
// daemon went away; while no daemon answers, every operation fails with NSNetServicesUnknownError.

#include <memory>

#include "Platform/Network/Bonjour/NetServiceBackend.h"

class NetServiceAvahiBackend : public NetServiceBackend,
                               public std::enable_shared_from_this<NetServiceAvahiBackend> {
  public:
    NetServiceAvahiBackend();
    ~NetServiceAvahiBackend() override;

    std::unique_ptr<Operation> publish(const NetServiceIdentity& service, int port,
                                       const std::vector<uint8_t>& TXTRecord, bool noAutoRename,
                                       PublishCallbacks callbacks) override;
    std::unique_ptr<Operation> browse(const std::string& type, const std::string& domain,
                                      BrowseCallbacks callbacks) override;
    std::unique_ptr<Operation> resolve(const NetServiceIdentity& service,
                                       ResolveCallbacks callbacks) override;

    // The client, its poll adapter and the running operations, which hold it (defined in the .cpp).
    struct Connection;

  private:
    std::shared_ptr<Connection> connection_;
};
