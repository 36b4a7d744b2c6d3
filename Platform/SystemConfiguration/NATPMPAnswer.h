#pragma once
// The answers of a NAT-PMP gateway (RFC 6886): a version, an opcode (128 plus the request's), a result
// code and the gateway's epoch, then the public address, or the ports and lifetime of a mapping. The
// reader checks the length that each kind needs, since the bytes come from the network.

#include <cstddef>
#include <cstdint>

inline constexpr uint8_t kNATPMPPublicAddressOpcode = 0;
inline constexpr uint8_t kNATPMPMapUDPOpcode = 1;
inline constexpr uint8_t kNATPMPMapTCPOpcode = 2;
inline constexpr uint8_t kNATPMPAnswerOpcodeOffset = 128;

struct NATPMPAnswer {
    uint8_t opcode = 0;             // of the request answered (0 address, 1 UDP, 2 TCP)
    uint16_t resultCode = 0;        // 0 success, 1 unsupported version, 2 refused, 3 network failure,
                                    // 4 out of resources, 5 unsupported opcode
    uint32_t epoch = 0;             // seconds since the gateway's mapping table started
    uint32_t publicAddress = 0;     // address answers: in network byte order
    uint16_t privatePort = 0;       // mapping answers: in host byte order
    uint16_t mappedPublicPort = 0;
    uint32_t lifetime = 0;          // seconds
};

// Reads one datagram. NO when it is not a NAT-PMP answer: another version, a request's opcode, or
// fewer bytes than its kind needs (eight for a failure, twelve for an address, sixteen for a mapping).
bool NATPMPReadAnswer(const uint8_t* bytes, size_t size, NATPMPAnswer* answer);
