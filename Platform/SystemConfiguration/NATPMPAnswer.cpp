/*
 * Parses one NAT-PMP answer datagram into a local NATPMPAnswer and copies it out only when every
 * check passes, so a rejected datagram leaves *answer as it was.
 */
#include "Platform/SystemConfiguration/NATPMPAnswer.h"

#include <string.h>

namespace {

// Big-endian: the bytes 0x1C 0x0D give 7181.
uint16_t read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

uint32_t read32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace

bool NATPMPReadAnswer(const uint8_t* bytes, size_t size, NATPMPAnswer* answer) {
    if (size < 8 || bytes[0] != 0 || bytes[1] < kNATPMPAnswerOpcodeOffset) return false;
    NATPMPAnswer read;
    read.opcode = static_cast<uint8_t>(bytes[1] - kNATPMPAnswerOpcodeOffset);
    // Opcodes above 2 (TCP) are refused.
    if (read.opcode > kNATPMPMapTCPOpcode) return false;
    read.resultCode = read16(bytes + 2);
    read.epoch = read32(bytes + 4);
    if (read.resultCode == 0) {
        if (read.opcode == kNATPMPPublicAddressOpcode) {
            if (size < 12) return false;
            // Copied raw, so the address stays in network byte order.
            memcpy(&read.publicAddress, bytes + 8, sizeof read.publicAddress);
        } else {
            if (size < 16) return false;
            read.privatePort = read16(bytes + 8);
            read.mappedPublicPort = read16(bytes + 10);
            read.lifetime = read32(bytes + 12);
        }
    }
    *answer = read;
    return true;
}
