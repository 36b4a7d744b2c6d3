/*
 * Runs a fake NAT-PMP gateway for the tests. The constructor binds a non-blocking UDP socket on
 * loopback at a port the kernel picks, points the port-mapping service at it, and registers
 * answer() on the main run loop for readable data. answer() drains every queued datagram, records
 * each well-formed one in requests_, and, unless silent, replies using the result code, public
 * address and mapped-port settings. stop() and the destructor undo the registration, and the
 * destructor also clears the service's gateway.
 */
#include "tests/Kestrel/Network/FakeNATPMPGateway.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/SystemConfiguration/DNSServiceNATPortMapping.h"

namespace {

// Big-endian reads and writes, as on the wire: bytes 0x13 0x88 read as 5000.
uint16_t read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }
uint32_t read32(const uint8_t* bytes) { return uint32_t(read16(bytes)) << 16 | read16(bytes + 2); }
void write16(uint8_t* bytes, uint16_t value) {
    bytes[0] = value >> 8;
    bytes[1] = value & 0xff;
}
void write32(uint8_t* bytes, uint32_t value) {
    write16(bytes, value >> 16);
    write16(bytes + 2, value & 0xffff);
}

}  // namespace

FakeNATPMPGateway::FakeNATPMPGateway() {
    // Set before the socket exists, so publicAddress() holds a value even when the socket fails.
    setPublicAddress("203.0.113.5");
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at zero for bind, so getsockname fills in the chosen port before the
    // address is handed to the service; on any failure socket_ stays -1 and stop() does nothing.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no UDP socket on 127.0.0.1";
        return;
    }
    DNSServiceSetNATGateway(&address);
    source_ = NSRunLoop::mainRunLoop()->addFileDescriptorSource(socket_, POLLIN, [this](short) { answer(); });
}

FakeNATPMPGateway::~FakeNATPMPGateway() {
    stop();
    DNSServiceSetNATGateway(nullptr);
}

void FakeNATPMPGateway::setPublicAddress(const char* address) { inet_pton(AF_INET, address, &publicAddress_); }

void FakeNATPMPGateway::stop() {
    // The guard lets the destructor call stop() again after a test has already stopped the
    // gateway.
    if (socket_ < 0) return;
    NSRunLoop::mainRunLoop()->removeFileDescriptorSource(source_);
    ::close(socket_);
    socket_ = -1;
}

void FakeNATPMPGateway::answer() {
    uint8_t request[64];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t size;
    // The socket is non-blocking, so the loop ends once the queue is empty; datagrams longer than
    // 64 bytes are cut short.
    while ((size = ::recvfrom(socket_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length)) > 0) {
        // Version 0 and opcodes 0 to 2 only, and mapping requests need all 12 bytes; rejected
        // datagrams get no reply.
        if (size < 2 || request[0] != 0 || request[1] > 2 || (request[1] != 0 && size < 12)) {
            ADD_FAILURE() << "a malformed request of " << size << " bytes";
            continue;
        }
        Request received{request[1], 0, 0, 0};
        if (received.opcode != 0) {
            received = {request[1], read16(request + 4), read16(request + 6), read32(request + 8)};
        }
        requests_.push_back(received);
        // Silent mode still records each request, so tests can count retries.
        if (silent_) continue;
        // The reply opcode is the request's plus 128, so a TCP request (2) gets 130; unset bytes
        // stay zero.
        uint8_t reply[16] = {0, static_cast<uint8_t>(128 + received.opcode)};
        write16(reply + 2, resultCode_);
        write32(reply + 4, 1000);  // seconds since the gateway's start
        size_t replySize = 16;
        if (received.opcode == 0) {
            memcpy(reply + 8, &publicAddress_, 4);
            replySize = 12;
        } else if (resultCode_ == 0) {
            // With no override, a request for private 5000 and public 8080 gets 8080, and a public
            // port of 0 falls back to 5000; setMappedPort(0) forces 0.
            uint16_t mapped = mappedPort_ ? *mappedPort_ : received.publicPort ? received.publicPort : received.privatePort;
            write16(reply + 8, received.privatePort);
            write16(reply + 10, mapped);
            write32(reply + 12, received.lifetime);
        }
        ::sendto(socket_, reply, replySize, 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}
