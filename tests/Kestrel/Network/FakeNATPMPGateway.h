#pragma once
// A NAT-PMP gateway on 127.0.0.1, at an ephemeral UDP port, that answers on the main run loop as the
// test moves it. While it lives the port-mapping service talks to it (DNSServiceSetNATGateway).

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <vector>

class FakeNATPMPGateway {
public:
    struct Request {
        uint8_t opcode;        // 0 address, 1 UDP, 2 TCP
        uint16_t privatePort;  // mapping requests, host byte order
        uint16_t publicPort;
        uint32_t lifetime;
    };

    FakeNATPMPGateway();
    ~FakeNATPMPGateway();
    FakeNATPMPGateway(const FakeNATPMPGateway&) = delete;
    FakeNATPMPGateway& operator=(const FakeNATPMPGateway&) = delete;

    // The public address of its answers ("203.0.113.5" at first), in network byte order.
    void setPublicAddress(const char* address);
    uint32_t publicAddress() const { return publicAddress_; }
    // Answers every request with this result code (0: success).
    void setResultCode(uint16_t code) { resultCode_ = code; }
    // Answers nothing.
    void setSilent(bool silent) { silent_ = silent; }
    // The public port of mapping answers; by default the port asked for, else the private one.
    void setMappedPort(std::optional<uint16_t> port) { mappedPort_ = port; }
    // Closes the socket: nothing listens on the gateway's port any more.
    void stop();

    const std::vector<Request>& requests() const { return requests_; }

private:
    void answer();

    int socket_ = -1;
    int source_ = 0;
    uint32_t publicAddress_ = 0;
    uint16_t resultCode_ = 0;
    bool silent_ = false;
    std::optional<uint16_t> mappedPort_;
    std::vector<Request> requests_;
};
